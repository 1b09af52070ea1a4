/*
 * Resizes a picture by dragging its top-left or bottom-right handle, with undo. A press that hits
 * a handle of a selected picture saves the frame in an undo step and fills g_resize; each pointer
 * move then recomputes the bounds from that state, and ending the drag clears it. The undo entry
 * holds an object handle and the packed bounds, which are exchanged with the picture's current
 * ones whenever the entry is applied. InstallPictureResize has to register that exchange before
 * such an entry can be applied.
 */
#include "kinds/pictures/picture_resize.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_handle.h"
#include "core/model/page_extent.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "kinds/pictures/pictures.h"
#include "resources/construction_code_ids.h"

namespace {

constexpr int16_t kResizePictureAction = 19;  // string list 8: "Resize Picture"
constexpr int32_t kHandleInset = 1;           // the handle boxes lie 1 to 4 pixels inside the corner
constexpr int32_t kHandleReach = 4;

// The one resize in progress.
struct PictureResize {
  // Null means that no resize is running, and tracking then does nothing. The picture must outlive
  // the drag, because each move uses this pointer.
  SketchObject* picture = nullptr;
  int32_t handle = kPictureNoHandle;
  // Keeps the corner from jumping to the pointer: grabbed at x = 197 with the corner at 200, the
  // offset is 3, and a move to 210 puts the corner at 213.
  int32_t offsetX = 0, offsetY = 0;  // the grabbed corner minus the pointer
};
PictureResize g_resize;

// The unsigned casts keep a negative coordinate from spreading into the other half: (-1, 2) packs
// to 0x0002FFFF, and Low and High restore the signs.
uint32_t PackPair(int16_t a, int16_t b) { return static_cast<uint16_t>(a) | uint32_t{static_cast<uint16_t>(b)} << 16; }
int16_t Low(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
int16_t High(uint32_t word) { return static_cast<int16_t>(word >> 16); }

// The frame's low side must not exceed its high side, as std::clamp requires.
void ClipAxis(int16_t* low, int16_t* high, int16_t frameLow, int16_t frameHigh) {
  *low = std::clamp(*low, frameLow, frameHigh);
  *high = std::clamp(*high, frameLow, frameHigh);
  // Clamping keeps order, so only ends that came in reversed are still crossed here; they collapse
  // to their midpoint, 8 and 5 to 6.
  if (*low > *high) *low = *high = static_cast<int16_t>((int32_t{*low} + *high) / 2);
}

/* A new undo step of action 19 with the picture's frame; false when it cannot be made. */
bool RecordFrameUndo(const SketchObject* picture) {
  UndoSpec spec{kResizePictureAction, kUndoNoType, 0, nullptr};
  uint32_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&spec, 1, kPictureFrameEntryBytes, &cursor);
  if (!record) return false;
  AppendUndoWord(&cursor, kUndoEntryPictureFrame, kPictureFrameEntryBytes);
  const Rect16& b = picture->bounds;
  // SwapPictureFrameUndo reads these three words in the same order, so both must change together.
  cursor[0] = picture->handle;
  cursor[1] = PackPair(b.left, b.top);
  cursor[2] = PackPair(b.right, b.bottom);
  cursor += kPictureFrameEntryBytes / 4;
  // Until it is linked the record belongs to this function, which therefore frees it when either
  // step fails.
  if (!FinishUndoRecord(record, cursor) || LinkUndoRecord(record, false) != kResultOk) {
    EngineFree(record);
    return false;
  }
  return true;
}

}  // namespace

void ClipHandleToFrame(Rect16* box, const Rect16& frame) {
  ClipAxis(&box->left, &box->right, frame.left, frame.right);
  ClipAxis(&box->top, &box->bottom, frame.top, frame.bottom);
}

bool PictureTopLeftHandle(const SketchObject* picture, Rect16* box) {
  // Dragging this handle moves the picture's origin, so only an independent picture offers it; the
  // bottom-right one is refused just for pictures between points.
  if (!PictureOf(picture) || !picture->selectable || picture->constructionCode != kCodeIndependent) return false;
  const Rect16& b = picture->bounds;
  *box = {ClampToScreen(b.left + kHandleInset), ClampToScreen(b.top + kHandleInset),
          ClampToScreen(b.left + kHandleReach), ClampToScreen(b.top + kHandleReach)};
  // In a picture 2 pixels wide the box would run from left + 1 to left + 4; clipping ends it at
  // left + 2.
  ClipHandleToFrame(box, b);
  return true;
}

bool PictureBottomRightHandle(const SketchObject* picture, Rect16* box) {
  if (!PictureOf(picture) || !picture->selectable || picture->constructionCode == kCodePictureBetweenPoints) {
    return false;
  }
  const Rect16& b = picture->bounds;
  *box = {ClampToScreen(b.right - kHandleReach), ClampToScreen(b.bottom - kHandleReach),
          ClampToScreen(b.right - kHandleInset), ClampToScreen(b.bottom - kHandleInset)};
  ClipHandleToFrame(box, b);
  return true;
}

