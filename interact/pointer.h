// Pointer handling as the rest of the engine sees it: the drag state, the
// start of a drag move and the hit test over the page.
#pragma once

#include <cstdint>

struct DragPlanEntry;
struct SketchObject;
struct UndoSpec;

// A pointer point: screen coordinates in sketch units.
struct PointerPoint {
  int16_t x;
  int16_t y;
};

/* The pointer's drag state (0 idle) and whether the button is down. */
int32_t GetPointerState(int32_t* buttonDown);

/*
** Starts moving the planned objects from the pointer point, saving their
** state as one undo step; notes whether dragged points snap to the grid.
** True when the drag started.
*/
bool BeginDragMove(PointerPoint point, DragPlanEntry* plan, const UndoSpec* spec, SketchObject* axis);

/*
** The object under the point, or null; *selectedHit the selected object
** under it, *hitFlags what part of the object lies under the point
** (1 path or edge, 2 an intersection, 4 a button face, 8 a label, ...).
*/
SketchObject* HitTestObjects(PointerPoint point, SketchObject** selectedHit, int32_t acceptUnselectable,
                             uint8_t* hitFlags);
