// CMessageDlg: the program's message dialog (template 171). One text, laid
// out in lines no wider than the template's text (a word too long for a
// line is broken inside), and any of OK, Cancel, Yes and No, with Help when
// it has a help topic. OK and Yes stand at the right, Cancel and No in the
// middle (Cancel at the right when it is alone), Help at the left. The end
// code is the flag of the button pressed: OK 1, Cancel 2, Yes 4, No 8;
// Escape and the close box answer Cancel. Help opens the topic and leaves
// the dialog open.
#pragma once

#include <QString>
#include <cstdint>

#include "shell/dialogs/dvl_dialog.h"

class WrappedLabel;

inline constexpr int32_t kMessageDialogTemplate = 171;
inline constexpr int32_t kMessageTextId = 1077;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

class CMessageDlg : public CDVLDialog {
  Q_OBJECT

 public:
  /* Over the owner (the main window for null); buttons are the flags 0x1 OK, 0x2 Cancel, 0x4 Yes, 0x8 No. */
  CMessageDlg(QWidget* owner, const QString& caption, const QString& text, int32_t buttons, int32_t helpTopic);

  QString Text() const { return text_; }
  int32_t Buttons() const { return buttons_; }
  /* The widest line of the text, in pixels (212 dialog units). */
  int TextWidthLimit() const;

  /* The text into control 1077; the caption becomes the window title. */
  void DoDataExchange(DataExchange* exchange) override;
  void accept() override { done(0x1); }
  void reject() override;

 protected:
  bool OnInitDialog() override;

 private:
  QString caption_;
  QString text_;
  int32_t buttons_;
  WrappedLabel* label_ = nullptr;
};
