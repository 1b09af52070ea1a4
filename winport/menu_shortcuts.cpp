// Shortcut entries of the menu items: their texts, the accelerators put on
// the bar's actions, and the lookups for the shortcuts no accelerator
// carries (Shift+Ctrl+letter, Alt+punctuation).
#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <cstring>
#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/services/ui_menus.h"
#include "platform/input_state.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"

namespace winport {

namespace {

constexpr char kAltPunctuation[] = "+-=?[]`";
constexpr char kDeleteShortcut = '8';
// Rows of these state groups get a second entry for the command mode (Undo, Redo, Animate).
constexpr uint8_t kShiftVariantGroups[] = {6, 7};

std::vector<ShortcutEntry>& Entries() {
  static std::vector<ShortcutEntry> entries;
  return entries;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 32) : c; }

/* The accelerator of an entry, or an empty sequence for none. */
QKeySequence AcceleratorOf(const ShortcutEntry& e) {
  if (e.character == kDeleteShortcut) return QKeySequence(Qt::CTRL | Qt::Key_Delete);
  if (!e.controlLetter || e.shift != e.shiftedVariant) return {};
  Qt::Key key = static_cast<Qt::Key>(Qt::Key_A + (ToUpper(e.character) - 'A'));
  return e.shiftedVariant ? QKeySequence(Qt::CTRL | Qt::SHIFT | key) : QKeySequence(Qt::CTRL | key);
}

}  // namespace

void ClearShortcutEntries() { Entries().clear(); }

/*
** Letters A-Z are Ctrl+letter, a-z Shift+Ctrl+letter, + - = ? [ ] and the
** grave accent Alt+character, 8 the Delete key. Rows of groups 6 and 7 get a
** second entry for the command mode, with the shift flag inverted.
*/
bool AddShortcutEntries(int32_t commandId, int32_t row, char character) {
  ShortcutEntry e{commandId, character, false, false, false, false, row};
  if (IsUpper(character) || IsLower(character)) {
    e.controlLetter = true;
    e.shift = IsLower(character);
  } else if (character != '\0' && std::strchr(kAltPunctuation, character)) {
    e.altPunctuation = true;
  } else if (character != kDeleteShortcut) {
    return false;
  }
  Entries().push_back(e);
  const CommandRow* r = GetCommandRow(row);
  bool variant = false;
  for (uint8_t g : kShiftVariantGroups) variant = variant || (r && r->group == g);
  if (variant) {
    ShortcutEntry v = e;
    v.shiftedVariant = true;
    v.shift = !e.shift;
    Entries().push_back(v);
  }
  return true;
}

int32_t ShortcutEntryCount() { return static_cast<int32_t>(Entries().size()); }

const ShortcutEntry* ShortcutEntryAt(int32_t index) {
  if (index < 0 || index >= ShortcutEntryCount()) return nullptr;
  return &Entries()[static_cast<size_t>(index)];
}

std::string ShortcutText(const ShortcutEntry& e, bool commandMode) {
  std::string text = "\t";
  if (e.character == kDeleteShortcut) return text + ResourceString(kStringDeleteKey);
  if (e.altPunctuation) return text + ResourceString(kStringAltPlus) + e.character;
  bool shift = e.shift || commandMode;
  text += ResourceString(shift ? kStringShiftCtrlPlus : kStringCtrlPlus);
  return text + ToUpper(e.character);
}

/*
** The command's entry whose variant flag matches the command mode (or any
** with the shift flag) gives the text; it is appended to the menu text.
*/
void FormatShortcutText(int32_t commandId, std::string* text) {
  bool mode = CommandMode() != 0;
  const ShortcutEntry* chosen = nullptr;
  for (const ShortcutEntry& e : Entries()) {
    if (e.commandId != commandId) continue;
    if (e.shiftedVariant == mode || e.shift) {
      chosen = &e;
      break;
    }
  }
  if (chosen) *text += ShortcutText(*chosen, mode && chosen->controlLetter);
}

/*
** Each action of the bar keeps the shortcuts it was given (the base
** table); every entry with an accelerator adds its key to its command's
** action, and a key that another action already has is taken from it.
*/
void RebuildAccelerators() {
  QMenuBar* bar = MenuBarHost();
  if (!bar) return;
  std::vector<std::pair<QAction*, QKeySequence>> wanted;
  for (const ShortcutEntry& e : Entries()) {
    QKeySequence key = AcceleratorOf(e);
    QAction* action = key.isEmpty() ? nullptr : FindMenuCommand(e.commandId);
    if (action) wanted.emplace_back(action, key);
  }
  // The actions of a build start without keys of their own.
  for (auto& [action, key] : wanted) action->setShortcuts({});
  for (auto& [action, key] : wanted) {
    for (QAction* other : bar->findChildren<QAction*>()) {
      if (other == action) continue;
      QList<QKeySequence> keys = other->shortcuts();
      if (keys.removeAll(key) > 0) other->setShortcuts(keys);
    }
    QList<QKeySequence> keys = action->shortcuts();
    if (!keys.contains(key)) keys.append(key);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
  }
}

/* Last entry first: a control letter whose character (lower case with Shift) and shift flag match. */
bool FindCtrlShortcut(int32_t key, int32_t* commandId) {
  if (key < 'A' || key > 'Z') return false;
  bool shift = (KeysDown() & kKeyShift) != 0;
  char wanted = static_cast<char>(shift ? key + 32 : key);
  const auto& entries = Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->controlLetter && it->character == wanted && it->shift == shift) {
      *commandId = it->commandId;
      return true;
    }
  }
  return false;
}

bool FindKeyShortcut(char character, int32_t* commandId) {
  const auto& entries = Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->altPunctuation && it->character == character) {
      *commandId = it->commandId;
      return true;
    }
  }
  return character == '/' && FindKeyShortcut('?', commandId);
}

/*
** The first entry with the id gives the row (a shifted variant has its
** plain entry's). The item's entry still bound to that row runs the usual
** way; an entry freed by a teardown, or bound since to another row, leaves
** the row to run on its own.
*/
void RunShortcutCommand(int32_t commandId) {
  int32_t row = -1;
  for (const ShortcutEntry& e : Entries()) {
    if (e.commandId == commandId) {
      row = e.row;
      break;
    }
  }
  if (row < 0) return;
  if (MenuEntryRow(commandId - kFirstMenuCommandId) == row) {
    SendMenuCommand(commandId);
  } else {
    RunCommandRow(row);
  }
}

}  // namespace winport
