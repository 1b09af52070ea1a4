#include "core/model/sketch.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_delete.h"
#include "core/model/sketch_tick.h"
#include "core/model/undo_records.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"

CurrentSketch g_currentSketch = {};
Sketch*& g_currentPage = g_currentSketch.page;

namespace {

constexpr Rect16 kNewPageInvalidRect = {-32640, -32640, 32639, 32639};

}  // namespace

Sketch* NewSketch(uint32_t poolWords, SketchDocument* document) {
  auto* page = static_cast<Sketch*>(EngineAlloc(sizeof(Sketch), kAllocZeroFill));
  if (!page) return nullptr;
  if (!NewListPool(&page->listPool, poolWords ? poolWords : kDefaultPoolWords)) {
    EngineFree(page);
    return nullptr;
  }
  page->prefs = g_prefs.document;
  page->document = document;
  ClearMarkSlots(&page->marks);
  layers::InitLabelSequences(page);
  page->invalidRect = kNewPageInvalidRect;
  EmptyRect(&page->extent);
  EmptyRect(&page->traceArea);
  page->creationContext = kCreateInteractive;
  layers::InitTransformDialogRecord(&page->transformDialog);
  InitSketchMotionRecord(page);
  InitPrintSettings(&page->printSettings);
  return page;
}

/*
** The teardown order: the page is made current so its lists are reachable,
** its tick and motion stop, its undo records go first (they may hold
** detached objects), then the objects from the last to the first, then the
** pool. Objects are freed without the bookkeeping of a single deletion
** (selection, marks, parent links, lists): all of it goes with the page.
*/
void DisposeSketch(Sketch* page) {
  if (!page) return;
  Sketch* previous = nullptr;
  SetCurrentPage(page, &previous);
  bool wasFront = g_currentSketch.frontPage == page;
  // What runs on the front page (a construction with its previews, text
  // editing, motion) ends before the page's objects go.
  if (wasFront) layers::StopModes(0);
  layers::ForgetPage(page);
  StopSketchTick(page);
  FreeAllUndo(page);
  for (SketchObject* o = page->lastObject; o;) {
    SketchObject* before = o->orderPrev;
    DeleteObjectInTeardown(o);
    o = before;
  }
  page->firstObject = page->lastObject = nullptr;
  FreeRecordPool(&page->recordPool);
  FreeCurrentListPool();
  page->listPool = nullptr;
  EngineFree(page->name);
  EngineFree(page->toolObjects);
  EngineFree(page->givensMap);
  EngineFree(page->toolComment);
  EngineFree(page->shownObjects);
  EngineFree(page->motion.movingArray);
  EngineFree(page->motion.keptParents);
  SetCurrentPage(nullptr);
  if (wasFront) ActivateCurrentPage();
  if (previous != page) SetCurrentPage(previous);
  EngineFree(page);
}

ResultCode SetSketchName(Sketch* page, const char* name, int32_t maxCharacters) {
  EngineFree(page->name);
  page->name = nullptr;
  ResultCode result = kResultOk;
  if (name) {
    std::string_view text(name);
    size_t bytes = Utf8PrefixBytes(text, static_cast<size_t>(maxCharacters > 0 ? maxCharacters : 0));
    auto* copy = static_cast<char*>(EngineAlloc(bytes + 1, 0));
    if (copy) {
      std::memcpy(copy, name, bytes);
      copy[bytes] = '\0';
      page->name = copy;
    } else {
      result = kResultOutOfMemory;
    }
  }
  layers::UpdateScriptViewTitle(page, nullptr);
  return result;
}

Sketch* SetCurrentPage(Sketch* page, Sketch** previousOut) {
  Sketch* previous = g_currentSketch.page;
  if (previousOut) *previousOut = previous;
  if (page == previous) return previous;
  // The current pool may have moved while the page was current.
  if (previous) previous->listPool = CurrentListPool();
  SetCurrentListPool(page ? page->listPool : nullptr);
  g_currentSketch.page = page;
  g_currentSketch.document = page ? page->document : nullptr;
  g_currentSketch.currentIsFront = page && page == g_currentSketch.frontPage;
  if (page) SetCurrentPageUnits({page->prefs.distanceUnit, page->prefs.angleUnit});
  return previous;
}

void ActivateCurrentPage() {
  Sketch* page = g_currentSketch.page;
  if (!page) {
    // Nothing to hand motion to and no page whose tick could be reset.
    g_currentSketch.frontPage = nullptr;
    g_currentSketch.frontDocument = nullptr;
    g_currentSketch.currentIsFront = 0;
    return;
  }
  layers::SyncMotionModes(g_currentSketch.frontPage, page);
  layers::StopModes(kModeMotion | kModePaused);
  g_currentSketch.frontPage = page;
  g_currentSketch.frontDocument = g_currentSketch.document;
  page->motion.frameDeadline = 0;
  g_currentSketch.currentIsFront = 1;
  for (int32_t group = 1; group <= 15; ++group) MarkCommandStateStale(group);
  layers::RestartLocusCheckTask(0, 0);
}
