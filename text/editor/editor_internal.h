// What the editor's files share: the steps every edit goes through.
#pragma once

#include <cstdint>

#include "text/editor/markup_editor.h"

struct MarkupNode;

namespace editor {

// The root stack's wrap width and grow flag before an edit, given back to a
// tree that lost them.
struct KeptWrap {
  int32_t width;
  int32_t grow;
};
KeptWrap KeepWrap(MarkupNode* root);
void RestoreWrap(MarkupEditor* editor, const KeptWrap& kept);

/*
** After an edit: the tree normalised in the context's style, a lost wrap
** width set again, laid out when dirty and the pen moved to the frame's top
** plus the root's ascent.
*/
void SettleTree(MarkupEditor* editor, const KeptWrap& kept);

/* Stores the selection without the selection rules (the undo step goes on); the style reported. */
void StoreSelection(MarkupEditor* editor, int32_t start, int32_t end);

/* The end of the selection that moves (the other is fixed). */
int32_t MovingEnd(const MarkupEditor* editor);

/* The fixed end stays and the other goes to the position; the ends ordered, the anchor flag set. */
void ExtendSelectionTo(MarkupEditor* editor, int32_t position);

/* Recomputes the current style and passes it to the style callback. */
void NotifyEditorStyle(MarkupEditor* editor);

/* Calls the change callback. */
void NotifyChange(MarkupEditor* editor);

/* The positions of the tree (0 without one). */
int32_t TreePositions(const MarkupEditor* editor);

}  // namespace editor
