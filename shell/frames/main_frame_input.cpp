// The main frame's input routing: keys and the middle button before Qt's
// own handling, the menus opening and closing, and the application's
// activation.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

#include "core/base/text_style.h"
#include "core/commands/command_state.h"
#include "core/model/motion_state.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "platform/input_state.h"
#include "platform/virtual_keys_qt.h"
#include "shell/dialogs/dialog_input.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/application_host.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "winport/engine_entries.h"
#include "winport/input_polling.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"
#include "winport/view_registry.h"

namespace {

constexpr uint16_t kKeepWhenMenusOpen = kModeMotion | kModePaused | kModeTextEditing;

/* A text control that takes Backspace and Delete itself. */
bool IsEditControl(const QWidget* w) {
  if (!w) return false;
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

/* Ends a construction under way; true when one was. */
bool EndConstruction() {
  bool constructing = (g_runningModes & kModeConstruction) != 0;
  StopModes(kKeepWhenMenusOpen);
  return constructing;
}

}  // namespace

bool CMainFrame::PreTranslateMessage(QObject* receiver, QEvent* event) {
  // The application's filter hands on every event of every object (timers,
  // paints, pointer moves); only these four types are ever acted on, so the
  // others are let through before the receiver's cast and window walk.
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::WindowDeactivate && type != QEvent::KeyPress &&
      type != QEvent::KeyRelease) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget || widget->window() != this) return false;
  shell::ApplicationHost* app = shell::Application();
  if (app && app->PreviewOpen()) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::MiddleButton || !IsToolboxVisible()) return false;
    entries::SketchKeyCommand(kKeyRight, 1);  // the next tool of the Toolbox group
    return true;
  }
  if (event->type() == QEvent::WindowDeactivate) winport::ClearHeldArrows();
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* held = static_cast<QKeyEvent*>(event);
    winport::TrackArrowKey(held->key(), event->type() == QEvent::KeyPress, held->isAutoRepeat());
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  Qt::KeyboardModifiers mods = key->modifiers();
  int qtKey = key->key();
  if (qtKey == Qt::Key_Control || qtKey == Qt::Key_Shift || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta) {
    return false;
  }
  int32_t id = 0;
  if (mods & Qt::ControlModifier) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z && winport::FindCtrlShortcut(qtKey, &id)) {
      winport::RunShortcutCommand(id);  // with no document too: the frame's own menu has no items of the rows
      return true;
    }
    return false;
  }
  int32_t virtualKey = VirtualKeyOf(qtKey);
  if (mods & Qt::AltModifier) {
    QString text = key->text();
    if (text.size() == 1 && text[0].unicode() < 128 &&
        winport::FindKeyShortcut(static_cast<char>(text[0].unicode()), &id)) {
      winport::RunShortcutCommand(id);
      return true;
    }
    return virtualKey != 0 && entries::MapKeyToCommand(virtualKey) != 0;
  }
  if (IsEditControl(QApplication::focusWidget())) return false;  // Backspace, Delete and the rest edit it
  return virtualKey != 0 && entries::MapKeyToCommand(virtualKey) != 0;
}

/*
** A menu opens: a construction under way ends first (the views are
** repainted at once when one did); with the front page current the Text
** submenu's item follows its state, Shift sets the command mode, the
** pending command state is brought up to date, and the Text submenu gets
** its font checks.
*/
void CMainFrame::OnInitMenu(QMenu* menu) {
  bool topLevel = menu && menu->menuAction() && menuBar()->actions().contains(menu->menuAction());
  if (topLevel && menu->title() == QString::fromUtf8(winport::ResourceString(winport::kStringMenuWindow))) {
    UpdateWindowList(menu);
  }
  bool constructed = topLevel && EndConstruction();
  Sketch* page = FrontPage();
  if (!page) return;
  if (constructed) {
    winport::ForEachSketchView(page->document, [page](winport::SketchViewHost* view) {
      if (view->Page() == page) view->Invalidate(nullptr, true);
    });
  }
  ScopedCurrentPage current(page);
  const winport::FontMenuState& fonts = winport::FontMenu();
  if (fonts.menu) fonts.menu->menuAction()->setEnabled(fonts.enabled);
  SetCommandMode((KeysDown() & kKeyShift) ? 1 : 0);
  FlushCommandState();
  if (fonts.menu && menu == fonts.menu && fonts.enabled) {
    TextStyle style{};
    if (entries::GetCurrentTextStyle(&style)) {
      if (const FontEntry* entry = FontEntryOfNumber(style.font)) {
        winport::CheckFontMenuItems(QString::fromUtf8(entry->faceName));
      }
    }
  }
}

void CMainFrame::OnMenuLoopEnd() {
  if (CScribbleDoc* doc = ActiveDocument()) doc->menuJustLeft = true;
}

/*
** Activation gives the active view a move at the pointer. Deactivation
** ends a construction; a pointer operation under way is released where
** the pointer is (through the view while the button is down, else straight
** to the engine).
*/
void CMainFrame::OnActivateApp(bool active) {
  CDVLView* view = ActiveView();
  PointerScreenPos s = CursorPosition();
  if (active) {
    // A picking dialog that takes part in activation gets it back.
    if (QDialog* picking = RegisteredPickingDialog(); picking && PickingActivation() && picking->isVisible()) {
      picking->activateWindow();
      return;
    }
    if (view && FrontPage()) {
      QPoint p = view->viewport()->mapFromGlobal(QPoint(s.x, s.y));
      view->PointerMove(p.x(), p.y(), false);
    }
    return;
  }
  EndConstruction();
  int32_t buttonDown = 0;
  if (GetPointerState(&buttonDown) == 0 || !FrontPage() || !view) return;
  QPoint p = view->viewport()->mapFromGlobal(QPoint(s.x, s.y));
  if (PrimaryButtonDown()) {
    view->LeftButtonUp(p.x(), p.y(), false);
  } else {
    ScopedCurrentPage current(FrontPage());
    entries::CanvasMouseUp(0, view->ClientToSketch(p.x(), p.y()));
  }
}
