// Least forms of engine commands the text commands use and that are built
// elsewhere: Clear's deletion of the selection, the selection's common text
// style, a text style applied to the selected objects, and the menu state
// of the text rows (Text Style, Cut, Copy, Clear) with the editor's side of
// Clear, Cut and Copy. They are installed only into empty slots, so the
// full command handlers and state programs, when present, take precedence;
// once those are built this file goes.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/base/text_style.h"

/* Deletes the selected objects with what must go with them as one undo step ("删除"); 100 when it cannot be recorded. */
ResultCode DeleteSelectionAsClear();

/* The common style of the selected objects that show text; false when none does. */
bool GetSelectionTextStyle(TextStyle* style);

/*
** Applies the set fields of the style to every selected object that shows
** text: its appearance style, a caption's or value's text style and whole
** text, its colour; without keepDefaults the default style of its text
** category takes them too. Marks the text-style rows stale.
*/
void ApplyTextStyleToSelection(const TextStyle& style, int32_t sizeStep, bool keepDefaults);

/* Fills the empty slots of the state program and of handlers 21, 52 and 53 with the least forms. */
void InstallStandinCommands();
