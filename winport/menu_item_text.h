// The text of an engine menu item: item textId of string list 1, completed
// by the item's text kind from the front page's selection (the type names of
// ^A and ^B) or its undo chain.
#pragma once

#include <cstdint>
#include <string>

namespace winport {

// Text kinds of a menu entry (the marks the engine's state functions give).
enum MenuTextKind : int32_t {
  kTextPlain = 0,
  kTextSelectionType = 1,     // ^A the selection's common type, plural for more than one object
  kTextSelectionChecked = 2,  // as 1, and checked
  kTextSelectionType3 = 3,    // as 1
  kTextUndoRedo = 4,          // the page's Undo or Redo text
  kTextSplitType = 5,         // ^A as 1, ^B the common type of the first selected object's parents
  kTextMergeType = 6,         // ^A the last selected point's type, ^B the others' common type
  kTextPolygonType = 7,       // ^A the type numbered count + 44 (triangle, quadrilateral, ...)
  kTextChecked = 8,
  kTextFontMenu = 10,         // the state is the Text submenu's enabled state
  kTextArcInterior = 11,      // the item becomes the arc-interior variant popup
};

/* Whether items of the kind carry a check mark. */
inline bool TextKindChecks(int32_t kind) { return kind == kTextSelectionChecked || kind == kTextChecked; }

/* The completed text, at most 254 bytes, cut on a character boundary. */
std::string CommandItemText(int32_t textId, int32_t kind);

}  // namespace winport
