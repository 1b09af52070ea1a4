// Popup menus: the sketch's context menu built from the bar's marked
// commands, the engine's own popups and the custom tools drop-down. Items of
// these popups carry their ids but send no command when triggered: the
// code that tracks the popup acts on the choice.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_menus.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"

namespace winport {

namespace {

constexpr int32_t kPopupShiftRight = 21;   // pixels the popup moves right when it is moved to fit
constexpr int32_t kWorkAreaMargin = 5;

// The context menu being built: its menu, the entries bound for it, the
// heights summed up to the first Settings or Properties item.
struct ContextBuild {
  QMenu* popup;
  bool onBackground;
  bool onObject;
  std::vector<int32_t> entries;
  int32_t itemHeight;
  int32_t separatorHeight;
  int32_t heightAbove = 0;
  bool anchorFound = false;
  QMenu* lastSource = nullptr;
};

void AddHeight(ContextBuild* b, int32_t h) {
  if (!b->anchorFound) b->heightAbove += h;
}

/* Copies a marked command of the bar into the popup under a new entry of the same row. */
void CopyMarkedItem(ContextBuild* b, QMenu* target, QMenu* source, QAction* item) {
  int32_t entry = MenuEntryOfAction(item);
  if (entry < 0 || !MenuEntryHasMark(entry, b->onObject, b->onBackground)) return;
  int32_t row = MenuEntryRow(entry);
  if (row < 0) return;
  if (source != b->lastSource && !target->isEmpty()) {
    target->addSeparator();
    AddHeight(b, b->separatorHeight);
  }
  b->lastSource = source;
  auto* copy = new QAction(item->text(), target);
  MenuItemSpec spec{kEntryItem, target, reinterpret_cast<intptr_t>(copy)};
  int32_t bound = AddMenuEntry(&spec, row);
  if (bound < 0) {
    delete copy;
    return;
  }
  b->entries.push_back(bound);
  int32_t id = kFirstMenuCommandId + bound;
  copy->setData(id);
  SetControlId(copy, id);
  copy->setEnabled(item->isEnabled());
  copy->setCheckable(item->isCheckable());
  copy->setChecked(item->isChecked());
  target->addAction(copy);
  if (row == kRowSettings || row == kRowProperties) b->anchorFound = true;
  AddHeight(b, b->itemHeight);
}

void Walk(ContextBuild* b, QMenu* source) {
  for (QAction* a : source->actions()) {
    if (QMenu* sub = a->menu()) {
      if (sub == ColourMenu() && b->onObject) {
        auto* colours = new QMenu(sub->title(), b->popup);
        AddColourItems(colours);
        if (!b->popup->isEmpty()) b->popup->addSeparator();
        b->popup->addMenu(colours);
        AddHeight(b, b->itemHeight);
      }
      Walk(b, sub);
    } else if (!a->isSeparator() && a->isVisible()) {
      CopyMarkedItem(b, b->popup, source, a);
    }
  }
}

/*
** Where the popup goes: its top at the pointer minus the heights above the
** first Settings or Properties item plus half an item, moved down to the
** screen's top or up to end 5 pixels above the work area's bottom, each
** time 21 pixels to the right.
*/
QPoint PopupPosition(const ContextBuild& b, PointerScreenPos cursor, int32_t totalHeight) {
  int32_t x = cursor.x, y = cursor.y - b.heightAbove + b.itemHeight / 2;
  QScreen* screen = QGuiApplication::screenAt(QPoint(cursor.x, cursor.y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  if (y < work.top()) {
    y = work.top();
    x += kPopupShiftRight;
  }
  if (y + totalHeight > work.bottom() - kWorkAreaMargin) {
    y = work.bottom() - kWorkAreaMargin - totalHeight;
    x += kPopupShiftRight;
  }
  return {x, y};
}

}  // namespace

int32_t TrackMenuBarPopup(bool onBackground, bool onObject) {
  QMenuBar* bar = MenuBarHost();
  if (!bar) return 0;
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  FlushCommandState();
  QMenu popup;
  int32_t fontHeight = QFontMetrics(popup.font()).height();
  ContextBuild b{&popup, onBackground, onObject, {}, fontHeight + 5, (fontHeight + 6) / 3 + 1};
  for (QAction* top : bar->actions()) {
    if (QMenu* menu = top->menu()) Walk(&b, menu);
  }
  int32_t chosenId = 0;
  if (!popup.isEmpty()) {
    int32_t total = 0;
    for (QAction* a : popup.actions()) total += a->isSeparator() ? b.separatorHeight : b.itemHeight;
    QAction* chosen = RunPopupMenu(&popup, PopupPosition(b, CursorPosition(), total));
    if (chosen) {
      chosenId = chosen->data().toInt();
      // The copies run here, while their entries are still bound; the colour
      // items send their commands themselves when triggered.
      if (!ActionSendsCommand(chosen)) SendMenuCommand(chosenId);
    }
  }
  for (int32_t entry : b.entries) RemoveMenuEntry(entry);
  QApplication::restoreOverrideCursor();
  return chosenId;
}

int32_t AppendPopupMenuItem(void* menu, int32_t itemType, const char* text, int32_t checked, int32_t ownerDrawn,
                            int32_t* nextId, int32_t* id) {
  auto* m = static_cast<QMenu*>(menu);
  if (id) *id = 0;
  if (!m) return 0;
  if (itemType == kPopupSeparator) {
    m->addSeparator();
    return 1;
  }
  bool enabled = itemType == kPopupEnabled;
  bool takesId = nextId && (enabled || id);
  int32_t itemId = takesId ? (*nextId)++ : 0;
  if (id) *id = itemId;
  QAction* action;
  if (ownerDrawn) {
    // Drawn from the item's own picture: no text, the id as its data.
    action = new QAction(m);
    action->setData(itemId);
    SetControlId(action, itemId);
    m->addAction(action);
  } else {
    action = AppendMenuTextLiteral(m, itemId, text ? text : "");
  }
  action->setEnabled(enabled);
  if (checked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  return 1;
}

int32_t AppendPopupSubmenu(void* menu, void** submenu, const char* title) {
  auto* m = static_cast<QMenu*>(menu);
  if (submenu) *submenu = nullptr;
  if (!m) return 0;
  // The title is shown as it is: a document's "&" is no mnemonic.
  QString text = QString::fromUtf8(title ? title : "");
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  QMenu* sub = m->addMenu(text);
  if (submenu) *submenu = sub;
  return 1;
}

int32_t TrackCustomToolMenu(int32_t x, int32_t y, QWidget* owner) {
  QMenu popup(owner);
  entries::CustomToolMenuList(&popup, kCustomToolFirstId);
  if (popup.isEmpty()) return 0;
  bool shiftBefore = (KeysDown() & kKeyShift) != 0;
  QAction* chosen = RunPopupMenu(&popup, QPoint(x, y));
  bool shiftAfter = (KeysDown() & kKeyShift) != 0;
  int32_t id = chosen ? chosen->data().toInt() : 0;
  if (id == 0) {
    entries::ChooseCustomToolMenuItem(0, 0);  // nothing chosen: the engine lets its menu go
    return 0;
  }
  entries::ChooseCustomToolMenuItem(id, shiftBefore || shiftAfter ? 1 : 0);
  return id;
}

}  // namespace winport
