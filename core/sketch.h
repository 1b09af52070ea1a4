// Sketch: one page of a document. Most engine functions act on the current
// page instead of taking it as an argument; making a page current also makes
// its list pool current, so a page's lists are touched only while it is.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/list_pool.h"
#include "core/object_handle.h"

struct SketchObject;
struct SketchDocument;
struct UndoRecord;

// Drawing categories: ring k holds the objects of category k (0 iteration
// rules, 1 pictures, 2 interiors, ..., 10 points).
inline constexpr int32_t kCategoryRingCount = 11;

// A mark slot (entries 0-20) or flagged set (21-26) of a page: the marked
// object or null, and its state (3 marked, 0 empty, 1 and 2 taken out by undo).
struct MarkSlot {
  SketchObject* object;
  int32_t state;
};
inline constexpr int32_t kMarkSlotCount = 27;

// An entry of a stored construction's givens map: the given object and the
// type it stands for.
struct GivenEntry {
  ObjectHandle object;
  int32_t type;
};
static_assert(sizeof(GivenEntry) == 8, "givens map entries are 8 bytes");

struct Sketch {
  ListPool* listPool;  // the page's pool; current while the page is current
  // Stored-construction part (a page that holds a custom tool or a copy).
  SketchObject** toolObjects;  // ordered object array
  GivenEntry* givensMap;
  char* toolComment;
  int32_t givenCount;
  int32_t toolObjectCount;
  // What the view and the renderers read and write.
  Rect16 window;                                   // visible area of the view, sketch pixels
  uint32_t colours[12];                            // default colour of each colour class; 6 selection, 7 background
  int32_t traceFading;                             // document preference: 0 traces stay, else 1-16
  SketchObject* categoryRings[kCategoryRingCount];  // ring k: its last object; null when empty
  Rect16 invalidRect;                              // area that must be repainted
  Rect16 traceArea;                                // where traces were drawn (the fade rectangle)
  SketchDocument* document;                        // the owning document
  MarkSlot markSlots[kMarkSlotCount];
  // Undo chain: the newest done record, the oldest undone one, and the last
  // done record when the page was last written or read.
  UndoRecord* lastDoneUndo;
  UndoRecord* nextRedo;
  UndoRecord* undoAtSave;
};

extern Sketch* g_currentPage;

/*
** Makes page current (null for none) and its pool the current pool, writing
** the possibly moved pool pointer back into the page being left. Returns the
** previous current page.
*/
Sketch* SetCurrentPage(Sketch* page);
inline Sketch* CurrentPage() { return g_currentPage; }

// RAII: makes a page current for a scope and restores the previous one.
class ScopedCurrentPage {
 public:
  explicit ScopedCurrentPage(Sketch* page) : previous_(SetCurrentPage(page)) {}
  ~ScopedCurrentPage() { SetCurrentPage(previous_); }
  ScopedCurrentPage(const ScopedCurrentPage&) = delete;
  ScopedCurrentPage& operator=(const ScopedCurrentPage&) = delete;

 private:
  Sketch* previous_;
};
