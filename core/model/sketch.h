// Sketch: one page of a document. It owns its objects, the construction
// order in which they were made, the eleven drawing-category rings through
// which they are drawn, its list pool, its marks, its undo chain, its label
// sequences and its own copy of the document preferences.
//
// Most engine functions act on the current page instead of taking it as an
// argument; making a page current also makes its list pool current, so a
// page's lists are touched only while it is. Every entry from the window
// side makes its page current and restores the previous one on the way out.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "core/model/label_block.h"
#include "core/model/marks.h"
#include "core/model/motion_state.h"
#include "core/model/object_handle.h"
#include "core/model/sketch_object.h"
#include "core/model/transform_dialog_record.h"
#include "core/prefs/prefs.h"
#include "core/services/print_settings.h"

struct ButtonTimer;
struct MarkupEditor;
struct RecordPool;
struct SketchDocument;
struct SketchView;
struct UndoRecord;

// An entry of a stored construction's givens map: the given object and the
// type it stands for.
struct GivenEntry {
  ObjectHandle object;
  int32_t type;
};
static_assert(sizeof(GivenEntry) == 8, "givens map entries are 8 bytes");

// Drawing categories: ring k holds the objects of category k (0 iteration
// rules, 1 pictures, 2 interiors, ..., 10 points).
inline constexpr int32_t kCategoryRingCount = kRingCount;

// Why objects are being made on a page (read by kind initialisers and text caches).
enum CreationContext : int32_t {
  kCreateInteractive = 0,
  kCreateReadingDocument = 1,
  kCreateReadingStream = 2,
  kCreateDefiningTool = 3,
  kCreateCopyingForClipboard = 4,
  kCreateApplyingTool = 5,
  kCreatePasting = 6,
  kCreateStoredConstruction = 7,
};

inline constexpr int32_t kPageNameMaxCharacters = 80;

struct Sketch {
  int32_t scratchCounter;            // numbers objects for the web page export
  Rect16 window;                     // visible area of the page's view, in sketch pixels
  DocumentPrefs prefs;               // copy of the document preferences
  uint16_t pageId;                   // 0 until the document gives one
  int32_t gridSnapping;              // 1: dragged points snap to the marked system's grid
  SketchObject* firstObject;         // the construction order
  SketchObject* lastObject;
  SketchObject* selectionHead;       // most recently selected; null when nothing is
  SketchObject* categoryRings[kCategoryRingCount];  // ring k's last object; null when empty
  SketchObject* lastSelected[kCategoryRingCount];
  Rect16 invalidRect;                // to be repainted
  Rect16 extent;                     // area of everything shown, for scrolling and printing
  ListPool* listPool;                // the page's pool (current while the page is current)
  RecordPool* recordPool;            // the slabs of the objects' records; null until the first
  MarkSlots marks;
  int32_t selectionCounter;          // raised at every selection change
  int32_t structureCounter;          // raised when the order or parent links change
  int32_t visitStamp;                // the last walk stamp taken
  UndoRecord* lastDoneUndo;
  UndoRecord* nextRedo;
  UndoRecord* undoAtSave;
  LabelSequence labelSequences[kLabelSequenceCount];
  int32_t hiddenCount;               // objects in the order with hidden state 1
  SketchView* view;                  // the window that shows the page
  Rect16 traceArea;                  // where traces were drawn; empty when none
  TransformDialogRecord transformDialog;
  SketchMotionRecord motion;         // begins with the page's tick task
  int32_t creationContext;           // CreationContext
  int32_t storedCharset;             // while a page stream is read: the character set its texts are stored in
  ButtonTimer* buttonTimers;         // running action-button timers
  SketchDocument* document;          // the owning document
  char* name;                        // heap string or null
  MarkupEditor* activeEditor;
  PrintSettings printSettings;
  int32_t pasteCounter;              // repeated pastes: below 0 offset from the copy, from 0 centred
  int16_t pasteOriginX;              // the window origin at the copy or the last paste
  int16_t pasteOriginY;
  uint32_t pasteGeneration;          // the copy that counter and origin belong to
  // Stored-construction part (a page that holds a custom tool or a copy).
  SketchObject** toolObjects;        // ordered object array
  GivenEntry* givensMap;
  char* toolComment;
  int32_t givenCount;
  int32_t toolObjectCount;
  // Kept by the order code: the objects' order stamps ascend along the order
  // while this is 0; an insertion in the middle sets it, and the next walk
  // that needs the stamps numbers the order again.
  int32_t orderStampsStale;
  // Kept by the drawing walk: the shown objects of each ring in the walk's
  // order, ring k's at shownObjects[shownStart[k]] to [shownStart[k + 1] - 1];
  // made again by the next drawing once shownFresh is 0 (a ring or a hidden
  // state changed: ShownObjectsChanged).
  SketchObject** shownObjects;       // engine memory; null until a drawing makes it
  int32_t shownStart[kCategoryRingCount + 1];
  int32_t shownCapacity;
  int32_t shownFresh;
};

