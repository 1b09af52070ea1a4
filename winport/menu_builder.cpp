#include <QAction>
#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <span>
#include <vector>

#include "core/base/string_lists.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/menu_description.h"
#include "core/model/motion_state.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "platform/control_ids_qt.h"
#include "winport/color_model.h"
#include "winport/engine_entries.h"
#include "winport/menu_builder_qt.h"
#include "winport/menu_item_text.h"
#include "winport/resource_strings.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

constexpr int kMenuTitleList = 2;
constexpr int kMenuTextList = 1;
constexpr int32_t kFirstNewTopLevelPosition = 3;  // after File, Edit and Display of the skeleton
constexpr int32_t kArcSectorText = 180;             // string list 1; 181 when the entry's text is 18
constexpr int32_t kArcSegmentText = 182;            // 183 likewise
constexpr int32_t kArcAlternateTextItem = 18;
constexpr uint16_t kKeepWhileRunningCommand = kModeMotion | kModePaused | kModeTextEditing;
constexpr char kPlaceholderText[] = "X#0";
constexpr char kSendsCommandProperty[] = "sendsCommand";
constexpr qsizetype kMaxItemCharacters = 255;

// One insertion of a build, for teardown: the action inserted (a created
// submenu's menu action), the widget it went into, the submenu the build
// created (deleted with it) and the engine entry it bound (-1 for none).
struct BuilderRecord {
  QPointer<QAction> action;
  QPointer<QWidget> into;
  QPointer<QMenu> createdMenu;
  int32_t entry;
};

struct ArcSwap {
  QPointer<QAction> plain;   // the command's own item, hidden while the swap is shown
  QPointer<QMenu> popup;     // the item with the variant popup put in its place
  int32_t commandId = 0;     // the id the swap replaced
  int32_t entry = -1;
};

struct Builder {
  bool initialised = false;
  QPointer<QMenuBar> bar;
  bool skeletonLoaded = false;
  std::vector<BuilderRecord> records;
  QHash<QAction*, int32_t> boundActions;  // action -> entry, for the actions entries are bound to
  QPointer<QMenu> colourMenu;
  QMenu* sharedColourPopup = nullptr;     // owned
  QMenu* variantPopup = nullptr;          // owned; made on first use
  ArcSwap swap;
  FontMenuState fontMenu;
  int32_t arcInteriorVariant = 1;
  MenuCommandHandler handler = nullptr;
};

Builder& B() {
  static Builder builder;
  return builder;
}

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

/* Gives an action its command id and routes its trigger to the command handler. */
void WireAction(QAction* action, int32_t commandId) {
  action->setData(commandId);
  SetControlId(action, commandId);
  action->setProperty(kSendsCommandProperty, true);
  QObject::connect(action, &QAction::triggered, action, [commandId] { SendMenuCommand(commandId); });
}

QAction* NewCommandAction(const QString& text, int32_t commandId, QObject* parent) {
  auto* action = new QAction(text, parent);
  WireAction(action, commandId);
  return action;
}

void Record(QAction* action, QWidget* into, QMenu* created, int32_t entry) {
  B().records.push_back({action, into, created, entry});
  if (entry >= 0 && action) B().boundActions.insert(action, entry);
}

/* Binds an engine entry to a row for an action; -1 when no entry is free. */
int32_t BindEntry(QAction* action, QMenu* menu, int32_t row, MenuEntryKind kind) {
  MenuItemSpec spec{kind, menu, reinterpret_cast<intptr_t>(action)};
  return AddMenuEntry(&spec, row);
}

// --- The skeleton ------------------------------------------------------------------

struct SkeletonItem {
  int32_t text;       // a resource string, or for the first three menus string list 2's item
  int32_t commandId;  // 0: a separator
};

