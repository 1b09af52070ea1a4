/*
 * Turns a left press on a Toolbox button into either a click or a pop-up, whichever the timer and
 * the release decide. A press arms the timer with the document's delay, moves across the edge stop
 * or rearm it, and OnDeadline opens the pop-up if the button is still held with the pointer
 * inside.
 */
#include "shell/frames/toolbox_button.h"

#include <QAction>
#include <QMouseEvent>
#include <QToolBar>

#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"

namespace {

CScribbleDoc* ActiveDocument() { return MainFrame() ? MainFrame()->ActiveDocument() : nullptr; }

}  // namespace

ToolboxDropButton::ToolboxDropButton(QAction* action, QToolBar* toolbox)
    : QToolButton(toolbox), commandId_(action->data().toInt()), toolbox_(toolbox) {
  setDefaultAction(action);
  setAutoRaise(true);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &ToolboxDropButton::OnDeadline);
}

/* The deadline the active document sets for the button. */
void ToolboxDropButton::Arm() {
  CScribbleDoc* document = ActiveDocument();
  if (!document) return;
  timer_.start(document->DropDownDelay(commandId_));
}

void ToolboxDropButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  held_ = inside_ = true;
  done_ = false;
  setDown(true);
  Arm();
}

void ToolboxDropButton::mouseMoveEvent(QMouseEvent* event) {
  if (!held_ || done_) return;
  bool inside = rect().contains(event->position().toPoint());
  if (inside == inside_) return;
  inside_ = inside;
  setDown(inside);
  if (inside) {
    Arm();
  } else {
    timer_.stop();
  }
}

void ToolboxDropButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !held_) return;
  held_ = false;
  timer_.stop();
  setDown(false);
  CScribbleDoc* document = ActiveDocument();
  if (!done_ && inside_ && document) document->DropDownClick(commandId_, false);
  done_ = false;
}

/* The pop-up beside the button; a choice that goes on as a click is one with the pop-up shown. */
void ToolboxDropButton::OnDeadline() {
  CScribbleDoc* document = ActiveDocument();
  if (!held_ || !inside_ || !document) return;
  // Set before OpenDropDown, so that a release arriving during or after that call does not count
  // as a second click.
  done_ = true;
  setDown(false);
  QRect screen(mapToGlobal(QPoint(0, 0)), size());
  if (document->OpenDropDown(commandId_, screen, toolbox_)) {
    // The active document is looked up afresh, because the call may have changed which one is
    // active.
    if (CScribbleDoc* still = ActiveDocument()) still->DropDownClick(commandId_, true);
  }
}
