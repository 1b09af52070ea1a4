/*
 * Keeps a document's pages, tools, menu blocks and a fourth list, from allocation to release. The
 * three plain arrays share one growth routine driven by a table, while the tools are handed to the
 * interaction layer. Room is reserved before an item is created or attached, so that appending
 * cannot fail. Removal and release first move the global current and front page off anything about
 * to be freed. Page ids are kept distinct within a document, and modification is judged from a
 * flag, the pages' undo positions and the tools' flags.
 */
#include "core/document/sketch_document.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"

namespace {

constexpr int32_t kToolListCapacity = 5;
// After this many random ids that are taken, NewPageId turns to a scan in order.
constexpr int32_t kRandomIdAttempts = 64;

// The growth of each list. Columns: entry size, growth step, first capacity.
// The tools (kind 2) live in the interaction layer's ToolList.
struct DocumentListRow {
  int32_t entrySize;
  int32_t growth;
  int32_t first;
};
constexpr DocumentListRow kDocumentListTable[] = {
    /* 0 none        */ {0, 0, 0},
    /* 1 pages       */ {sizeof(Sketch*), 3, 1},
    /* 2 tools       */ {0, 0, 0},
    /* 3 menu blocks */ {sizeof(MenuBlock), 1, 1},
    /* 4 fourth list */ {sizeof(uint32_t), 1, 1},
};
// The list kind is used directly as the row index, so a new kind needs its row in the same
// position.
static_assert(std::size(kDocumentListTable) == kDocumentFourthList + 1, "one row per list kind");

// The array, count and capacity of a list kind; all null for kinds without an array.
struct ListFields {
  // These point into the document itself, so growing or clearing through them changes its fields
  // directly.
  void** array;
  int32_t* count;
  int32_t* capacity;
};

ListFields FieldsOf(SketchDocument* d, int32_t kind) {
  switch (kind) {
    case kDocumentPages: return {reinterpret_cast<void**>(&d->pages), &d->pageCount, &d->pageCapacity};
    case kDocumentMenuBlocks:
      return {reinterpret_cast<void**>(&d->menuBlocks), &d->menuBlockCount, &d->menuBlockCapacity};
    case kDocumentFourthList: return {reinterpret_cast<void**>(&d->fourthList), &d->fourthCount, &d->fourthCapacity};
    default: return {nullptr, nullptr, nullptr};
  }
}

/* Appends a page that the caller has made room for; it becomes current when it is the first. */
void AppendPage(SketchDocument* document, Sketch* page) {
  page->document = document;
  document->pages[document->pageCount++] = page;
  if (document->pageCount == 1) document->currentPage = page;
}

// Leaving out one page lets a page already in the list be tested against the others without
// matching itself.
bool IdTaken(const SketchDocument* document, uint16_t id, const Sketch* except) {
  for (int32_t i = 0; i < document->pageCount; ++i) {
    if (document->pages[i] != except && document->pages[i]->pageId == id) return true;
  }
  return false;
}

/* Frees the document's tool list with its tool pages; answers whether the current custom tool was one of them. */
bool FreeTools(SketchDocument* document) {
  ToolList* list = document->tools;
  if (!list) return false;
  bool released = false;
  // The current tool is let go while the list still exists, since afterwards it could not be
  // looked up there.
  layers::ReleaseCurrentToolIfIn(list, &released);
  layers::FreeToolList(list);  // with its tool pages
  document->tools = nullptr;
  return released;
}

}  // namespace

// Zero fill makes each list a null array with count and capacity 0, the state ReserveDocumentList
// takes as not yet allocated. The document starts without pages, and on failure the caller's
// pointer is null.
ResultCode NewSketchDocument(SketchDocument** document, void* owner) {
  auto* d = static_cast<SketchDocument*>(EngineAlloc(sizeof(SketchDocument), kAllocZeroFill));
  *document = d;
  if (!d) return kResultOutOfMemory;
  d->owner = owner;
  d->showPageTabs = 1;
  return kResultOk;
}

void FreeSketchDocument(SketchDocument* document) {
  if (!document) return;
  // Whose the current and the active page are is asked before anything goes.
  bool wasActive = g_currentSketch.frontDocument == document;
  bool wasCurrent = g_currentSketch.document == document;
  Sketch* previous = CurrentPage();
  // Decided now because the page may be freed below; afterwards the pointer is only put back when
  // it belongs to another document.
  bool previousIsOurs = previous && previous->document == document;
  for (int32_t kind = kDocumentPages; kind <= kDocumentFourthList; ++kind) ClearDocumentList(document, kind);
  if (wasActive) {
    SetCurrentPage(nullptr);
    ActivateCurrentPage();
    if (!previousIsOurs) SetCurrentPage(previous);
  } else if (wasCurrent || previousIsOurs) {
    SetCurrentPage(nullptr);
  }
  EngineFree(document);
}