/*
** The skeleton the engine's menus merge into: File, Edit and Display with
** a separator each (placeholders the first build removes), Window and Help
** with the class library's items.
*/
void LoadSkeleton(QMenuBar* bar) {
  for (int item = 0; item < 3; ++item) {
    QMenu* menu = bar->addMenu(Utf8(ListString(kMenuTitleList, item)));
    menu->addSeparator();
  }
  const SkeletonItem window[] = {
      {kStringMenuCascade, 57650}, {kStringMenuTile, 57651}, {kStringMenuArrange, 57649}};
  const SkeletonItem help[] = {{kStringMenuHelpTopics, 57667}, {0, 0}, {kStringMenuAbout, 57664}};
  auto addMenu = [bar](int32_t title, std::span<const SkeletonItem> items) {
    QMenu* menu = bar->addMenu(Utf8(ResourceString(title)));
    for (const SkeletonItem& i : items) {
      if (i.commandId == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(NewCommandAction(Utf8(ResourceString(i.text)), i.commandId, menu));
      }
    }
  };
  addMenu(kStringMenuWindow, window);
  addMenu(kStringMenuHelp, help);
}

/* The item of a menu (or the bar) whose text equals the title and that holds a submenu. */
QMenu* FindSubmenu(QWidget* parent, const QString& title) {
  for (QAction* a : parent->actions()) {
    if (a->menu() && a->text() == title) return a->menu();
  }
  return nullptr;
}

// --- Colour items -------------------------------------------------------------------

