// CPopupMenuButton: a push button that drops a menu. Pressed with the left
// button, or with its mnemonic key released while it has the focus (Alt and
// the key too), it shows a menu of its items under its caption (greyed) and
// a separator; entry k (separators counted) is the command first + k. A
// button without items sends the command of its own id + 2000 instead.
// Commands go out as commandIssued; owners dispatch on the numbers. While
// the menu or the command runs, the pop-up-open flag is set.
#pragma once

#include <QPushButton>
#include <QStringList>
#include <cstdint>

class CPopupMenuButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CPopupMenuButton(QWidget* parent = nullptr);

  /*
  ** Takes the place of a button built beforehand (its id, caption,
  ** geometry, place in its layout); the button is deleted. False without
  ** one.
  */
  bool AttachButton(QPushButton* control);

  /* The menu's entries; "-" is a separator. */
  QStringList& Items() { return items_; }
  void SetFirstCommand(int32_t first) { firstCommand_ = first; }
  int32_t FirstCommand() const { return firstCommand_; }

  /* Cleared to draw the drop arrow grey (nothing to choose). */
  void SetArrowActive(bool active);
  bool ArrowActive() const { return arrowActive_; }

  /* The key of the character after the caption's first "&" (upper case), 0 without one. */
  int Mnemonic() const;

  /* The press: the menu and its choice, or the button's own command. */
  void Press();

 signals:
  void commandIssued(int32_t id);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QStringList items_;
  int32_t firstCommand_ = 0;
  bool arrowActive_ = true;
};

// The offset of the command a pop-up button without items sends.
inline constexpr int32_t kPopupButtonCommandOffset = 2000;