void ClearDocumentList(SketchDocument* document, int32_t kind) {
  switch (kind) {
    case kDocumentPages:
      document->currentPage = nullptr;
      // Going from the last page down means no entries have to be moved and the remaining indexes
      // stay right.
      for (int32_t i = document->pageCount - 1; i >= 0; --i) RemoveDocumentItem(document, i, kDocumentPages, true);
      break;
    case kDocumentTools:
      if (FreeTools(document)) layers::LeaveCustomToolItem();
      // The tools have no array in the document, so the common release below must not run for
      // them.
      return;
    case kDocumentMenuBlocks:
      for (int32_t i = 0; i < document->menuBlockCount; ++i) EngineFree(document->menuBlocks[i].bytes);
      break;
    case kDocumentFourthList: break;
    default: return;
  }
  ListFields f = FieldsOf(document, kind);
  EngineFree(*f.array);
  *f.array = nullptr;
  *f.count = *f.capacity = 0;
}

// Makes room for n more entries without changing the count. A list kind that has no array succeeds
// with nothing done.
ResultCode ReserveDocumentList(SketchDocument* document, int32_t kind, int32_t n) {
  if (kind == kDocumentTools) {
    if (document->tools) return kResultOk;
    document->tools = layers::NewToolList(kToolListCapacity, document);
    return document->tools ? kResultOk : kResultOutOfMemory;
  }
  ListFields f = FieldsOf(document, kind);
  if (!f.array) return kResultOk;
  if (n < 0) return kResultInvalidArgument;
  const DocumentListRow& row = kDocumentListTable[kind];
  int64_t needed = int64_t{*f.count} + n;
  int64_t capacity = *f.capacity;
  if (*f.array && needed <= capacity) return kResultOk;
  // Grows by the step or by the shortfall, whichever is larger. Pages reserved one at a time get
  // capacities 1, 4, 7: with 1 page in 1 place, needed is 2 and the capacity becomes 1 + max(3, 1)
  // = 4.
  capacity = *f.array ? capacity + std::max<int64_t>(row.growth, needed - capacity) : std::max<int64_t>(row.first, needed);
  // The sums are 64-bit, so they cannot overflow before this test, which keeps the size in bytes
  // within an int32_t.
  if (capacity > INT32_MAX / row.entrySize) return kResultOutOfMemory;
  if (!EngineRealloc(f.array, static_cast<size_t>(capacity * row.entrySize), true)) return kResultOutOfMemory;
  *f.capacity = static_cast<int32_t>(capacity);
  return kResultOk;
}

// For menu blocks this only reserves room and returns no page; AddMenuBlock adds the entry.
ResultCode AddPage(SketchDocument* document, Sketch** page, int32_t kind) {
  if (page) *page = nullptr;
  if (kind == kDocumentMenuBlocks) return ReserveDocumentList(document, kDocumentMenuBlocks, 1);
  if (kind != kDocumentPages) return kResultOk;
  ResultCode r = ReserveDocumentList(document, kDocumentPages, 1);
  if (r != kResultOk) return r;
  Sketch* p = NewSketch(0, document);
  if (!p) return kResultOutOfMemory;
  // The id is chosen before the page joins the list, so it is compared with the other pages only.
  p->pageId = NewPageId(document);
  AppendPage(document, p);
  if (page) *page = p;
  return kResultOk;
}

ResultCode AttachDocumentItem(SketchDocument* document, void* item, int32_t kind) {
  if (kind == kDocumentTools) {
    return layers::AppendTool(&document->tools, static_cast<Sketch*>(item), 0, 0) ? kResultOk : kResultOutOfMemory;
  }
  if (kind != kDocumentPages) return kResultOk;
  ResultCode r = ReserveDocumentList(document, kDocumentPages, 1);
  if (r != kResultOk) return r;
  auto* page = static_cast<Sketch*>(item);
  // A page keeps its own id when it can; only 0 or an id another page holds is replaced.
  if (page->pageId == 0 || IdTaken(document, page->pageId, page)) page->pageId = NewPageId(document);
  AppendPage(document, page);
  return kResultOk;
}

ResultCode AddMenuBlock(SketchDocument* document, const void* bytes, int32_t length) {
  if (length < 0 || (length > 0 && !bytes)) return kResultInvalidArgument;
  ResultCode r = ReserveDocumentList(document, kDocumentMenuBlocks, 1);
  if (r != kResultOk) return r;
  // An empty block still gets one byte, so a null result can only mean that memory is short. If it
  // is, the count is unchanged and the reserved room stays for later.
  auto* copy = static_cast<uint8_t*>(EngineAlloc(length > 0 ? static_cast<size_t>(length) : 1, 0));
  if (!copy) return kResultOutOfMemory;
  if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
  document->menuBlocks[document->menuBlockCount++] = {copy, length};
  return kResultOk;
}

