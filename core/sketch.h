// Sketch: one page of a document. Most engine functions act on the current
// page instead of taking it as an argument; making a page current also makes
// its list pool current, so a page's lists are touched only while it is.
#pragma once

#include <cstdint>

#include "core/list_pool.h"
#include "core/object_handle.h"

struct SketchObject;
struct UndoRecord;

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
