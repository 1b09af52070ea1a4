// The formatted-text editor as the page code sees it: a page's active editor
// blinks its caret from the page tick, and its frame counts in the page's
// extent.
//
// Least form: no editor can be opened yet; the caret does not blink and an
// editor has no frame.
#pragma once

#include "core/base/geometry_types.h"

struct MarkupEditor;

/* Inverts the caret line when its blink deadline has passed and re-arms it. */
void BlinkEditorCaret(MarkupEditor* editor);

/* The editor's frame (its edit area) in *frame; false when it has none. */
bool GetEditorFrame(const MarkupEditor* editor, Rect16* frame);
