/*
 * Lays out the progress window once, in the constructor, from dialog units scaled by the font;
 * afterwards only the bar's value changes. The running operation feeds positions in through
 * SetPosition and learns of a cancel through the integer it shares by pointer. Cancel, Escape and
 * the close box all end in reject, so the flag is cleared in one place.
 */
#include "shell/dialogs/progress_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/control_ids_qt.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/dialog_units.h"
#include "winport/progress_dialog_qt.h"
#include "winport/resource_strings.h"

namespace {

// Template 210, in dialog units: the client area, the bar and Cancel.
constexpr int kClientWidth = 165, kClientHeight = 45;
constexpr int kBarX = 7, kBarY = 7, kBarWidth = 151, kBarHeight = 10;
constexpr int kCancelX = 108, kCancelY = 24, kCancelWidth = 50, kCancelHeight = 14;

}  // namespace

/*
** The template's places, converted from dialog units: the window is
** centred on the available area of its screen and keeps the size the
** template and the cancel choice give it.
*/
CProgressDlg::CProgressDlg(const QString& message, int32_t range, bool cancelAllowed, int32_t* goOn, QWidget* parent)
    : QDialog(parent), range_(range), cancelAllowed_(cancelAllowed), goOn_(goOn) {
  setModal(false);
  setWindowTitle(message);
  const QFontMetrics metrics(font());
  bar_ = new QProgressBar(this);
  SetControlId(bar_, winport::kProgressBarId);
  bar_->setTextVisible(false);
  bar_->setGeometry(DialogUnitsRect(metrics, kBarX, kBarY, kBarWidth, kBarHeight));
  cancel_ = new QPushButton(QString::fromUtf8(winport::ResourceString(winport::kStringProgressCancel)), this);
  SetControlId(cancel_, kIdCancel);
  // Without this, Enter would press Cancel and stop the operation.
  cancel_->setAutoDefault(false);
  cancel_->setGeometry(DialogUnitsRect(metrics, kCancelX, kCancelY, kCancelWidth, kCancelHeight));
  connect(cancel_, &QPushButton::clicked, this, &CProgressDlg::reject);
  QSize client(DialogUnitsX(metrics, kClientWidth), DialogUnitsY(metrics, kClientHeight));
  if (range > 0) {
    bar_->setRange(0, range);
    bar_->setValue(0);
  } else {
    bar_->hide();
    if (cancelAllowed) {
      const QSize b = cancel_->size();
      cancel_->move((client.width() - b.width()) / 2, (client.height() - b.height()) / 2);
    }
  }
  if (!cancelAllowed) {
    cancel_->hide();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Runs after Cancel is centred, which needs the full height; the floor of 1 keeps the size
    // positive with a tiny font.
    client.setHeight(std::max(1, client.height() - kNoCancelShorter));
  }
  setFixedSize(client);
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(client.width() / 2, client.height() / 2));
  }
}

// With a range of 10, position 15 shows 10 and -3 shows 0; a negative range counts as 0, since
// clamp needs its low bound not above its high one.
void CProgressDlg::SetPosition(int32_t position) { bar_->setValue(std::clamp(position, 0, std::max(range_, 0))); }

void CProgressDlg::reject() {
  if (!cancelAllowed_) return;
  // Cleared before done, so whatever reacts to the dialog's end already sees the cancel; the
  // integer belongs to the caller and must outlive the window.
  if (goOn_) *goOn_ = 0;
  done(kEndCancel);
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
  if (!cancelAllowed_) {
    event->ignore();
    return;
  }
  // QDialog calls reject for a visible dialog, which clears the flag.
  QDialog::closeEvent(event);
}
