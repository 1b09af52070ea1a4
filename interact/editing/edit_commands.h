// The Edit and Display commands on the engine's side: Cut, Copy, Paste and
// Clear of the open text editor or of the selection, the Paste entry's
// state from what the clipboard holds, colouring the selection (and, with
// the page's option, what is made next), the colour chooser, and flushing
// the pages' pending repaints.
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"

struct SketchObject;

// Command-table slots of these commands.
enum EditCommandSlot : int32_t {
  kHandlerChooseColour = 47,
  kHandlerCut = 52,
  kHandlerCopy = 53,
  kHandlerPaste = 54,
  kHandlerClearOrDelete = 55,
};

/*
** Stores what the clipboard holds (a construction, plain text, formatted
** text, a picture); a change marks the Paste entry's group (5) stale.
*/
void UpdateClipboardFlags(int32_t construction, int32_t plainText, int32_t formattedText, int32_t picture);

/*
** The Paste entry's state (state function 17): "粘贴文本" with an open
** editor (enabled with text on the clipboard); else "粘贴" enabled with a
** construction, or "粘贴图片" enabled with a picture; disabled "粘贴"
** without a front page. Always handler 54.
*/
int32_t PasteCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                          uint32_t* parameter);

/*
** Copy: the editor's selected text; else the selection as a construction
** (a single picture object as itself), a single table also as text with
** tab-separated cells and "\r\n" line ends, with the rectangle of its
** picture (its extent grown by 10 pixels, within the visible rectangle and
** the page's kept area). The page's paste marks are set by the copy.
*/
int32_t CopyCommand(uint32_t parameter);

/* Cut: a copy, then the selection deleted as its own undo step. */
int32_t CutCommand(uint32_t parameter);

/* Paste: text into the open editor; else the construction on the clipboard, else its picture. */
int32_t PasteCommand(uint32_t parameter);

/* Clear in its editor-or-selection form: the editor's selected text, else the selected objects. */
int32_t ClearOrDeleteCommand(uint32_t parameter);

/*
** Gives every selected object the colour (texts of captions and values
** too); unless keepDefaults, when the page's option says so, the colour
** also becomes the page's default colour of each object's colour class
** (function plots counting as plots, not loci).
*/
void ApplyColorToSelection(ColorRef colour, int32_t keepDefaults);

/* The colour of the editor's text or the selection's, by the user's choice; flag 1 keeps the defaults. */
int32_t ChooseColorCommand(uint32_t flag);

/* A colour for the open editor's selection, else for the selected objects (the Display menu's colours). */
void ApplyTextColor(ColorRef colour);

/* Starts the tick of every open page with something left to repaint. */
void FlushPendingRedraws();

/* Registers the commands and the Paste entry's state function. */
void InstallEditCommands();
