// What the pointer's files share among themselves and nobody else calls.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "interact/targets/pointer_point.h"

struct PointerState;
struct SketchObject;

/* The pointer record, which the text tool drives too. */
PointerState& MutablePointerRecord();

/*
** Remembers a press of the text tool on the page with no object for the
** double click, so that the next press of a double click reaches the text
** tool as one (a caption is made there).
*/
void RememberTextToolPress();

/* Sets the cursor shape the view shows. */
void SetPointerCursor(int32_t cursor);

/* The object whose shown label lies under the point, or null. */
SketchObject* HitTestLabels(PointerPoint point);

/* Forgets an intersection found with the object, or the hover description of it (it is being deleted). */
void ForgetFoundIntersectionOf(const SketchObject* object);
void ForgetHoverObject(const SketchObject* object);

/* The selection's description as the status-line text ("Selected: ..."). */
void SetSelectionStatusProvider();

// Where a caption drawn with the text tool goes.
struct CaptionPlacement {
  int32_t x, y;       // its top-left: the frame's, past the caption's margins
  int32_t wrapWidth;  // the frame's width less the margins; 0 (the default) below 10
  int32_t height;     // the frame's height less 6, never below 0
};

/* The caption of a frame drawn with the text tool; false for an empty frame. */
bool CaptionInFrame(const Rect16& frame, CaptionPlacement* out);
