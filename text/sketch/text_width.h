// The width handle of a free caption: while the caption is selected, the 6
// by 6 square at the bottom right inside its bounds; dragging it sets the
// caption's wrap width (at least 10) as one undo step (entry 20), and the
// end of the drag fits the width to the lines the text then has.
#pragma once

#include <cstdint>

#include "platform/text_port.h"

struct SketchObject;

inline constexpr int32_t kTextWidthHandleSize = 6;
inline constexpr int32_t kMinimumDraggedWidth = 10;

/* Whether the object shows the handle: a free caption (row 0, kind 0), selectable and selected. */
bool HasTextWidthHandle(const SketchObject* object);

/* Whether the point lies on the object's handle (edges included). */
bool HitTextWidthHandle(const SketchObject* object, TextPoint point);

/*
** Begins the drag when the point hits the handle of a caption with a tree:
** the grab offset is kept and the undo step {caption, left, top, width}
** pushed (the drag starts even when it cannot be made). True when it began.
*/
bool BeginTextWidthDrag(SketchObject* caption, TextPoint point);
/* The wrap width follows the pointer: its x less the left and the grab offset, at least 10. */
void DragTextWidth(TextPoint point);
/* Fits the wrap width to the lines, the bounds moved by the shift that keeps the text in place. */
void EndTextWidthDrag();

/* Registers the undo entry of the width (20). */
void InstallTextWidth();
