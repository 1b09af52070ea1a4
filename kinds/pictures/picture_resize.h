// Resizing pictures with the mouse: a free picture has a handle at its
// top-left and one at its bottom-right corner, a picture pinned at a point
// only the bottom-right one, a picture framed by two points none. Dragging a
// handle is one undo step (action 19, "Resize Picture"), recorded when the
// drag begins; the pointer handling calls these, one resize at a time.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/base/screen_rects.h"

struct SketchObject;

enum PictureHandle : int32_t {
  kPictureNoHandle = 0,
  kPictureTopLeft = 1,
  kPictureBottomRight = 2,
};

inline constexpr int32_t kPictureMinimumSide = 12;  // pixels a resize leaves at least
inline constexpr int32_t kPictureSnap = 5;          // pixels within which the natural width is taken
inline constexpr uint32_t kPictureFrameEntryBytes = 12;  // {picture, left and top, right and bottom}

/*
** Each edge of the box outside the frame moves to the frame's edge; when
** the box collapses (an edge passes its opposite), both meet at their
** midpoint.
*/
void ClipHandleToFrame(Rect16* box, const Rect16& frame);

/*
** The top-left handle of a selectable free picture, (left + 1, top + 1) to
** (left + 4, top + 4) held inside the frame; false (box untouched) for any
** other picture.
*/
bool PictureTopLeftHandle(const SketchObject* picture, Rect16* box);

/*
** The bottom-right handle of a selectable picture that is not framed by two
** points, (right - 4, bottom - 4) to (right - 1, bottom - 1) held inside
** the frame; false for any other.
*/
bool PictureBottomRightHandle(const SketchObject* picture, Rect16* box);

/*
** The handle of a selected picture under the point (edges included): the
** top-left one is tried first. kPictureNoHandle when none.
*/
int32_t HitPictureHandle(const SketchObject* picture, Point16 point);

/*
** Starts resizing when the point lies on a handle: one undo step of action
** 19 holding the frame is recorded, and the picture, the handle and the
** offset of the handle's corner from the point are kept for the drag.
** Returns whether a handle was hit (also when the step could not be made).
*/
bool BeginPictureResize(SketchObject* picture, Point16 point);

/*
** Moves the grabbed corner to the point plus the offset, leaving the picture
** at least 12 pixels wide and high. With keepProportions and a natural size
** the width d (the natural width when within 5 pixels of it) fixes the
** height d x natural height / natural width. Values are clamped to +-30000;
** the old and new areas are invalidated.
*/
void TrackPictureResize(Point16 point, bool keepProportions);

/* Ends the resize (its undo step was recorded when it began). */
void EndPictureResize();

/*
** The apply operation of entry type 19: exchanges the entry's frame with the
** picture's, with width, height and the defined flag following, and
** invalidates the old and the new area. Both directions are the same.
*/
ResultCode SwapPictureFrameUndo(int32_t undo, uint32_t* payload, uint32_t length, uint32_t* following,
                                uint32_t followingWords);

/* Registers entry type 19's operations; idempotent. */
void InstallPictureResize();
