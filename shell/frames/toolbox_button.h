// A Toolbox button with a pop-up of its own (the arrow and straightedge
// families, Custom Tool). Held down, it opens the pop-up once its document
// gives the word: at once when the button's family is the current Toolbox
// group (or Custom Tool has no current tool), else after 400 ms; leaving
// the button stops the wait and coming back starts it again. Released
// inside before that, it is a click; released outside, nothing.
#pragma once

#include <QTimer>
#include <QToolButton>
#include <cstdint>

class QAction;
class QToolBar;

class ToolboxDropButton : public QToolButton {
  Q_OBJECT

 public:
  ToolboxDropButton(QAction* action, QToolBar* toolbox);
  int32_t CommandId() const { return commandId_; }
  /* Whether the wait for the pop-up runs now. */
  bool Waiting() const { return timer_.isActive(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Arm();
  void OnDeadline();

  int32_t commandId_;
  QToolBar* toolbox_;
  QTimer timer_;
  bool held_ = false;
  bool inside_ = false;
  bool done_ = false;  // the pop-up ran: the release is not a click
};