/* The swatch of a colour item: 40 by 16, the colour from x 12 to 36, outlined 1 (3 when selected). */
QIcon ColourSwatch(ColorRef colour) {
  QIcon icon;
  for (int outline : {1, 3}) {
    QPixmap pixmap(40, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QRect r(12, 1, 40 - 4 - 12, 14);
    p.fillRect(r, QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    p.setPen(QPen(Qt::black, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(r.adjusted(outline / 2, outline / 2, -(outline + 1) / 2, -(outline + 1) / 2));
    p.end();
    icon.addPixmap(pixmap, outline == 1 ? QIcon::Normal : QIcon::Active);
  }
  return icon;
}

/* Colour k of the current custom colour table. */
ColorRef CustomColour(int k) {
  const ColorRef* colours = ChooserCustomColors();
  return colours ? colours[k] : kBlack;
}

/* Gives the colour items their swatches and checks the one of the marked colour. */
void RefreshColourItems(QMenu* menu) {
  ColorRef marked = 0;
  bool hasMark = ColorMenuMark(&marked);
  for (QAction* a : menu->actions()) {
    int32_t k = a->data().toInt() - kColourItemFirstId;
    if (k < 0 || k >= kColourItemCount) continue;
    ColorRef colour = CustomColour(k);
    a->setIcon(ColourSwatch(colour));
    a->setChecked(hasMark && SameColor(marked, colour));
  }
}

// --- Building -------------------------------------------------------------------------

// A menu being filled during a build.
struct OpenMenu {
  QWidget* widget;      // the bar at depth 0, else a QMenu
  QMenu* created;       // the menu the build made for the node, else null
  int32_t depth;
};

struct BuildState {
  std::vector<OpenMenu> stack;
  int32_t nextTopLevel = kFirstNewTopLevelPosition;
  bool skipped = false;
  bool textRowsInserted = false;
};

/* Inserts a submenu the build made into its parent: at the bar's next new position, else at the end. */
void InsertCreatedMenu(BuildState* s, QWidget* parent, QMenu* menu) {
  if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
    QList<QAction*> top = bar->actions();
    QAction* before = s->nextTopLevel < top.size() ? top.at(s->nextTopLevel) : nullptr;
    bar->insertMenu(before, menu);
    ++s->nextTopLevel;
  } else {
    static_cast<QMenu*>(parent)->addMenu(menu);
  }
  Record(menu->menuAction(), parent, menu, -1);
}

bool BeginNode(BuildState* s, const MenuElement& e) {
  if (e.depth == 0) {
    s->stack.push_back({B().bar.data(), nullptr, 0});
    return true;
  }
  QWidget* parent = s->stack.back().widget;
  QString title = e.titleItem >= 0 ? Utf8(ListString(kMenuTitleList, e.titleItem)) : Utf8(e.title);
  QMenu* menu = FindSubmenu(parent, title);
  QMenu* created = nullptr;
  if (menu) {
    // The skeleton's placeholder separator goes when the first items come.
    if (e.depth == 1 && menu->actions().size() == 1 && menu->actions().first()->isSeparator()) {
      QAction* placeholder = menu->actions().first();
      menu->removeAction(placeholder);
      delete placeholder;
    }
  } else {
    menu = created = new QMenu(title, parent);
    if (e.colourMenu) {
      B().colourMenu = menu;
      AddColourItems(menu);
      if (!B().sharedColourPopup) {
        B().sharedColourPopup = new QMenu();
        AddColourItems(B().sharedColourPopup);
      }
    }
  }
  s->stack.push_back({menu, created, e.depth});
  return true;
}

void EndNode(BuildState* s) {
  OpenMenu node = s->stack.back();
  s->stack.pop_back();
  if (node.created && !s->stack.empty()) InsertCreatedMenu(s, s->stack.back().widget, node.created);
}

/*
** The Text submenu in place of row 84's item: Increase Size, Decrease Size,
** a separator and the fonts; its entry (kind 2) is bound to the row.
*/
bool InsertTextSubmenu(QWidget* into, int32_t row) {
  auto* parentMenu = qobject_cast<QMenu*>(into);
  auto* text = new QMenu(Utf8(ResourceString(kStringTextMenuTitle)), into);
  text->addAction(NewCommandAction(Utf8(ResourceString(kStringIncreaseSize)), kIncreaseSizeId, text));
  text->addAction(NewCommandAction(Utf8(ResourceString(kStringDecreaseSize)), kDecreaseSizeId, text));
  text->addAction(NewCommandAction(Utf8(ResourceString(kStringTextStyleItem)), kTextStyleDialogId, text));
  text->addSeparator();
  int32_t position = static_cast<int32_t>(into->actions().size());
  AppendFontMenu(text, parentMenu, position);
  if (parentMenu) parentMenu->addMenu(text);
  else into->addAction(text->menuAction());
  int32_t entry = BindEntry(text->menuAction(), parentMenu, row, kEntryTextSubmenu);
  Record(text->menuAction(), into, text, entry);
  return entry >= 0;
}

bool InsertCommand(BuildState* s, const MenuElement& e) {
  int32_t row;
  if (!CommandRowAtPosition(e.position, &row)) {
    s->skipped = true;
    return true;
  }
  QWidget* into = s->stack.back().widget;
  if (row == kTextStyleRowFirst || row == kTextStyleRowFirst + 1) s->textRowsInserted = true;
  if (row == kRowTextStyle) return InsertTextSubmenu(into, row);
  auto* action = new QAction(into);
  into->addAction(action);
  int32_t entry = BindEntry(action, qobject_cast<QMenu*>(into), row, kEntryItem);
  if (entry < 0) {
    into->removeAction(action);
    delete action;
    return false;
  }
  int32_t id = kFirstMenuCommandId + entry;
  WireAction(action, id);
  std::string text = kPlaceholderText;
  char shortcut = CommandShortcut(row);
  if (shortcut != ' ' && AddShortcutEntries(id, row, shortcut)) FormatShortcutText(id, &text);
  action->setText(QString::fromStdString(text));
  action->setEnabled(false);
  Record(action, into, nullptr, entry);
  return true;
}

bool BuildElements(const MenuDescription& d, BuildState* s) {
  for (const MenuElement& e : d.elements) {
    bool ok = true;
    switch (e.kind) {
      case MenuElementKind::kBeginMenu:
        ok = BeginNode(s, e);
        break;
      case MenuElementKind::kEndMenu:
        EndNode(s);
        break;
      case MenuElementKind::kSeparator: {
        QWidget* into = s->stack.back().widget;
        auto* sep = new QAction(into);
        sep->setSeparator(true);
        into->addAction(sep);
        Record(sep, into, nullptr, -1);
        break;
      }
      case MenuElementKind::kCommand:
        ok = InsertCommand(s, e);
        break;
    }
    if (!ok) {
      // Close what is open, so that every created menu is recorded for teardown.
      while (!s->stack.empty()) EndNode(s);
      return false;
    }
  }
  return true;
}

// --- The arc-interior variant ------------------------------------------------------

void UndoArcSwap() {
  ArcSwap& swap = B().swap;
  if (!swap.popup) {
    swap = {};
    return;
  }
  if (QWidget* into = swap.popup->menuAction()->associatedObjects().isEmpty()
                          ? nullptr
                          : qobject_cast<QWidget*>(swap.popup->menuAction()->associatedObjects().first())) {
    into->removeAction(swap.popup->menuAction());
  }
  delete swap.popup.data();
  if (swap.plain) swap.plain->setVisible(true);
  swap = {};
}

/*
** Shows the variant popup in place of the entry's item: the sector item
** with the command's own id and shortcut, the arc-segment item with 33896.
** Undoes a swap shown elsewhere first.
*/
void SwapArcInterior(QAction* plain, int32_t entry, const QString& text) {
  ArcSwap& swap = B().swap;
  if (swap.plain == plain && swap.popup) {
    swap.popup->setTitle(text);
    return;
  }
  UndoArcSwap();
  auto* into = qobject_cast<QMenu*>(plain->associatedObjects().isEmpty()
                                        ? nullptr
                                        : plain->associatedObjects().first());
  if (!into) return;
  int32_t id = plain->data().toInt();
  int32_t textItem = 0;
  GetMenuEntryState(entry, &textItem, nullptr, nullptr, nullptr);
  bool alternate = textItem == kArcAlternateTextItem;
  std::string sector(ListString(kMenuTextList, kArcSectorText + (alternate ? 1 : 0)));
  FormatShortcutText(id, &sector);
  auto* popup = new QMenu(text, into);
  QAction* sectorItem = new QAction(QString::fromStdString(sector), popup);
  sectorItem->setData(id);
  SetControlId(sectorItem, id);
  QObject::connect(sectorItem, &QAction::triggered, sectorItem, [id] { SendMenuCommand(id); });
  popup->addAction(sectorItem);
  popup->addAction(NewCommandAction(Utf8(ListString(kMenuTextList, kArcSegmentText + (alternate ? 1 : 0))),
                                    kArcSegmentVariantId, popup));
  into->insertMenu(plain, popup);
  plain->setVisible(false);
  swap = {plain, popup, id, entry};
  B().arcInteriorVariant = 1;
}

/* Runs an entry's command with the front page current (the steps of RunMenuModelCommand). */
int32_t RunEntry(int32_t entry) {
  FlushCommandState();
  if (MenuEntryRow(entry) < 0) return 0;
  ScopedCurrentPage current(FrontPage());
  StopModes(kKeepWhileRunningCommand);
  FlushCommandState();
  int32_t result = MenuEntryRow(entry) >= 0 ? ExecuteMenuCommand(entry) : 0;
  if (FrontPage()) {
    entries::ForgetLastPointer();
    QCursor::setPos(QCursor::pos());  // the next move recomputes the pointer's feedback
  }
  RefreshView(0);
  return result;
}

}  // namespace

// --- Commands of the items ---------------------------------------------------------------

void SetMenuCommandHandler(MenuCommandHandler handler) { B().handler = handler; }

/*
** The arc-segment item sets the variant to 0 and runs the command it
** replaced; any other path to that command runs the sector (variant 1).
*/
void SendMenuCommand(int32_t commandId) {
  if (commandId == kArcSegmentVariantId) {
    if (B().swap.entry >= 0) {
      B().arcInteriorVariant = 0;
      RunEntry(B().swap.entry);
    }
    return;
  }
  if (B().handler) B().handler(commandId);
}

void SetMenuBarHost(QMenuBar* bar) {
  if (B().bar != bar) {
    TeardownMenuBar();
    B().skeletonLoaded = false;
  }
  B().bar = bar;
}

QMenuBar* MenuBarHost() { return B().bar.data(); }

bool InitMenuBuilder() {
  B().records.reserve(128);
  B().initialised = true;
  return true;
}

void FreeMenuBuilder() {
  TeardownMenuBar();
  ClearShortcutEntries();
  delete B().sharedColourPopup;
  B().sharedColourPopup = nullptr;
  delete B().variantPopup;
  B().variantPopup = nullptr;
  B().initialised = false;
}

void TeardownMenuBar() {
  UndoArcSwap();
  Builder& b = B();
  for (auto it = b.records.rbegin(); it != b.records.rend(); ++it) {
    if (it->entry >= 0) RemoveMenuEntry(it->entry);
    if (it->action) b.boundActions.remove(it->action.data());
    if (it->into && it->action) it->into->removeAction(it->action);
    // Deleted once control is back in the event loop: a rebuild may come
    // from the very item or menu that is running its command.
    QObject* gone = it->createdMenu ? static_cast<QObject*>(it->createdMenu.data()) : it->action.data();
    if (gone) {
      gone->setParent(nullptr);
      gone->deleteLater();
    }
  }
  b.records.clear();
  b.boundActions.clear();
  b.fontMenu = {};
}

int32_t BuildMenuBar(const void* description, int32_t length) {
  Builder& b = B();
  if (!b.bar || !description || length < 0) return kMenuRefused;
  if (!b.skeletonLoaded) {
    if (b.bar->actions().isEmpty()) LoadSkeleton(b.bar);
    b.skeletonLoaded = true;
  }
  MenuDescription d;
  int32_t read = ReadMenuDescription(
      std::span<const uint8_t>(static_cast<const uint8_t*>(description), static_cast<size_t>(length)), &d);
  if (read == kMenuRefused) {
    ClearShortcutEntries();
    TeardownMenuBar();
    RebuildAccelerators();
    return kMenuRefused;
  }
  if (!ReserveMenuEntries(d.entryCount)) return kMenuNoEntries;
  ClearShortcutEntries();
  TeardownMenuBar();
  BuildState s;
  if (!BuildElements(d, &s)) {
    ClearShortcutEntries();
    TeardownMenuBar();
    RebuildAccelerators();
    return kMenuRefused;
  }
  RebuildAccelerators();
  if (s.textRowsInserted) {
    int32_t entry = BindEntry(nullptr, nullptr, kRowTextStyle, kEntrySizeBox);
    if (entry >= 0) Record(nullptr, nullptr, nullptr, entry);
  }
  b.bar->update();
  return read == kMenuBuiltIncomplete || s.skipped ? kMenuBuiltIncomplete : kMenuBuilt;
}

QAction* FindMenuCommand(int32_t commandId) {
  if (!B().bar) return nullptr;
  for (QAction* a : B().bar->findChildren<QAction*>()) {
    if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == commandId && a->isVisible()) return a;
  }
  if (B().swap.popup) {
    for (QAction* a : B().swap.popup->actions()) {
      if (a->data().toInt() == commandId) return a;
    }
  }
  return nullptr;
}

int32_t MenuEntryOfAction(const QAction* action) {
  return B().boundActions.value(const_cast<QAction*>(action), -1);
}

bool ActionSendsCommand(const QAction* action) {
  return action && action->property(kSendsCommandProperty).toBool();
}

QAction* AppendMenuTextLiteral(QMenu* menu, int32_t commandId, const std::string& text) {
  if (!menu) return nullptr;
  // 255 characters (code points), cut before the ampersands are doubled.
  QList<uint> characters = QString::fromStdString(text).toUcs4();
  if (characters.size() > kMaxItemCharacters) characters.resize(kMaxItemCharacters);
  QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
  cut.replace(QLatin1Char('&'), QLatin1String("&&"));
  auto* action = new QAction(cut, menu);
  action->setData(commandId);
  SetControlId(action, commandId);
  menu->addAction(action);
  return action;
}

QMenu* ColourMenu() { return B().colourMenu.data(); }
QMenu* GetColorPopupMenu() { return B().sharedColourPopup; }

void AddColourItems(QMenu* menu) {
  for (int k = 0; k < kColourItemCount; ++k) {
    QAction* a = NewCommandAction(QString(), kColourItemFirstId + k, menu);
    a->setCheckable(true);
    menu->addAction(a);
  }
  RefreshColourItems(menu);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { RefreshColourItems(menu); });
}

