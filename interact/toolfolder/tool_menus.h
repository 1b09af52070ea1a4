// The custom-tool menus: the pop-up of the Toolbox's custom-tool button
// (mode 0: create a tool, the tool options, the Script View, and every tool
// to choose) and the copy-a-tool menu of Document Options (mode 1: the
// tools of the other open documents and of the Tool Folder, to copy into a
// document). The menu is built through the window side's pop-up services;
// a menu list remembers what each entry id stands for from building the
// pop-up to acting on its choice.
#pragma once

#include <cstdint>

struct SketchDocument;
struct ToolList;

enum CustomToolMenuMode : int32_t {
  kToolMenuToolbox = 0,
  kToolMenuCopy = 1,
};

// The fixed commands of mode 0 (items without a source list).
enum CustomToolMenuCommand : int32_t {
  kToolMenuCreate = 0,      // "创建新工具..."
  kToolMenuOptions = 1,     // "工具选项..."
  kToolMenuScriptView = 2,  // "显示脚本视图" or "隐藏脚本视图"
};

// An entry of the menu: a tool of a list, or a fixed command.
struct CustomToolMenuItem {
  int32_t id;        // the menu entry id
  ToolList* source;  // null for a fixed command
  int32_t value;     // the tool's index, or the command
};

struct CustomToolMenuList {
  int32_t mode;  // CustomToolMenuMode
  int32_t count;
  int32_t capacity;
  CustomToolMenuItem* items;
};

inline constexpr int32_t kToolMenuNameCharacters = 80;   // a tool's entry
inline constexpr int32_t kToolMenuTitleCharacters = 35;  // a submenu's title

/* A new empty menu list of the mode; null when memory is short. */
CustomToolMenuList* NewCustomToolMenuList(int32_t mode);

/* Frees the list and its items (null is allowed). */
void FreeCustomToolMenuList(CustomToolMenuList* list);

/* Whether any custom tool exists: in the active document (unless excluded), another open document or the Tool Folder. */
bool AnyCustomToolsAvailable(bool excludeActive);

/*
** Appends the entries of the list's mode to the pop-up menu, ids from
** *nextId on (advanced past the ids handed out). False when memory ran
** out: the list is then freed and *list null, and the menu is not to be
** shown.
*/
bool BuildCustomToolMenu(void* menu, CustomToolMenuList** list, int32_t* nextId);

/*
** Acts on the chosen entry id. Mode 0: a tool is selected on the Toolbox's
** custom-tool entry (Shift also shows the Script View; a tool that cannot
** be selected gives the default tool), a fixed command runs. Mode 1: the
** tool is copied into the target document as its last tool, flagged as
** copied in. Answers whether a tool was taken.
*/
bool ChooseCustomToolMenuItem(int32_t id, const CustomToolMenuList* list, SketchDocument* target, bool shift);
