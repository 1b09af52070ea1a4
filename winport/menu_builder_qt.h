// Menus and accelerators from the engine's menu model. A menu description
// (core/commands/menu_description.h) is merged into the menu bar's skeleton
// (File, Edit, Display, Window, Help) by title: every command item is bound
// to a MenuItemEntry of the engine, whose index gives the item's command id
// 0x9000 + index; the engine's shortcut string gives items their shortcut
// texts and accelerators; the engine's command-state refresh keeps the
// items' texts, checks and enabled states current (UpdateCommandItemUI).
// The builder also makes the sketch's context menu, the popups the engine
// builds itself (custom tools, text menus), the colour popups and the arc
// interior's variant popup.
//
// Every action the builder makes carries its command id in its data and
// its object name (platform/control_ids_qt.h); triggering one hands the id
// to the command handler the main frame installs.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
struct MenuItemEntry;

namespace winport {

// Command ids of the menus.
inline constexpr int32_t kColourItemFirstId = 32859;  // the 16 colour items, 32859-32874
inline constexpr int32_t kColourItemCount = 16;
inline constexpr int32_t kIncreaseSizeId = 32892;
inline constexpr int32_t kDecreaseSizeId = 32893;
inline constexpr int32_t kTextStyleDialogId = 32894;  // the text style dialog, on the front page
inline constexpr int32_t kFontItemBaseId = 32899;     // + font table entry (1 ...)
inline constexpr int32_t kMaxFontItems = 996;         // the last font id stays below the variant's
inline constexpr int32_t kArcSegmentVariantId = 33896;
inline constexpr int32_t kCustomToolFirstId = 1280;
inline constexpr int32_t kTextStyleRowFirst = 84;     // rows 84 and 85 bring the text palette's size box

// Entry kinds of the builder (MenuItemSpec::itemId).
enum MenuEntryKind : uint32_t {
  kEntryItem = 0,
  kEntrySizeBox = 1,
  kEntryTextSubmenu = 2,
};

// Item types of AppendPopupMenuItem.
enum PopupItemType : int32_t {
  kPopupSeparator = 0,
  kPopupGreyed = 1,
  kPopupGreyedToo = 2,
  kPopupEnabled = 3,
};

/* What a triggered item does: the main frame's command routing. */
using MenuCommandHandler = void (*)(int32_t commandId);
void SetMenuCommandHandler(MenuCommandHandler handler);
/* Hands an id to the handler (as a triggered item does). */
void SendMenuCommand(int32_t commandId);

/* The bar the builder fills; null detaches it (the builder then builds nothing). */
void SetMenuBarHost(QMenuBar* bar);
QMenuBar* MenuBarHost();

/* Makes the builder's lists; true on success. */
bool InitMenuBuilder();
/* Removes every insertion, frees the shortcut entries and the shared popups. */
void FreeMenuBuilder();

/*
** Builds the bar from a description of length bytes: 0 built, 2 built with
** items skipped, 3 the menu entries could not be reserved (nothing
** changed), 4 the description was refused or an insertion failed (what the
** previous build inserted is gone). Loads the skeleton first when the bar
** has none.
*/
int32_t BuildMenuBar(const void* description, int32_t length);

/* Removes what the builds inserted and unbinds their entries; the skeleton stays. */
void TeardownMenuBar();

/* The action of the bar (or a popup the builder made) with the command id, or null. */
QAction* FindMenuCommand(int32_t commandId);
/* The entry an action of the builder is bound to, or -1. */
int32_t MenuEntryOfAction(const QAction* action);

/* Whether triggering the action sends its command (the bar's items do; popup items do not). */
bool ActionSendsCommand(const QAction* action);

/*
** Appends an item whose '&' characters show literally; the text is cut at
** 255 characters before the ampersands are doubled. The item carries its
** id and sends no command itself.
*/
QAction* AppendMenuTextLiteral(QMenu* menu, int32_t commandId, const std::string& text);

/* The colour menu of the bar (the node tagged 260), and the shared colour popup; null before a build made them. */
QMenu* ColourMenu();
QMenu* GetColorPopupMenu();
/* Fills a menu with the 16 colour items, checked by the colour menus' mark. */
void AddColourItems(QMenu* menu);

/*
** Updates the item bound to an entry: text (with its shortcut text),
** checks, enabled state, the Text submenu's state and the arc-interior
** swap, by the text kind (winport/menu_item_text.h).
*/
void UpdateCommandItemUI(const MenuItemEntry* entry, int32_t textId, int32_t kind, int32_t previousKind,
                         int32_t stateValue, int32_t changed);

/*
** Runs the command of a menu-model entry: pending command state flushed,
** the front page current, running modes other than motion, pause and text
** editing ended, the command run when the entry is still bound, the
** pointer's feedback recomputed at the next move, the views refreshed.
** Returns the handler's result, 0 when nothing ran.
*/
int32_t RunMenuModelCommand(int32_t entry);

/*
** Runs a command row: through its menu entry when the built menus have one,
** else through an entry bound to it for the call, with no item (the frame's
** own menu, with no document open): its state is worked out as an item's
** would be (so a row that is disabled without a page does nothing), the
** command runs as RunMenuModelCommand runs an entry's, and the entry is
** released after.
*/
int32_t RunCommandRow(int32_t row);

/* The arc-interior command's variant: 1 the sector, 0 the arc segment. */
int32_t ArcInteriorVariant();
void SetArcInteriorVariant(int32_t variant);
/* Whether an arc-interior swap is shown, and the command id it replaced. */
bool ArcInteriorSwapActive(int32_t* commandId = nullptr);

// The Text submenu: the font items and its state.
struct FontMenuState {
  QMenu* menu = nullptr;    // the Text submenu
  QMenu* parent = nullptr;  // the menu holding it
  int32_t position = -1;    // its position there
  bool enabled = true;      // the entry's state (text kind 10)
};
const FontMenuState& FontMenu();
/* Appends an item per font table entry 1 ... n - 1 (at most kMaxFontItems) and remembers the menus. */
void AppendFontMenu(QMenu* textMenu, QMenu* parent, int32_t position);
/* Checks exactly the font items whose text equals the face name (case-sensitive). */
void CheckFontMenuItems(const QString& faceName);

/*
** The sketch's context menu: the bar's enabled commands carrying the mark
** asked for, bound to entries of their own while it is shown, placed so
** that its first Settings or Properties item lies under the pointer. The
** choice runs before the popup's entries are released. Returns the chosen
** command id, 0 for none.
*/
int32_t TrackMenuBarPopup(bool onBackground, bool onObject);

/*
** Popup building blocks for the engine: type 0 a separator, 1 and 2 a greyed
** item (taking the next id when id is given), 3 an enabled item taking the
** next id. Nonzero on success.
*/
int32_t AppendPopupMenuItem(void* menu, int32_t itemType, const char* text, int32_t checked, int32_t ownerDrawn,
                            int32_t* nextId, int32_t* id);
int32_t AppendPopupSubmenu(void* menu, void** submenu, const char* title);

/*
** The Toolbox's custom tools drop-down at a screen point: a chosen item goes
** to the custom tools with the Shift state (held before or after the
** choice). Returns the chosen id, 0 for none.
*/
int32_t TrackCustomToolMenu(int32_t x, int32_t y, QWidget* owner);

// --- Shortcuts (winport/menu_shortcuts.cpp) ----------------------------------

// One shortcut of a menu item from the engine's shortcut string.
struct ShortcutEntry {
  int32_t commandId;
  char character;
  bool shiftedVariant;  // the extra entry of rows in groups 6 and 7, for the command mode
  bool controlLetter;   // A-Z, a-z: a Ctrl accelerator
  bool altPunctuation;  // + - = ? [ ] `: typed with Alt
  bool shift;           // a lower-case letter (Shift+Ctrl); inverted in the shifted variant
  int32_t row;          // the command row of the item: the command once the item is gone
};

/* Forgets every shortcut entry. */
void ClearShortcutEntries();
/* Makes the entries of a command item of the row with its shortcut character; false when it has none. */
bool AddShortcutEntries(int32_t commandId, int32_t row, char character);
int32_t ShortcutEntryCount();
const ShortcutEntry* ShortcutEntryAt(int32_t index);

/* The tab and the shortcut text of the entry (for the command mode's variant). */
std::string ShortcutText(const ShortcutEntry& entry, bool commandMode);
/* Appends the command's shortcut text to a menu text, by the engine's command mode. */
void FormatShortcutText(int32_t commandId, std::string* text);
/* Puts the accelerators of the shortcut entries on the bar's actions. */
void RebuildAccelerators();
/* The command of Ctrl + a letter key ('A'-'Z') with the Shift state now. */
bool FindCtrlShortcut(int32_t key, int32_t* commandId);
/* The command of Alt + a punctuation character; '/' is tried again as '?'. */
bool FindKeyShortcut(char character, int32_t* commandId);

/*
** Runs the command of a shortcut the lookups found: while the item the
** shortcut was made for is still bound to its row, the id goes to the
** command handler (as a triggered item's does); once the build's items are
** gone from the bar (the main frame's own menu, with no document open) the
** row runs through RunCommandRow. An id no shortcut has does nothing.
*/
void RunShortcutCommand(int32_t commandId);

}  // namespace winport