void UpdateCommandItemUI(const MenuItemEntry* entry, int32_t textId, int32_t kind, int32_t previousKind,
                         int32_t stateValue, int32_t changed) {
  if (!entry) return;
  if (entry->itemId == kEntrySizeBox) {
    SetTextSizeBoxState((stateValue & 0xFF) != 0 ? 1 : 0);
    return;
  }
  auto* action = reinterpret_cast<QAction*>(entry->callerValue);
  int32_t index = B().boundActions.value(action, -1);
  if (index < 0) return;  // not an item of ours (or no longer one)
  if (changed) {
    QString text = QString::fromStdString(CommandItemText(textId, kind));
    if (entry->itemId == kEntryItem && !text.isEmpty()) {
      std::string withShortcut = text.toStdString();
      if (kind != kTextArcInterior) FormatShortcutText(action->data().toInt(), &withShortcut);
      action->setText(QString::fromStdString(withShortcut));
    }
    if (kind == kTextArcInterior) {
      SwapArcInterior(action, index, text);
    } else if (previousKind == kTextArcInterior && B().swap.plain == action) {
      UndoArcSwap();
    }
  }
  if (kind == kTextFontMenu || previousKind == kTextFontMenu) B().fontMenu.enabled = stateValue != 0;
  bool checks = TextKindChecks(kind);
  action->setCheckable(checks);
  if (checks) action->setChecked(true);
  action->setEnabled(stateValue != 0);
  if (B().swap.plain == action && B().swap.popup) B().swap.popup->setEnabled(stateValue != 0);
}

