/*
 * Neither function dereferences its arguments, so null is accepted.
 */
#include "text/editing/markup_editor.h"

void BlinkEditorCaret(MarkupEditor* editor) {}

// Leaves *frame unwritten.
bool GetEditorFrame(const MarkupEditor* editor, Rect16* frame) { return false; }
