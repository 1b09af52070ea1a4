// CNotationBar: the tool bar of the notation commands (overbars,
// fractions, roots, brackets, symbols) that the main frame shows while
// formatted text is edited. The main frame gives it its buttons; the bar
// adds two things of its own: it remembers whether the user moved it (so
// that showing it again leaves it where the user put it), and its Symbol
// button acts on the press, not the release, so the symbol pop-up opens at
// once.
#pragma once

#include <QToolBar>
#include <cstdint>

// The Symbol button's command.
inline constexpr int32_t kNotationSymbolCommand = 32819;

class CNotationBar : public QToolBar {
  Q_OBJECT

 public:
  explicit CNotationBar(const QString& title, QWidget* parent = nullptr);

  /* Whether the user moved the bar (dragged it, floated or docked it, moved its floating window). */
  bool MovedByUser() const { return movedByUser_; }
  /* The main frame keeps the flag's earlier value across its own placement of the bar. */
  void SetMovedByUser(bool moved) { movedByUser_ = moved; }

 signals:
  /* The Symbol button was pressed (the left button went down on it). */
  void symbolPressed();

 protected:
  void actionEvent(QActionEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  bool movedByUser_ = false;
  bool dragging_ = false;  // the left button is down on the bar itself (its handle)
};