ResultCode RemoveDocumentItem(SketchDocument* document, int32_t index, int32_t kind, bool freePage) {
  if (kind == kDocumentMenuBlocks) {
    if (index >= 0 && index < document->menuBlockCount) {
      // The entry stays, empty, so that nothing reads the freed bytes.
      EngineFree(document->menuBlocks[index].bytes);
      document->menuBlocks[index] = {nullptr, 0};
    }
    return kResultOk;
  }
  if (kind != kDocumentPages || index < 0 || index >= document->pageCount) return kResultOk;
  Sketch* page = document->pages[index];
  // The front page is deactivated while it is still whole and listed, before it can be freed.
  if (page == g_currentSketch.frontPage) {
    SetCurrentPage(nullptr);
    ActivateCurrentPage();
  }
  // Removing an empty page whose undo position equals the saved one leaves the document unchanged.
  // The test reads the page, so it must come before the page is disposed of.
  if (page->firstObject || PageLastDone(page) != PageUndoAtSave(page)) SetDocumentChanged(document, 1);
  // No other page takes over here; the current page stays null until one is set or a page is added
  // to an empty list.
  if (document->currentPage == page) document->currentPage = nullptr;
  std::memmove(&document->pages[index], &document->pages[index + 1],
               sizeof(Sketch*) * static_cast<size_t>(document->pageCount - index - 1));
  --document->pageCount;
  if (freePage) {
    page->document = nullptr;
    DisposeSketch(page);
  }
  // Tells the caller that a page was taken out; an index out of range gives kResultOk.
  return 1;
}

Sketch* GetDocumentPage(const SketchDocument* document, int32_t index) {
  if (!document || index < 0 || index >= document->pageCount) return nullptr;
  return document->pages[index];
}

bool PageIdInUse(const Sketch* page, const SketchDocument* document) {
  return document && IdTaken(document, page->pageId, page);
}

uint16_t NewPageId(const SketchDocument* document) {
  for (int attempt = 0; attempt < kRandomIdAttempts; ++attempt) {
    auto id = static_cast<uint16_t>(kPageIdBit | NextRandom());
    if (!document || !IdTaken(document, id, nullptr)) return id;
  }
  // The counter is wider than an id so that it can pass 0xFFFF and end the loop. A null document
  // never gets here, as its first random id is accepted. The result is 0 when all ids in the range
  // are taken.
  for (uint32_t id = kPageIdBit; id <= 0xFFFF; ++id) {
    if (!IdTaken(document, static_cast<uint16_t>(id), nullptr)) return static_cast<uint16_t>(id);
  }
  return 0;
}

Sketch* FindPageById(const SketchDocument* document, uint16_t id, int32_t* index) {
  if (index) *index = -1;
  if (!document) return nullptr;
  for (int32_t i = 0; i < document->pageCount; ++i) {
    if (document->pages[i]->pageId == id) {
      if (index) *index = i;
      return document->pages[i];
    }
  }
  return nullptr;
}

int32_t GetCurrentPageIndex(const SketchDocument* document) {
  if (!document || !document->currentPage) return -1;
  for (int32_t i = document->pageCount - 1; i >= 0; --i) {
    if (document->pages[i] == document->currentPage) return i;
  }
  return -1;
}

void SetDocumentChanged(SketchDocument* document, int32_t value) {
  if (!document) return;
  document->changed = value;
  // Only the front document's state shows in the commands, so other documents cause no refresh.
  if (document == g_currentSketch.frontDocument) MarkCommandStateStale(kDocumentStateGroup);
}

bool DocumentIsModified(const SketchDocument* document) {
  if (!document) return false;
  if (document->changed) return true;
  for (int32_t i = 0; i < document->pageCount; ++i) {
    // Positions are compared instead of counting edits, so a page undone back to its saved
    // position counts as unmodified.
    if (PageLastDone(document->pages[i]) != PageUndoAtSave(document->pages[i])) return true;
  }
  for (int32_t i = 0; i < layers::ToolCount(document->tools); ++i) {
    if (layers::TestToolFlags(document->tools, i, kToolUnsavedFlags)) return true;
  }
  return false;
}

void ReadProgressStep(StreamHandle stream, ProgressRecord* progress) {
  if (!progress) return;
  int32_t position = 0;
  // Progress counts in units of 16 stream positions: 4096 reports 256. If the position cannot be
  // told, the progress stays as it was.
  if (StreamTell(stream, &position) == kResultOk) UpdateProgress(position / 16, progress);
}
