#include "interact/tools/construction_transfer.h"

#include <cstdlib>

#include "core/base/engine_memory.h"
#include "core/base/work_array.h"
#include "core/document/page_stream.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "interact/tools/construction_mapping.h"
#include "interact/tools/stored_construction.h"
#include "kinds/transforms/transforms.h"

namespace {

// The copy that pastes are placed for: which page it came from, and that
// page's window origin then. A page's counter and origin belong to the copy
// of its generation; a page that has not pasted this copy starts afresh.
uint32_t g_copyGeneration = 1;
Sketch* g_copySource = nullptr;
int16_t g_copyOriginX = 0, g_copyOriginY = 0;

bool InCopy(const SketchObject* o, int32_t given, int32_t constructed) {
  return o->visitStamp == given || o->visitStamp == constructed;
}

/*
** Selects the ancestors a copy takes along: for a cut every ancestor, for
** a copy those that are not defined (the walk passes through the others).
*/
bool ExtendByAncestors(bool cut) {
  int32_t seen = NextVisitStamp();
  WorkArray<SketchObject*, 32> stack;
  for (SketchObject* o = CurrentPage()->selectionHead; o; o = o->selectionLink) {
    o->visitStamp = seen;
    if (!stack.Push(o)) return false;
  }
  while (!stack.Empty()) {
    SketchObject* o = stack.Back();
    stack.Pop();
    uint32_t n = ListCount(o->parents);
    for (uint32_t k = 0; k < n; ++k) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
      if (!p || !StampVisit(p, seen)) continue;
      if (!IsSelected(p) && (cut || !p->defined)) SelectObject(p);
      if (!stack.Push(p)) return false;
    }
  }
  return true;
}

/*
** Classifies what the copy holds, with a queue: the selected objects start
** as givens; an object taken makes its new children candidates and its
** given children constructed; a given built from parents that is not a
** point or picture is constructed, and a point, picture or free object too
** once a parent is in the copy; a constructed object makes its candidate
** parents constructed and the others givens.
*/
bool ClassifyCopy(int32_t candidate, int32_t given, int32_t constructed) {
  WorkArray<SketchObject*, 64> queue;
  auto stamp = [&](SketchObject* o, int32_t s) {
    o->visitStamp = s;
    return queue.Push(o);
  };
  for (SketchObject* o = CurrentPage()->selectionHead; o; o = o->selectionLink) {
    if (!stamp(o, given)) return false;
  }
  for (size_t head = 0; head < queue.Size(); ++head) {
    SketchObject* o = queue[head];
    uint32_t n = ListCount(o->children);
    for (uint32_t k = 0; k < n; ++k) {
      SketchObject* c = ObjectAt(o->children, static_cast<uint16_t>(k));
      if (!c) continue;
      if (c->visitStamp == given) {
        if (!stamp(c, constructed)) return false;
      } else if (c->visitStamp != candidate && c->visitStamp != constructed) {
        if (!stamp(c, candidate)) return false;
      }
    }
    uint32_t parents = ListCount(o->parents);
    if (o->visitStamp == given && parents > 0) {
      bool pointLike = o->kind == kKindPoint || o->kind == kKindPicture;
      bool parentIn = false;
      for (uint32_t k = 0; k < parents && !parentIn; ++k) {
        SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
        parentIn = p && InCopy(p, given, constructed);
      }
      if (!pointLike || parentIn) o->visitStamp = constructed;
    }
    if (o->visitStamp != constructed) continue;
    for (uint32_t k = 0; k < parents; ++k) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(k));
      if (!p || InCopy(p, given, constructed)) continue;
      if (!stamp(p, p->visitStamp == candidate ? constructed : given)) return false;
    }
  }
  return true;
}

/* The givens not selected, the selected givens, then the constructed objects, each in construction order. */
bool BuildCopyRoles(int32_t given, int32_t constructed, WorkArray<RoleEntry, 64>* roles, int32_t* givens) {
  Sketch* page = CurrentPage();
  auto add = [&](SketchObject* o, int32_t role) {
    return roles->Push({o, o->type, role, IsSelected(o) ? o->hidden : kHiddenByUser});
  };
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      if (o->visitStamp == given && IsSelected(o) == (pass == 1) && !add(o, kRoleGiven)) return false;
    }
  }
  *givens = static_cast<int32_t>(roles->Size());
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->visitStamp == constructed && !add(o, kRoleConstructed)) return false;
  }
  return true;
}

/* The page's counter and origin for the current copy. */
void SyncPasteState(Sketch* page) {
  if (page->pasteGeneration == g_copyGeneration) return;
  page->pasteGeneration = g_copyGeneration;
  bool source = page == g_copySource;
  page->pasteCounter = source ? -1 : 0;
  page->pasteOriginX = source ? g_copyOriginX : page->window.left;
  page->pasteOriginY = source ? g_copyOriginY : page->window.top;
}

/*
** The offset of the next paste: a scroll of 100 pixels or more either way
** since the copy or the last paste starts the counter again at 0. Below 0
** the copy lands 20 pixels further right and down each time; from 0 it is
** centred in the visible rectangle, 20 pixels further each time.
*/
PointD PasteOffset(Sketch* page, const Rect16& extent) {
  SyncPasteState(page);
  const Rect16& w = page->window;
  if (std::abs(w.left - page->pasteOriginX) >= kPasteScrollReach ||
      std::abs(w.top - page->pasteOriginY) >= kPasteScrollReach) {
    page->pasteCounter = 0;
  }
  int32_t n = page->pasteCounter;
  if (n < 0) return {-static_cast<double>(kPasteStep) * n, -static_cast<double>(kPasteStep) * n};
  int32_t x = (w.left + w.right - extent.left - extent.right) / 2 + kPasteStep * n;
  int32_t y = (w.top + w.bottom - extent.top - extent.bottom) / 2 + kPasteStep * n;
  return {static_cast<double>(x), static_cast<double>(y)};
}

