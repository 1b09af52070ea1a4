// The one place where modal dialogs, message boxes and popup menus run.
// Every dialog of the program runs through RunModal and every popup menu
// that waits for a choice through RunPopupMenu, so that a test can answer
// them: a modal driver is called with each dialog once it is shown (inside
// the dialog's own event loop) and must end it; a popup driver chooses the
// popup's action without the popup being shown. Without drivers the
// dialogs and popups run as usual.
#pragma once

#include <QPoint>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

using ModalDriver = std::function<void(QDialog* dialog)>;
using PopupDriver = std::function<QAction*(QMenu* menu)>;

/* Runs the dialog modally and returns its result (QDialog::exec's). */
int RunModal(QDialog* dialog);

/* Shows the popup at a screen position and waits for a choice; null when nothing was chosen. */
QAction* RunPopupMenu(QMenu* menu, const QPoint& screenPos);

/* Installs the drivers (an empty function for none); they return the previous ones. */
ModalDriver SetModalDriver(ModalDriver driver);
PopupDriver SetPopupDriver(PopupDriver driver);

/* Dialogs and popups running now. */
int ModalDepth();

/* The window that owns message boxes (the main window once it exists; null for none). */
void SetDialogOwner(QWidget* owner);
QWidget* DialogOwner();
