#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "platform/modal_qt.h"

namespace {

struct ModalState {
  ModalDriver modalDriver;
  PopupDriver popupDriver;
  int depth = 0;
  QPointer<QWidget> owner;
};

ModalState& State() {
  static ModalState state;
  return state;
}

// Counts a running dialog or popup for the scope.
struct DepthScope {
  DepthScope() { ++State().depth; }
  ~DepthScope() { --State().depth; }
};

}  // namespace

/*
** The driver is queued on the dialog before the loop starts, so it runs
** inside that loop once the dialog is shown; a dialog destroyed first
** takes the queued call with it.
*/
int RunModal(QDialog* dialog) {
  if (!dialog) return QDialog::Rejected;
  DepthScope scope;
  if (ModalDriver driver = State().modalDriver) {
    QPointer<QDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [guard, driver] {
      if (guard) driver(guard.data());
    });
  }
  return dialog->exec();
}

QAction* RunPopupMenu(QMenu* menu, const QPoint& screenPos) {
  if (!menu) return nullptr;
  DepthScope scope;
  if (PopupDriver driver = State().popupDriver) {
    // As a choice in the shown popup would, the chosen action is triggered.
    QAction* chosen = driver(menu);
    if (chosen) chosen->activate(QAction::Trigger);
    return chosen;
  }
  return menu->exec(screenPos);
}

ModalDriver SetModalDriver(ModalDriver driver) {
  ModalDriver previous = std::move(State().modalDriver);
  State().modalDriver = std::move(driver);
  return previous;
}

PopupDriver SetPopupDriver(PopupDriver driver) {
  PopupDriver previous = std::move(State().popupDriver);
  State().popupDriver = std::move(driver);
  return previous;
}

int ModalDepth() { return State().depth; }

void SetDialogOwner(QWidget* owner) { State().owner = owner; }
QWidget* DialogOwner() { return State().owner.data(); }
