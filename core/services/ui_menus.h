// Services of bars, menus, resources and the display and print set-up.
// Wrappers of the services table (core/services/ui_services.h).
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

struct DrawPort;
struct MenuItemEntry;
struct PrintSettings;

// Ids of the engine's menu items, 0x9000 + entry index.
inline constexpr int32_t kFirstMenuCommandId = 0x9000;
inline constexpr int32_t kLastMenuCommandId = 0xAFFF;

/* Updates the window-system item bound to a menu entry (text, marks, state). */
void UpdateCommandItemUI(const MenuItemEntry* entry, int32_t textId, int32_t marks, int32_t oldMarks,
                         int32_t stateValue, int32_t changed);

/* Creates the list of inserted menus and items; true on success. */
bool InitMenuBuilder();

/*
** Builds the menu bar from a menu description of length bytes (a
** document's menu block or the built-in description); above 2 when it could
** not be built (core/commands/menu_description.h gives the results).
*/
int32_t BuildMenuBar(const void* description, int32_t length);

/*
** Appends to a popup menu: type 0 a separator, 3 an item that takes the next
** id (*nextId is advanced and the id returned in *id). Nonzero on success.
*/
int32_t AppendPopupMenuItem(void* menu, int32_t itemType, const char* text, int32_t checked, int32_t ownerDrawn,
                            int32_t* nextId, int32_t* id);

/* Appends a submenu titled with the text (shown as it is) to a popup menu; *submenu receives it. Nonzero on success. */
int32_t AppendPopupSubmenu(void* menu, void** submenu, const char* title);

/* The colour the owner-drawn colour menus show checked, or none. */
void SetColorMenuMark(const ColorRef* colour);

bool IsToolboxVisible();

/* Nonzero hides a visible Toolbox; zero shows a hidden one. */
void ShowToolbox(int32_t hide);

/* The Toolbox bar shows the current position (group, item) of the Toolbox model and repaints. */
void SyncToolboxVariant(int32_t group, int32_t item);

/* Refreshes item `index` of the Motion Controller bar from the command state. */
void UpdateMotionBarItem(int32_t index);
/* Shows (nonzero) or hides the Motion Controller bar. */
void ShowMotionControlBar(int32_t show);
/*
** The sketch's context menu at the pointer: the commands marked for the
** background, or for objects (a right click that hit one).
*/
void TrackMenuBarPopup(int32_t onBackground, int32_t onObject);

bool IsTextPaletteVisible();

/* Show or hide the text palette and the notation bar; answer the previous visibility. */
bool ShowTextPalette(int32_t show);
bool ShowNotationBar(int32_t show);

bool IsMotionControlBarVisible();

// --- The Script View -----------------------------------------------------------
// Each is null, false or nothing without the main frame's Script View bar.

/* The Script View bar, or null. */
void* GetScriptViewBar();
bool IsScriptViewVisible();
/* Shows (nonzero) or hides the bar; nothing when it already is so. */
void ShowScriptView(int32_t show);
/* The bar's title, and that of every floating frame above it. */
void SetScriptViewTitle(const char* text);
/* The bar shows a tool of stepCount steps with its comment. */
void ShowToolInScriptView(int32_t stepCount, const char* comment);
/* A copy of the comment field in engine memory (EngineAlloc, length + 1); null without the bar or memory. */
char* GetScriptViewComment();
void RefreshScriptViewStatus();
/*
** With a nonzero count the step list gets that many rows; a nonzero step is
** scrolled into view; the list repaints.
*/
void RefreshScriptViewList(int32_t stepCount, int32_t step);

/* Whether the current document already has a file (Save rather than Save As). */
bool CanSaveWithoutPrompt();

/* Sets the display metrics to the screen values and makes the number font; false when it cannot be made. */
bool InitDisplayMetrics();

/* The screen's horizontal logical resolution in pixels per inch; 0 without a platform. */
int32_t GetScreenPixelsPerInch();

/* A page's print settings: scale 100 percent, no fit to page, one copy. */
void InitPrintSettings(PrintSettings* settings);

/* The output scale and metrics of the print settings; with nulls the screen defaults. */
void SetPrintScale(PrintSettings* settings, DrawPort* port);
