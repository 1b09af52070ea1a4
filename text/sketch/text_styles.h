// The text-style commands: the Text Style dialog, the style toggles (bold,
// italic, underline, overbar), a style or a colour applied, and the text
// palette. While a text is edited they act on the editor's selection (or,
// at a caret, on the text typed next); otherwise on the selected objects.
#pragma once

#include <cstdint>

#include "core/base/text_style.h"
#include "core/services/colour_values.h"

/* Runs the Text Style dialog (dialog kind 6) on the current style and applies what it gives on OK. */
void ChooseTextStyleCommand(int32_t keepDefaults);

/* Toggles one field of the current style: the value, or plain when the style has it already; then applies it. */
void ToggleTextStyleField(int32_t field, int16_t value, int32_t keepDefaults);

/*
** The current style: the active editor's on the front page, else the
** common style of the selected objects that show text; false when there is
** neither.
*/
bool GetCurrentTextStyle(TextStyle* style);

/*
** Applies the set fields of the style to the front page's editor, else to
** the selected objects (and, without keepDefaults, to the defaults of
** their categories); marks the front document changed.
*/
void ApplyTextStyle(const TextStyle& style, int32_t sizeStep, int32_t keepDefaults);

/* Applies a colour alone, as ApplyTextStyle does. */
void ApplyTextColor(ColorRef colour, int32_t keepDefaults);

/* Shows (1) or hides (0) the text palette; the text bar's row follows. */
void SetTextPaletteShown(int32_t show);

/* Registers the Text Style and text bar handlers (42 and 43). */
void InstallTextStyleCommands();
