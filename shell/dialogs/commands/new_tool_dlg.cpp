/*
 * Asks for a tool's name and offers a switch for the script view. The name lives in the line edit
 * alone and ToolName reads it from there, so it must be asked for while the dialog still exists,
 * and it gives the current text after a rejection too. The switch goes straight to the winport
 * services and has no part in the dialog's result.
 */
#include "shell/dialogs/commands/new_tool_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/control_ids_qt.h"
#include "shell/dialogs/dialog_parts.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/dialog_units.h"
#include "winport/script_view_services.h"

namespace {

constexpr int kNameWidth = 140;
constexpr int kMargin = 7;

}  // namespace

CNewToolDlg::CNewToolDlg(const QString& name, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Utf8("新建工具"));
  const QFontMetrics metrics(font());
  name_ = new QLineEdit(name.left(kToolNameCharacters), this);
  SetControlId(name_, kIdToolName);
  name_->setMaxLength(kToolNameCharacters);
  name_->setMinimumWidth(DialogUnitsX(metrics, kNameWidth));
  name_->selectAll();
  showScript_ = new QCheckBox(Utf8("显示脚本视图(&S)"), this);
  SetControlId(showScript_, kIdShowScriptView);
  // setChecked does not emit clicked, so opening the dialog shows the view's state without
  // changing it.
  showScript_->setChecked(winport::IsScriptViewVisible());
  connect(showScript_, &QCheckBox::clicked, this, [](bool checked) { winport::ShowScriptView(checked ? 1 : 0); });

  auto* ok = new QPushButton(Utf8("确定"), this);
  SetControlId(ok, kIdOk);
  ok->setDefault(true);
  auto* cancel = new QPushButton(Utf8("取消"), this);
  SetControlId(cancel, kIdCancel);
  // Without this, Cancel would become the button for Enter whenever it had the focus.
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(MakeLabel(this, kIdToolNameLabel, Utf8("工具名称:")), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(showScript_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  const int mx = DialogUnitsX(metrics, kMargin), my = DialogUnitsY(metrics, kMargin);
  layout->setContentsMargins(mx, my, mx, my);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CNewToolDlg::ToolName() const { return name_->text(); }
