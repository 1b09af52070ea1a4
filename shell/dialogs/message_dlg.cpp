#include "shell/dialogs/message_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/control_ids_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/wrapped_label.h"
#include "shell/dialogs/dialog_units.h"
#include "winport/resource_strings.h"
#include "winport/ui_dialogs_qt.h"

namespace {

// Template 171, in dialog units.
constexpr int kMargin = 7;
constexpr int kTextWidth = 212;
constexpr int kButtonWidth = 35;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 5;  // between the text and the buttons: 26 - 7 - 10 in the template, less the spacing

QString ButtonText(int32_t id) { return QString::fromUtf8(winport::ResourceString(id)); }

}  // namespace

CMessageDlg::CMessageDlg(QWidget* owner, const QString& caption, const QString& text, int32_t buttons,
                         int32_t helpTopic)
    : CDVLDialog(kMessageDialogTemplate, owner), caption_(caption), text_(text), buttons_(buttons) {
  SetHelpTopic(helpTopic);
  const QFontMetrics metrics(font());
  label_ = new WrappedLabel(QString(), this);
  SetControlId(label_, kMessageTextId);
  label_->SetMaximumLineWidth(TextWidthLimit());
  const QSize button(DialogUnitsX(metrics, kButtonWidth), DialogUnitsY(metrics, kButtonHeight));
  auto make = [&](int32_t id, int32_t textId) {
    QPushButton* b = MakeButton(this, id, ButtonText(textId));
    b->setMinimumSize(button);
    return b;
  };
  QPushButton* ok = make(kIdOk, winport::kStringButtonOk);
  QPushButton* cancel = make(kIdCancel, winport::kStringButtonCancel);
  QPushButton* yes = make(kIdYes, winport::kStringButtonYes);
  QPushButton* no = make(kIdNo, winport::kStringButtonNo);
  QPushButton* help = make(kIdHelp, winport::kStringButtonHelp);
  connect(yes, &QPushButton::clicked, this, [this] { done(winport::kMessageYes); });
  connect(no, &QPushButton::clicked, this, [this] { done(winport::kMessageNo); });

  // Help at the left, Cancel and No in the middle, OK and Yes at the right.
  auto* right = new QHBoxLayout;
  auto* middle = new QHBoxLayout;
  right->addWidget(ok);
  right->addWidget(yes);
  middle->addWidget(no);
  if (!(buttons_ & winport::kMessageOk) && !(buttons_ & (winport::kMessageYes | winport::kMessageNo))) {
    right->insertWidget(0, cancel);  // alone, Cancel takes OK's place
  } else {
    middle->addWidget(cancel);
  }
  auto* row = new QGridLayout;
  row->setContentsMargins(0, DialogUnitsY(metrics, kButtonGap), 0, 0);
  row->addWidget(help, 0, 0, Qt::AlignLeft);
  row->addLayout(middle, 0, 1, Qt::AlignHCenter);
  row->addLayout(right, 0, 2, Qt::AlignRight);
  for (int column = 0; column < 3; ++column) row->setColumnStretch(column, 1);
  auto* layout = new QVBoxLayout(this);
  const int mx = DialogUnitsX(metrics, kMargin), my = DialogUnitsY(metrics, kMargin);
  layout->setContentsMargins(mx, my, mx, my);
  layout->addWidget(label_);
  layout->addLayout(row);
}

int CMessageDlg::TextWidthLimit() const { return DialogUnitsX(QFontMetrics(font()), kTextWidth); }

void CMessageDlg::DoDataExchange(DataExchange* exchange) {
  if (exchange->Saving()) return;
  label_->SetText(text_);
  setWindowTitle(caption_);
}

void CMessageDlg::reject() {
  SetLeaving(true);
  done(winport::kMessageCancel);
}

/*
** The text takes its own width up to the limit and as many lines as it
** needs; the dialog follows it. Then the buttons the flags do not name are
** hidden, and Help without a topic.
*/
bool CMessageDlg::OnInitDialog() {
  auto show = [this](int32_t id, bool shown) {
    if (auto* b = FindControl<QPushButton>(this, id)) b->setVisible(shown);
  };
  show(kIdOk, buttons_ & winport::kMessageOk);
  show(kIdCancel, buttons_ & winport::kMessageCancel);
  show(kIdYes, buttons_ & winport::kMessageYes);
  show(kIdNo, buttons_ & winport::kMessageNo);
  show(kIdHelp, GetHelpTopic() != 0);
  for (int32_t id : {int32_t{kIdOk}, int32_t{kIdYes}, int32_t{kIdNo}, int32_t{kIdCancel}}) {
    auto* b = FindControl<QPushButton>(this, id);
    if (b && !b->isHidden()) {
      b->setDefault(true);
      b->setFocus();
      break;
    }
  }
  return CDVLDialog::OnInitDialog();
}