/*
** True while the page reads stored objects (a document page or another
** stream): a new object's creation argument is then the kind data read,
** laid out as the kind's data in a live object, or null when the kind
** stores none. It lives only for the init operation's call.
*/
inline bool ReadingStoredObjects(const Sketch* page) {
  return page && (page->creationContext == kCreateReadingDocument || page->creationContext == kCreateReadingStream);
}

// The current-page globals. Only SetCurrentPage and ActivateCurrentPage change them.
struct CurrentSketch {
  Sketch* page;                   // the current page, or null
  SketchDocument* document;       // its document
  Sketch* frontPage;              // the page of the active view, or null
  SketchDocument* frontDocument;
  int32_t currentIsFront;         // 1 when the current page is the front page
};
extern CurrentSketch g_currentSketch;
extern Sketch*& g_currentPage;  // g_currentSketch.page

inline Sketch* CurrentPage() { return g_currentSketch.page; }
inline Sketch* FrontPage() { return g_currentSketch.frontPage; }
inline bool CurrentIsFront() { return g_currentSketch.currentIsFront != 0; }

/*
** A new page with its own list pool (poolWords 0 gives 1024 words): a copy
** of the document preferences, empty order, rings, selection, marks and undo
** chain, fresh label sequences, the invalid rectangle (-32640, -32640, 32639,
** 32639), an empty trace area, creation context 0, and the transformation
** dialog, motion and print records set up. Null when memory is short
** (nothing is left behind).
*/
Sketch* NewSketch(uint32_t poolWords, SketchDocument* document);

/*
** Frees the page and everything it owns: stops its tick, frees its undo
** chain, deletes its objects from the last to the first, frees its pool, its
** name and its stored-construction arrays. When it was the front page there
** is no front page afterwards. The previously current page stays current
** unless it was this one (then none is).
*/
void DisposeSketch(Sketch* page);

/*
** Replaces the page name with a copy of at most maxCharacters characters (80
** for a page, 255 for a custom tool; null: no name); 100 when out of memory
** (then no name).
*/
ResultCode SetSketchName(Sketch* page, const char* name, int32_t maxCharacters = kPageNameMaxCharacters);

/*
** Makes page current (null for none) with its document and list pool,
** writing the pool pointer back into the page being left (growing a pool
** may move it). The current-is-front flag follows. Nothing changes when the
** page is current already. Returns the previous current page, also stored
** in *previous when given.
*/
Sketch* SetCurrentPage(Sketch* page, Sketch** previous = nullptr);

/*
** Makes the current page the front page: hands motion over from the old
** front page, ends running modes other than motion and pause, clears the
** page's tick frame deadline, marks command-state groups 1-15 stale and
** stops the background locus check. With no current page it only clears
** the front page.
*/
void ActivateCurrentPage();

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