int32_t HitPictureHandle(const SketchObject* picture, Point16 point) {
  if (!PictureOf(picture) || !IsSelected(picture)) return kPictureNoHandle;
  Rect16 box{};
  // In a small picture the two boxes can overlap, and the top-left handle then wins.
  if (PictureTopLeftHandle(picture, &box) && PointInRect(point, box)) return kPictureTopLeft;
  if (PictureBottomRightHandle(picture, &box) && PointInRect(point, box)) return kPictureBottomRight;
  return kPictureNoHandle;
}

bool BeginPictureResize(SketchObject* picture, Point16 point) {
  // Clears any earlier drag first, so a press that misses both handles leaves no resize running.
  EndPictureResize();
  const int32_t handle = HitPictureHandle(picture, point);
  if (handle == kPictureNoHandle) return false;
  RecordFrameUndo(picture);  // without the step the resize still runs
  const Rect16& b = picture->bounds;
  const bool topLeft = handle == kPictureTopLeft;
  g_resize = {picture, handle, (topLeft ? b.left : b.right) - point.x, (topLeft ? b.top : b.bottom) - point.y};
  return true;
}

void TrackPictureResize(Point16 point, bool keepProportions) {
  SketchObject* picture = g_resize.picture;
  PictureKindData* p = picture ? PictureOf(picture) : nullptr;
  if (!p || !picture->defined) return;
  // Invalidated once with the old bounds and again after the change, so that both the area left
  // and the area newly covered are redrawn.
  InvalidateObject(picture);
  int32_t left = picture->bounds.left, top = picture->bounds.top;
  int32_t right = picture->bounds.right, bottom = picture->bounds.bottom;
  const int32_t x = point.x + g_resize.offsetX, y = point.y + g_resize.offsetY;
  const bool topLeft = g_resize.handle == kPictureTopLeft;
  if (topLeft) {
    // The opposite corner stays fixed, and the dragged one stops kPictureMinimumSide short of it
    // instead of crossing over.
    left = std::min(x, right - kPictureMinimumSide);
    top = std::min(y, bottom - kPictureMinimumSide);
  } else {
    right = std::max(x, left + kPictureMinimumSide);
    bottom = std::max(y, top + kPictureMinimumSide);
  }
  // The width alone decides the size here and the pointer's height is dropped. For a natural size
  // of 200 by 100, a width of 300 gives a height of 150.
  if (keepProportions && p->naturalWidth > 0 && p->naturalHeight > 0) {
    int64_t d = right - left;
    // Near the natural width the size snaps to it exactly, which also makes the height the natural
    // one.
    if (d >= p->naturalWidth - kPictureSnap && d <= p->naturalWidth + kPictureSnap) d = p->naturalWidth;
    const int64_t h = d * p->naturalHeight / p->naturalWidth;
    if (topLeft) {
      left = static_cast<int32_t>(right - d);
      top = static_cast<int32_t>(bottom - h);
    } else {
      right = static_cast<int32_t>(left + d);
      bottom = static_cast<int32_t>(top + h);
    }
  }
  // The arithmetic above is wider than 16 bits, so the corners are brought into screen range only
  // when stored.
  picture->bounds = {ClampToScreen(left), ClampToScreen(top), ClampToScreen(right), ClampToScreen(bottom)};
  UpdatePictureFrame(picture);
  InvalidateObject(picture);
}

void EndPictureResize() { g_resize = {}; }

// Leaves the replaced frame in the payload, so applying the same entry again reverses it and one
// record serves both undo and redo.
ResultCode SwapPictureFrameUndo(int32_t, uint32_t* payload, uint32_t length, uint32_t*, uint32_t) {
  if (length < kPictureFrameEntryBytes) return kResultDamaged;
  SketchObject* picture = ObjectFromHandle(payload[0]);
  if (!picture || !PictureOf(picture)) return kResultDataMissing;
  const Rect16 before = picture->bounds;
  InvalidateObject(picture);
  picture->bounds = {Low(payload[1]), High(payload[1]), Low(payload[2]), High(payload[2])};
  payload[1] = PackPair(before.left, before.top);
  payload[2] = PackPair(before.right, before.bottom);
  UpdatePictureFrame(picture);
  InvalidateObject(picture);
  return kResultOk;
}

void InstallPictureResize() {
  // Static because the registry is handed its address. No release function is needed, as the
  // payload holds only numbers and a handle.
  static const UndoEntryOps kFrameOps = {.apply = SwapPictureFrameUndo, .release = nullptr};
  RegisterUndoEntryOps(kUndoEntryPictureFrame, &kFrameOps);
}
