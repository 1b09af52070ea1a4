/*
 * Makes the controls of the command dialogs and gives each its control id, by which it can be
 * found later. Sizes are given in dialog units and converted with a widget's font metrics, so they
 * grow with the font. Each control gets a Qt parent, which owns and deletes it.
 */
#include "shell/dialogs/dialog_parts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/control_ids_qt.h"
#include "shell/controls/expression_display.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/dialog_units.h"
#include "shell/dialogs/dvl_dialog.h"
#include "winport/resource_strings.h"

namespace {

constexpr int kMarginUnits = 7;
constexpr int kButtonWidthUnits = 50;
constexpr int kButtonHeightUnits = 14;
constexpr int kFieldHeightUnits = 12;

}  // namespace

QLabel* MakeLabel(QWidget* parent, int32_t id, const QString& text) {
  auto* label = new QLabel(text, parent);
  SetControlId(label, id);
  return label;
}

QRadioButton* MakeRadio(QWidget* parent, int32_t id, const QString& text, QButtonGroup* group) {
  auto* radio = new QRadioButton(text, parent);
  SetControlId(radio, id);
  // The group uses the control id as its button id, so checkedId() and idClicked speak in control
  // ids and CheckRadio can look a button up by the same number.
  if (group) group->addButton(radio, id);
  return radio;
}

void CheckRadio(QButtonGroup* group, int32_t id) {
  // In an exclusive group, checking one button unchecks the others. A null group or an unknown id
  // leaves everything as it was.
  if (QAbstractButton* button = group ? group->button(id) : nullptr) button->setChecked(true);
}

SmartEdit* MakeNumberField(QWidget* parent, int32_t id, int widthUnits, const char* allowed) {
  auto* field = new SmartEdit(parent, allowed);
  SetControlId(field, id);
  const QFontMetrics metrics(field->font());
  // The width is fixed, while the height is a minimum and may grow.
  field->setFixedWidth(DialogUnitsX(metrics, widthUnits));
  field->setMinimumHeight(DialogUnitsY(metrics, kFieldHeightUnits));
  return field;
}

CExpressionDisplay* MakeDisplay(QWidget* parent, int32_t id, int widthUnits, int heightUnits) {
  auto* display = new CExpressionDisplay(nullptr, parent);
  SetControlId(display, id);
  // The display takes no input, so it is kept out of the Tab order.
  display->setFocusPolicy(Qt::NoFocus);
  const QFontMetrics metrics(display->font());
  display->setMinimumSize(DialogUnitsX(metrics, widthUnits), DialogUnitsY(metrics, heightUnits));
  return display;
}

QHBoxLayout* AddButtonRow(CDVLDialog* dialog, QBoxLayout* layout, const char* okText, const char* cancelText) {
  const QFontMetrics metrics(dialog->font());
  const QSize size(DialogUnitsX(metrics, kButtonWidthUnits), DialogUnitsY(metrics, kButtonHeightUnits));
  auto* row = new QHBoxLayout;
  QPushButton* help = CDVLDialog::MakeButton(dialog, kIdHelp, Utf8(winport::ResourceString(winport::kStringButtonHelp)));
  help->setMinimumSize(size);
  row->addWidget(help);
  // The stretch takes the spare width, which holds Help at the left and pushes the rest to the
  // right.
  row->addStretch(1);
  QPushButton* cancel = CDVLDialog::MakeButton(dialog, kIdCancel, Utf8(cancelText));
  cancel->setMinimumSize(size);
  row->addWidget(cancel);
  if (okText) {
    QPushButton* ok = CDVLDialog::MakeButton(dialog, kIdOk, Utf8(okText));
    ok->setMinimumSize(size);
    // Enter presses this button. With okText null, no button is made the default here.
    ok->setDefault(true);
    row->addWidget(ok);
  }
  layout->addLayout(row);
  return row;
}

void SetDialogMargins(QWidget* dialog, QBoxLayout* layout) {
  const QFontMetrics metrics(dialog->font());
  // Horizontal and vertical dialog units differ in pixels, so the same 7 units are converted once
  // for each axis.
  const int x = DialogUnitsX(metrics, kMarginUnits), y = DialogUnitsY(metrics, kMarginUnits);
  layout->setContentsMargins(x, y, x, y);
}
