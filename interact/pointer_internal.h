// What the pointer's files share among themselves and nobody else calls.
#pragma once

#include <cstdint>

#include "interact/pointer_point.h"

struct PointerState;
struct SketchObject;

/* The pointer record, which the text tool drives too. */
PointerState& MutablePointerRecord();

/* Sets the cursor shape the view shows. */
void SetPointerCursor(int32_t cursor);

/* The object whose shown label lies under the point, or null. */
SketchObject* HitTestLabels(PointerPoint point);

/* Forgets an intersection found with the object, or the hover description of it (it is being deleted). */
void ForgetFoundIntersectionOf(const SketchObject* object);
void ForgetHoverObject(const SketchObject* object);

/* The selection's description as the status-line text ("Selected: ..."). */
void SetSelectionStatusProvider();
