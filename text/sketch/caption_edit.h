// Editing a caption in place on its page. The text tool makes a new
// caption at a click and opens an editor on it; a double click opens one on
// an existing caption. While the edit runs the caption is hidden (state 4)
// and a MarkupEditor on a copy of its tree is drawn by the page's repaint
// inside a dotted frame with a 5 by 5 grow handle; the page's tick blinks
// the caret. One edit runs at a time in the whole program.
//
// Every way out of an edit (a click outside, Escape, another command,
// switching or closing the page, Quit) ends it through the editor's end
// callback, which commits: an edited caption becomes one undo step ("Edit
// Caption"), a new one a creation step, an emptied one is deleted as Clear
// deletes, a new one left empty goes without a trace; the caption is shown
// again in every case.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "platform/text_port.h"

struct TextContext;
struct MarkupEditor;
struct MarkupNode;
struct Sketch;
struct SketchObject;

inline constexpr int32_t kEditFrameGrowX = 5;  // the edit frame drawn around the editor's frame
inline constexpr int32_t kEditFrameGrowY = 3;
inline constexpr int32_t kEditGrowCorner = 5;  // the grow handle at its bottom right
inline constexpr int32_t kCaretScrollMargin = 10;

/*
** A new caption (row 0, type 19) at (x, y) without undo, in the default
** caption style, with an empty tree wrapped at the width (0: a third of the
** window's width, cut to end 20 pixels before its right edge, at least 20),
** and an edit of it as a new caption. 0, 100 when memory is short, 101
** without a view.
*/
ResultCode NewCaptionAt(int32_t x, int32_t y, int32_t wrapWidth, int32_t minimumHeight);

/*
** Opens the editor on the caption of the current page (nothing when that
** caption is being edited already; another edit ends first): 0, 100 when
** the tree cannot be copied, 101 when the page has no view.
*/
ResultCode BeginCaptionEdit(SketchObject* caption, bool newCaption, int32_t minimumHeight);

/* Ends the running edit, committing it; nothing when none runs. */
void EndCaptionEdit();

/* The running edit's editor and caption; null when none runs. */
MarkupEditor* ActiveCaptionEditor();
SketchObject* EditedCaption();

/* The page the running edit is on; null when none runs. */
Sketch* CaptionEditPage();

/*
** Whether the point lies in the active editor's frame grown by 5 left and
** right and 3 up and down; *onGrowCorner (when given) whether it lies in the
** 5 by 5 square at the grown frame's bottom right, edges included.
*/
bool HitActiveEditor(TextPoint point, bool* onGrowCorner);

/* Scrolls the front page so that the active editor's caret, grown by 10, is in view. */
void ScrollCaretIntoView();

/*
** The caption-text undo step (entry 15): the caption takes the new tree
** (the entry keeps the old one) and its bounds move by the shift, as one
** step that exchanges them back and forth. When the step cannot be made the
** new tree is freed and the caption keeps its text. 100 then.
*/
ResultCode RecordCaptionTextUndo(SketchObject* caption, MarkupNode* tree, int32_t shift);

/*
** Fits a caption's wrap width to its lines (FitWrapWidth) and lays it out
** again at the width it keeps from then on, answering the horizontal shift
** that keeps right-aligned text's right edge (the whole difference) and
** centred text's centre (half of it) where they were; 0 for other text.
*/
int32_t FitCaptionWrapWidth(MarkupNode** tree, const TextContext* context);

/* Registers the undo entries of captions (15) and the editor's undo with the Undo command. */
void InstallCaptionEditing();