void MoveBy(SketchObject* o, const PointD& offset) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  TransformParams translation{};
  translation.dx = offset.x;
  translation.dy = offset.y;
  if (kind && kind->mapGeometry) kind->mapGeometry(o, o, &translation, TranslateOp);
}

}  // namespace

ResultCode CopySelectionToConstruction(bool cut, Sketch** stored, Rect16* extent) {
  *stored = nullptr;
  Sketch* page = CurrentPage();
  if (!page || !page->selectionHead) return kResultDataMissing;
  if (!ExtendByAncestors(cut)) return kResultOutOfMemory;
  int32_t candidate = NextVisitStamp(), given = NextVisitStamp(), constructed = NextVisitStamp();
  WorkArray<RoleEntry, 64> roles;
  int32_t givens = 0;
  if (!ClassifyCopy(candidate, given, constructed) || !BuildCopyRoles(given, constructed, &roles, &givens)) {
    return kResultOutOfMemory;
  }
  if (ResultCode r = CopyObjectsToSketch({roles.Data(), roles.Size()}, true, givens, page->name, stored)) return r;
  SelectionExtent(extent, false, false);
  ++g_copyGeneration;
  g_copySource = page;
  g_copyOriginX = page->window.left;
  g_copyOriginY = page->window.top;
  return kResultOk;
}

ResultCode PasteConstruction(Sketch* stored, const Rect16& extent) {
  Sketch* page = CurrentPage();
  if (!page || !stored) return kResultDataMissing;
  PointD offset = PasteOffset(page, extent);
  ConstructionMapping m;
  if (!BeginMapping(&m, stored, false, true)) return kResultOutOfMemory;
  int32_t context = page->creationContext;
  page->creationContext = kCreatePasting;
  ResultCode result = kResultOk;
  for (int32_t i = 0; i < m.objectCount && !result; ++i) {
    SketchObject* made = nullptr;
    if (IsGivenEntry(&m, i)) {
      result = CreateGivenPlaceholder(&m, i, &made, true);
      if (made && !(m.map[i].flags & kMapExisting)) MoveBy(made, offset);
      continue;
    }
    result = InstantiateStoredObject(&m, stored->toolObjects[i], &made);
    const ConstructionCodeRow* row = made ? GetConstructionCodeRow(made->constructionCode) : nullptr;
    if (made && row && !(row->flags & kCcOwnParameter) && !(m.map[i].flags & kMapExisting)) MoveBy(made, offset);
  }
  page->creationContext = context;
  WorkArray<SketchObject*, 64> created;
  SketchObject* chain = nullptr;
  for (int32_t i = m.objectCount; i-- > 0;) {
    SketchObject* o = m.map[i].object;
    if (!o || (m.map[i].flags & kMapExisting)) continue;
    o->scratchLink = chain;
    chain = o;
  }
  for (SketchObject* o = chain; o; o = o->scratchLink) {
    if (!created.Push(o)) MergeError(&result, kResultOutOfMemory);
  }
  if (!created.Empty()) {
    UndoSpec spec{kUndoActionPaste, CommonTypeWord(chain, &SketchObject::scratchLink), 0, nullptr};
    if (RecordCreationStep(spec, {created.Data(), created.Size()}, {})) {
      DeselectAll();
      for (size_t i = 0; i < created.Size(); ++i) {
        SketchObject* o = created[i];
        RecomputeAndRedraw(o);
        if (o->defined && o->hidden == kShown) SelectObject(o);
      }
    } else {
      MergeError(&result, kResultOutOfMemory);
    }
  }
  page->pasteCounter += page->pasteCounter < 0 ? -1 : 1;
  page->pasteOriginX = page->window.left;
  page->pasteOriginY = page->window.top;
  EndMapping(&m, true);
  return result;
}

ResultCode CopySelection(bool cut, void** block, int32_t* size, Rect16* extent) {
  *block = nullptr;
  *size = 0;
  Sketch* stored = nullptr;
  if (ResultCode r = CopySelectionToConstruction(cut, &stored, extent)) return r;
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(0, &stream);
  if (!result) MergeError(&result, WriteSketchAsClip(stream, stored, nullptr));
  if (stream && !IsFatalError(result)) MergeError(&result, StreamClose(stream, nullptr));
  if (stream && !IsFatalError(result)) {
    *block = StreamTakeContents(stream, size);
    if (!*block) result = kResultOutOfMemory;
  } else if (stream) {
    StreamDiscard(stream);
  }
  FreeStoredConstruction(stored);
  return IsFatalError(result) ? result : kResultOk;
}

ResultCode PasteClipboardBlock(void* block, int32_t size, const Rect16& extent) {
  StreamHandle stream = 0;
  if (ResultCode r = StreamOpenOnBlock(block, size, &stream)) {
    EngineFree(block);
    return r;
  }
  Sketch* stored = nullptr;
  int32_t platform = 0;
  ResultCode result =
      ReadSketchStream(stream, &stored, nullptr, false, NativeLayout(kStreamClip), nullptr, &platform);
  StreamDiscard(stream);
  if (IsFatalError(result)) return result;
  if (!stored->toolObjects || stored->toolObjectCount <= 0) {
    FreeStoredConstruction(stored);
    return kResultDamaged;
  }
  result = PasteConstruction(stored, extent);
  FreeStoredConstruction(stored);
  return result;
}
