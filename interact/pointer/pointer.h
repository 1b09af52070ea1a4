// Pointer handling: the mouse events of a sketch view turned into engine
// actions. A press hit-tests the page, changes the selection and waits until
// the pointer has moved more than 6 pixels, or the 500 ms click deadline has
// passed, before a drag starts; later moves feed the drag, the marquee, the
// Alt-scroll or whatever the press grabbed; the release ends it; hovering
// keeps the cursor shape and the status-line hint up to date.
//
// The view makes its page current, calls one entry with a flags byte and the
// point in sketch units, and restores the previous page. All entries act on
// the current page and on one PointerState for the whole program.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/model/update_observers.h"
#include "interact/motion/drag_move.h"
#include "interact/targets/pointer_point.h"

struct Sketch;
struct SketchObject;
struct UndoSpec;

// The flags byte of every entry: Shift sets bits 0 and 1 (bit 1 asks to
// extend the selection, bit 0 is passed on to the construction tools), bit
// 2 is the right button (presses only), bit 4 Alt.
enum PointerFlag : int32_t {
  kPointerShift = 0x03,
  kPointerExtend = 0x02,
  kPointerRight = 0x04,
  kPointerAlt = 0x10,
};

// PointerState numbers.
enum PointerStateId : int32_t {
  kPointerIdle = 0,
  kPointerPressed = 1,        // pressed on an object, not dragging yet
  kPointerDragging = 2,       // dragging objects
  kPointerButton = 3,         // pressing an action button
  kPointerLabel = 4,          // dragging a label
  kPointerMarquee = 5,        // selecting by marquee
  kPointerScrolling = 6,      // scrolling the window (Alt)
  kPointerLocusEnd = 7,       // dragging a locus endpoint
  kPointerPicture = 8,        // resizing a picture
  kPointerConstructing = 9,   // a construction tool at work
  kPointerTextPressed = 10,   // the text tool pressed, no frame yet
  kPointerCaptionFrame = 11,  // drawing a caption's frame
  kPointerCaptionWidth = 12,  // dragging a caption's width handle
};

// What part of the found object lies under the pointer (HitTestObjects).
enum HitFlag : uint8_t {
  kHitPath = 0x01,
  kHitIntersection = 0x02,  // an intersection of the path with another lies within 3 pixels
  kHitButtonFace = 0x04,
  kHitLabel = 0x08,
  kHitLocusEnd = 0x10,
  kHitAxisNumbers = 0x20,
  kHitPictureHandle = 0x40,
  kHitWidthHandle = 0x80,
};

// The cursor shape the view shows.
enum PointerCursor : int32_t {
  kCursorArrow = 0,
  kCursorOverObject = 1,
  kCursorStretch = 2,
  kCursorPress = 3,
  kCursorConstruct = 9,
  kCursorText = 10,
  kCursorTextOverLabel = 11,
  kCursorOverLabel = 12,
  kCursorTextInsert = 13,
  kCursorAltHeld = 14,
  kCursorScrolling = 15,
  kCursorRescaleHorizontal = 16,
  kCursorRescaleVertical = 17,
};

// Refusals that explain themselves when the same click comes again at once.
enum PointerRefusal : int32_t {
  kRefuseNone = 0,
  kRefuseSplitMergedText = 1,
  kRefuseRescaleAxis = 2,
  kRefuseEditValueText = 3,
};

inline constexpr int32_t kDragThreshold = 6;      // pixels in x or y
inline constexpr uint32_t kClickDeadlineMs = 500;
inline constexpr int16_t kNoPointerCoordinate = -32767;

// The last processed move, so that a repeat of it costs nothing.
struct LastMoveKey {
  int32_t flags;
  PointerPoint point;
  int32_t tool;
  int32_t frame;
};

