// SketchObject: one record per constructed object. A common header is
// followed by the kind's data; the whole record has the size that the
// object's kind gives (ObjectKind::recordSize).
//
// Links between objects (order, ring, selection, scratch, moving) are real
// pointers with NotLinked() as the -1 sentinel. Lists (parents, children,
// value block) hold 32-bit object handles in the page's list pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/model/label_block.h"
#include "core/model/object_handle.h"

struct MarkupNode;

// Hidden state: 0 shown, 1 hidden by the user, 4 hidden by the system while
// another object stands in for it. Documents may hold 0-4.
enum HiddenState : int32_t {
  kShown = 0,
  kHiddenByUser = 1,
  kHiddenBySystem = 4,
};

enum LineStyle : int32_t {
  kLineDashed = 0,
  kLineNormal = 1,
  kLineThick = 2,
};

// Draw flags (one byte). The renderers own every bit; the engine sets the pick
// highlight and the drawing walk reads it.
enum DrawFlag : uint8_t {
  kDrawPicked = 0x01,          // highlighted by a pick: drawn after its ring
  kDrawPressed = 0x02,         // an action button drawn pressed
  kDrawPreview = 0x04,         // shown while a custom tool is stepped
  kDrawFading = 0x08,
  kDrawSelectionPass = 0x40,   // set and cleared by the renderers
  kDrawGhost = 0x80,           // being drawn into the fade layer
};

// Mark word: bits 0-5 membership in the flagged sets 21-26; bit 14 a
// coordinate system that was the marked one when undo took it out of the
// page (it is marked again when it comes back); bit 15 held in a mark slot.
inline constexpr uint32_t kMarkSetBits = 0x3F;
inline constexpr uint32_t kMarkWasMarkedSystem = 0x4000;
inline constexpr uint32_t kMarkInSlot = 0x8000;

// The drawing rings: category 0 (iteration rules, never drawn) to 10 (points).
inline constexpr int32_t kRingCount = 11;

struct SketchObject {
  // What walks over many objects read and write comes first, so that such a
  // walk touches the first two cache lines of each object and no more.
  ObjectHandle handle;            // the object's name in lists and undo words
  int32_t constructionCode;       // row of the ConstructionCodeTable; 0 independent
  int32_t trace;                  // 1 when it leaves a trace while it moves
  int32_t selectable;             // 1 at creation; 0 passes it over in hit tests
  // A recompute reads each parent's kind and defined flag, and nearly every
  // walk that reads the defined flag reads the hidden state too: the three
  // lie in one 16-byte block, so on one cache line however the record lies.
  int32_t kind;                   // row of the ObjectKindTable
  int32_t defined;                // 1 when the object currently exists
  int32_t hidden;                 // HiddenState
  int32_t type;                   // row of the TypeHierarchy
  SketchObject* orderPrev;        // null at the start; NotLinked() when not in the order
  SketchObject* orderNext;        // null at the end; NotLinked() when not in the order
  SketchObject* selectionLink;    // NotLinked() when not selected; else the one selected before
  SketchObject* scratchLink;      // temporary chain of dependency walks and deletion
  HandleList parents;             // parent objects in argument order
  HandleList children;            // objects that have this one among their parents
  int32_t visitStamp;             // last walk stamp that reached this object
  int32_t orderStamp;             // ascends along the construction order (see OrderStampsValid)
  SketchObject* movingLink;       // next in the page's moving list; NotLinked() when not linked
  int32_t lineStyle;              // LineStyle
  int32_t colour;                 // Windows colour value (red in the low byte)
  int32_t motionState;            // MotionState
  int32_t ringIndex;              // the ring it is linked into; -1 when in none
  Rect16 bounds;                  // screen bounds in sketch pixels
  Rect16 definingBounds;          // for view-clipped kinds: the defining points' rectangle
  SketchObject* ringNext;         // NotLinked() when not in a ring
  // The third line: what the invalidation, the drawing walk and the drag
  // planner read besides the walk fields.
  SketchObject* ringPrev;
  void* planRecord;               // drag planner's work record while a drag is planned
  HandleList values;              // the value block: construction values
  int32_t changeCounter;          // raised on recompute with the bump option
  int32_t givenIndex;             // given of the tool being applied; -1 otherwise
  uint8_t drawFlags;              // DrawFlag bits
  LabelBlock label;               // its shown flag and rectangle first
  // Read by few walks: last.
  uint32_t markWord;
  int32_t scriptIndex;            // index in a stored construction; -1 outside one
  MarkupNode* textTree;           // formatted text of text-like kinds; null otherwise
};

// A recompute reads each parent's kind and defined flag; most walks that
// read the defined flag read the hidden state: all three in one 16-byte block.
static_assert(offsetof(SketchObject, kind) / 16 == (offsetof(SketchObject, hidden) + sizeof(int32_t) - 1) / 16,
              "a parent's kind, defined flag and hidden state on one line");
static_assert(offsetof(SketchObject, defined) / 16 == offsetof(SketchObject, hidden) / 16,
              "the defined and hidden states in one 16-byte block");
// The walks' fields fit the first two cache lines of an aligned record.
static_assert(offsetof(SketchObject, definingBounds) + sizeof(Rect16) <= 128, "walk fields first");
// What the invalidation and the drawing walk read besides them fits the third.
static_assert(offsetof(SketchObject, label) + offsetof(LabelBlock, height) + sizeof(int16_t) <= 192,
              "the label's shown flag and rectangle in the third line");
static_assert(offsetof(SketchObject, drawFlags) < 192 && offsetof(SketchObject, changeCounter) < 192 &&
                  offsetof(SketchObject, givenIndex) < 192 && offsetof(SketchObject, planRecord) < 192 &&
                  offsetof(SketchObject, ringPrev) < 192,
              "the fields the walks read after the walk fields in the third line");

// The kind data starts at this offset from the record's start.
inline constexpr size_t kKindDataOffset = (sizeof(SketchObject) + 15) & ~size_t{15};

/* The kind data of an object, as the kind's own record type. */
template <class T>
T* KindData(SketchObject* object) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + kKindDataOffset);
}
template <class T>
const T* KindData(const SketchObject* object) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(object) + kKindDataOffset);
}

// CreationSpec: seven i32, filled by object creation or from a stored object
// header. Kind and type are taken from it only for construction code 0, and
// the type only for construction code 80.
struct CreationSpec {
  int32_t constructionCode;
  int32_t trace;
  int32_t hidden;
  int32_t kind;
  int32_t lineStyle;
  int32_t type;
  int32_t colour;
};
static_assert(sizeof(CreationSpec) == 7 * 4, "CreationSpec is seven i32");

/* The object a list item names (an ObjectFromHandle of ListItemAt). */
inline SketchObject* ObjectAt(HandleList list, uint16_t index) {
  return ObjectFromHandle(ListItemAt(list, index));
}

/* Appends the object's handle to the list; false when memory is short. */
inline bool ListAppendObject(HandleList* list, const SketchObject* object) {
  return ListAppend(list, object ? object->handle : kNoObject);
}

/* True while the object is in its page's construction order. */
inline bool InOrder(const SketchObject* object) { return !IsNotLinked(object->orderNext); }

/* True while the object is selected. */
inline bool IsSelected(const SketchObject* object) { return !IsNotLinked(object->selectionLink); }