int32_t RunMenuModelCommand(int32_t entry) {
  if (B().swap.entry == entry) B().arcInteriorVariant = 1;  // the plain command is the sector
  return RunEntry(entry);
}

/*
** A call's own entry carries no item, so the refresh that works out its
** state tells the window side nothing. It stays bound while the command runs
** (a New builds the new document's menus meanwhile, from other entries) and
** is released after, when it is still the row's.
*/
int32_t RunCommandRow(int32_t row) {
  int32_t bound = 0;
  if (FindMenuEntry(row, &bound)) return RunMenuModelCommand(bound);
  if (!GetCommandRow(row) || !ReserveMenuEntries(1)) return 0;
  int32_t entry = AddMenuEntry(nullptr, row);
  if (entry < 0) return 0;
  int32_t result = RunEntry(entry);
  if (MenuEntryRow(entry) == row) RemoveMenuEntry(entry);
  return result;
}

int32_t ArcInteriorVariant() { return B().arcInteriorVariant; }
void SetArcInteriorVariant(int32_t variant) { B().arcInteriorVariant = variant; }

bool ArcInteriorSwapActive(int32_t* commandId) {
  if (commandId) *commandId = B().swap.popup ? B().swap.commandId : 0;
  return B().swap.popup != nullptr;
}

const FontMenuState& FontMenu() { return B().fontMenu; }

void AppendFontMenu(QMenu* textMenu, QMenu* parent, int32_t position) {
  FontMenuState& f = B().fontMenu;
  f.menu = textMenu;
  f.parent = parent;
  f.position = position;
  if (!textMenu) return;
  int32_t last = std::min(g_fontTable.count - 1, kMaxFontItems);
  for (int32_t e = 1; e <= last; ++e) {
    const FontEntry& font = g_fontTable.entries[e];
    if (font.origin == kFontStandIn || !font.faceName) continue;  // stored names nobody has are not offered
    QAction* a = NewCommandAction(Utf8(font.faceName), kFontItemBaseId + e, textMenu);
    a->setCheckable(true);
    textMenu->addAction(a);
  }
}

void CheckFontMenuItems(const QString& faceName) {
  QMenu* menu = B().fontMenu.menu;
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    int32_t id = a->data().toInt();
    if (id > kFontItemBaseId && id <= kFontItemBaseId + kMaxFontItems) a->setChecked(a->text() == faceName);
  }
}

}  // namespace winport