// The one pointer record of the program.
struct PointerState {
  int32_t state;                  // PointerStateId
  bool buttonDown;
  PointerPoint lastPoint;         // (-32767, -32767): none
  PointerPoint pressPoint;
  uint32_t pressDeadline;
  SketchObject* pressed;          // the object under the press (states 3, 4: the button, the label's object)
  SketchObject* selectedHit;      // the first selected object under the press
  SketchObject* axis;             // pressed on the numbers of an axis with a draggable unit point
  bool extend;                    // Shift was held at the press
  Rect16 marquee;                 // states 5 and 11
  HandleList snapshot;            // the selection when the marquee began, in the pool of
  Sketch* snapshotPage;           // this page
  int32_t savedState;             // the state an Alt-scroll returns to
  int32_t pendingRefusal;         // PointerRefusal
  int32_t previousRefusal;
  bool doubleClickConsumed;
  bool constructionArmed;
  LastMoveKey lastMove;
  int32_t cursor;                 // PointerCursor
  UpdateObserver frameObserver;   // draws the marquee or the caption frame
};

// What the last press acted on, for the double click.
struct ClickContext {
  Sketch* page;
  int32_t structureCounter;
  int32_t tool;
  SketchObject* object;  // the object the press acted on
  SketchObject* other;   // the topmost hit when a different, selected object was acted on
  bool onLabel;
};

// --- Entries of the view ----------------------------------------------------------

void CanvasMouseDown(int32_t flags, PointerPoint point);
void CanvasMouseMove(int32_t flags, PointerPoint point);
void CanvasMouseUp(int32_t flags, PointerPoint point);
void CanvasDoubleClick(int32_t flags, PointerPoint point);

/* The pointer's drag state (0 idle) and whether the button is down. */
int32_t GetPointerState(int32_t* buttonDown);

/* Sets the state (the construction tools). */
void SetPointerState(int32_t state);

/* Ends a state-2 drag and returns to state 0. */
void EndPointerDrag();

/* Forgets the last point, so that the next move is never taken for a repeat. */
void ForgetLastPointer();

/* The cursor shape the view should show (PointerCursor). */
int32_t GetPointerCursor();

/* The whole record and the click context (tests and the shell's idle step). */
const PointerState& PointerRecord();
const ClickContext& LastClickContext();

/* Clears every reference the pointer keeps to the object (it is being deleted). */
void ForgetPointerObject(SketchObject* object);

/* Puts the pointer back to its start: idle, button up, no point (tests). */
void ResetPointerState();

// --- Hit testing -------------------------------------------------------------------------

/*
** The object under the point, or null: the drawing rings from 10 down to 1,
** each from after its last selected object (ring 9 from its head). With
** selectedHit, the first selected object under the point in the same ring
** (the found one itself when selected); with hitFlags, what part of the
** object lies under the point, and when no object does, a label or the
** numbers of an axis.
*/
SketchObject* HitTestObjects(PointerPoint point, SketchObject** selectedHit, int32_t acceptUnselectable,
                             uint8_t* hitFlags);

/*
** The intersection the last hit test found near the pointer (flag 2): the
** two paths in the order of the point's parents, the construction code of
** the point (9, 11-14) and its position. False when there is none.
*/
bool GetFoundIntersection(SketchObject** first, SketchObject** second, int32_t* code, PointD* point);

/* Whether the object is under the point as a candidate of the hit test: defined, shown, hit by its kind. */
bool ObjectUnderPoint(SketchObject* object, PointerPoint point);

/* Whether the point lies in the object's shown label. */
bool PointOnLabel(const SketchObject* object, PointerPoint point);

// --- The text tool and hints --------------------------------------------------------------

/* A press of the text tool (single or double). */
void TextToolClick(PointerPoint point, bool isDouble);

/* Makes item n of string list 16 the status-line text. */
void SetPointerHint(int32_t item);

/* The hover step: the cursor and status-line text for the pointer at rest over the point. */
void HoverStep(int32_t flags, PointerPoint point);
