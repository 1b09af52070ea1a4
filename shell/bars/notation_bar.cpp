#include "shell/bars/notation_bar.h"

#include <QAction>
#include <QActionEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QToolButton>

CNotationBar::CNotationBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
  connect(this, &QToolBar::topLevelChanged, this, [this] {
    if (dragging_) movedByUser_ = true;
  });
}

/* The Symbol button, once the bar has made it, hands its presses to the bar. */
void CNotationBar::actionEvent(QActionEvent* event) {
  QToolBar::actionEvent(event);
  if (event->type() != QEvent::ActionAdded || event->action()->data().toInt() != kNotationSymbolCommand) return;
  if (QWidget* button = widgetForAction(event->action())) button->installEventFilter(this);
}

/*
** A left press on the Symbol button sends the Symbol command at once and is
** eaten, so the button never completes a click of its own; every other
** event goes on to the button.
*/
bool CNotationBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    auto* press = static_cast<QMouseEvent*>(event);
    auto* button = qobject_cast<QToolButton*>(watched);
    if (press->button() == Qt::LeftButton && button && button->isEnabled()) {
      emit symbolPressed();
      return true;
    }
  }
  return QToolBar::eventFilter(watched, event);
}

/* A press on the bar itself (its handle) starts a drag of the user's. */
bool CNotationBar::event(QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    dragging_ = true;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    dragging_ = false;
  }
  return QToolBar::event(event);
}

/*
** The bar moved: by the user when a drag of its handle moves it, or when
** the window system moves its floating window; the main frame's layout
** moves a docked bar without either.
*/
void CNotationBar::moveEvent(QMoveEvent* event) {
  QToolBar::moveEvent(event);
  if (dragging_ || (isFloating() && event->spontaneous())) movedByUser_ = true;
}
