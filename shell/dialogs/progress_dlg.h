// CProgressDlg: the window of a long operation (template 210), modeless.
// The operation's message is its title; a bar runs from 0 to the range
// (none for a range of 0 or less, and then Cancel stands centred); Cancel
// (and Escape) clear the operation's go-on flag and close it. Without a
// cancel the button is hidden, the window has no close box, is 36 pixels
// shorter and neither Escape nor a close request ends it.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QProgressBar;
class QPushButton;

inline constexpr int32_t kProgressDialogTemplate = 210;
inline constexpr int32_t kNoCancelShorter = 36;  // pixels the window loses without a cancel

class CProgressDlg : public QDialog {
  Q_OBJECT

 public:
  /* goOn: the flag the operation polls, cleared by Cancel (may be null). */
  CProgressDlg(const QString& message, int32_t range, bool cancelAllowed, int32_t* goOn, QWidget* parent = nullptr);

  QProgressBar* Bar() const { return bar_; }
  QPushButton* CancelButton() const { return cancel_; }
  bool CancelAllowed() const { return cancelAllowed_; }
  /* Moves the bar. */
  void SetPosition(int32_t position);

  /* Cancel: only when the operation may be cancelled, the go-on flag is cleared and the dialog ends with 2. */
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QProgressBar* bar_;
  QPushButton* cancel_;
  int32_t range_;
  bool cancelAllowed_;
  int32_t* goOn_;
};
