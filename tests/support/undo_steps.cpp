/*
 * Gives undo tests ready-made steps on the current page and a way to compare the page before and
 * after them. A step gathers its objects, lays them down in an undo record and returns the result
 * code, with the selection cleared first for deletions and hides. RandomStepWithUndo picks among
 * these steps and plain constructions, and tells from the page's last done record whether one was
 * recorded. SnapshotPage turns each object into a byte string keyed by handle, so two page states
 * compare with ==. ClearPage drops the undo records first and then empties the page.
 */
#include "tests/support/undo_steps.h"

#include <cstring>
#include <span>

#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/undo/undo.h"
#include "kinds/geometry/points.h"
#include "tests/support/test_constructions.h"
#include "tests/support/test_page.h"

namespace {

// The point's whole kind data goes through as one field, so its size in the stream is that of
// PointKindData.
ResultCode StreamPointGeometry(TransferContext* context) {
  return TransferField(context, nullptr, kKindDataOffset, sizeof(PointKindData), sizeof(PointKindData), nullptr);
}

// Collects the matches in page order and draws one with equal chance. Without a match it returns
// null and takes no number from the generator.
template <class Pred>
SketchObject* Pick(std::mt19937& random, Pred pred) {
  std::vector<SketchObject*> candidates;
  for (SketchObject* o : OrderOf(CurrentPage())) {
    if (pred(o)) candidates.push_back(o);
  }
  if (candidates.empty()) return nullptr;
  return candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random)];
}

// Where the hidden state stands in an object's snapshot (the third of its header fields).
constexpr size_t kSnapshotHiddenAt = 2 * sizeof(int32_t);

// The closing '|' is written for an empty list too, so the same word in parents and in values
// gives different strings: "1||" against "|1|", with 1 standing for its four bytes.
void AppendList(std::string* s, HandleList list) {
  std::span<const uint32_t> items = ListSpan(list);
  if (!items.empty()) s->append(reinterpret_cast<const char*>(items.data()), items.size_bytes());
  s->push_back('|');
}

}  // namespace

void InstallPointGeometryStream() { MutableObjectKind(kKindPoint)->streamGeometry = StreamPointGeometry; }

ResultCode DeleteWithUndo(std::vector<SketchObject*> objects) {
  DeselectAll();
  SketchObject *head = nullptr, *tail = nullptr;
  ResultCode r = kResultOk;
  for (SketchObject* o : objects) {
    // An object that already went with an earlier one of the list is out of the page order and is
    // passed over. After the first failure nothing more is collected, and what was collected goes
    // back below.
    if (r == kResultOk && InOrder(o)) r = CollectDeletion(o, &head, &tail);
  }
  UndoSpec spec{kUndoActionDelete, kUndoTypeFromSelection, 0, nullptr};
  // The objects are already off the page here, so the change is recorded with false; hiding passes
  // true because there the change is still to be made.
  if (r == kResultOk) r = RecordListChange(&spec, head, false);
  if (r != kResultOk) {
    // Put the collected objects back, parents first.
    std::vector<SketchObject*> chain = ChainOf(head);
    for (size_t i = chain.size(); i-- > 0;) ReinsertObject(chain[i]);
  }
  return r;
}

ResultCode HideSelectionWithUndo() {
  // The chain is built from the selection, so it has to be taken before DeselectAll empties it.
  SketchObject* chain = ChainSelection();
  DeselectAll();
  UndoSpec spec{kUndoActionHide, kUndoTypeFromSelection, 0, nullptr};
  return RecordListChange(&spec, chain, true);
}

ResultCode DragWithUndo(std::vector<SketchObject*> points, double dx, double dy) {
  uint32_t n = static_cast<uint32_t>(points.size());
  UndoSpec spec{kUndoActionAnimate, kUndoNoType, 0, "拖动"};
  uint32_t* cursor;
  // Two entries share the record: the handles, then the geometry in the same order, so the nth
  // image belongs to the nth handle. For 3 points the first payload is 12 bytes, the second 3
  // times the size of PointKindData.
  UndoRecord* record = NewUndoRecord(&spec, 2, n * (4 + sizeof(PointKindData)), &cursor);
  if (!record) return kResultOutOfMemory;
  AppendUndoWord(&cursor, kUndoEntryMotionMoved, 4 * n);
  for (SketchObject* p : points) *cursor++ = p->handle;
  AppendUndoWord(&cursor, kUndoEntryGeometryImage, n * static_cast<uint32_t>(sizeof(PointKindData)));
  // The images are copied before any point moves, so the record holds the positions to return to.
  // The cursor counts 32-bit words, hence the division by 4.
  for (SketchObject* p : points) {
    std::memcpy(cursor, PointData(p), sizeof(PointKindData));
    cursor += sizeof(PointKindData) / 4;
  }
  FinishUndoRecord(record, cursor);
  ResultCode r = PushUndoRecord(record, false);
  for (SketchObject* p : points) {
    PointD at = PositionOf(p);
    MoveFreePoint(p, at.x + dx, at.y + dy);
  }
  return r;
}

bool RandomStepWithUndo(std::mt19937& random) {
  UndoRecord* before = PageLastDone(CurrentPage());
  auto isPoint = [](SketchObject* o) { return o->kind == kKindPoint; };
  auto isSegment = [](SketchObject* o) { return o->kind == kKindStraight; };
  // Ten equally likely numbers set the weights: points, segments and deletions have two each;
  // midpoints, hiding, showing and dragging one each. When no object suits the action nothing
  // happens and the result is false.
  int action = std::uniform_int_distribution<int>(0, 9)(random);
  std::uniform_real_distribution<double> coordinate(-200, 200);
  switch (action) {
    case 0:
    case 1:
      FreePoint(coordinate(random), coordinate(random), true);
      break;
    case 2:
    case 3: {
      SketchObject* a = Pick(random, isPoint);
      SketchObject* b = Pick(random, [&](SketchObject* o) { return isPoint(o) && o != a; });
      if (a && b) Construct(kCodeSegment, {a, b}, {}, true);
      break;
    }
    case 4: {
      if (SketchObject* s = Pick(random, isSegment)) Construct(kCodeMidpoint, {s}, {}, true);
      break;
    }
    case 5: {
      if (SketchObject* o = Pick(random, [](SketchObject* x) { return x->hidden == kShown; })) {
        DeselectAll();
        SelectObject(o);
        HideSelectionWithUndo();
      }
      break;
    }
    case 6:
      if (SketchObject* o = Pick(random, [](SketchObject* x) { return x->hidden != kShown; })) {
        SetObjectHidden(o, kShown, true);
      }
      break;
    case 7:
    case 8:
      if (SketchObject* o = Pick(random, [](SketchObject*) { return true; })) DeleteWithUndo({o});
      break;
    default: {
      // DragWithUndo moves free points, so constructed ones are left out. Dividing by 4 keeps each
      // shift within 50 units either way.
      SketchObject* p = Pick(random, [&](SketchObject* o) { return isPoint(o) && o->constructionCode == 0; });
      if (p) DragWithUndo({p}, coordinate(random) / 4, coordinate(random) / 4);
      break;
    }
  }
  return PageLastDone(CurrentPage()) != before;
}

std::map<ObjectHandle, std::string> SnapshotPage(SnapshotDetail detail) {
  std::map<ObjectHandle, std::string> snapshot;
  for (SketchObject* o : OrderOf(CurrentPage())) {
    const int32_t fields[] = {o->constructionCode, o->trace, o->hidden, o->kind, o->lineStyle, o->type, o->colour,
                              o->defined, o->label.origin};
    static_assert(kSnapshotHiddenAt == 2 * sizeof fields[0]);
    const ObjectKind* kind = GetObjectKind(o->kind);
    bool geometry = o->defined || detail == SnapshotDetail::kEverything;
    // A record no longer than the common part adds no kind bytes; without that test the
    // subtraction would wrap to a huge size.
    size_t kindBytes = geometry && kind && kind->recordSize > static_cast<int32_t>(kKindDataOffset)
                           ? static_cast<size_t>(kind->recordSize) - kKindDataOffset
                           : 0;
    std::string s;
    s.reserve(sizeof fields + 4 * (ListCount(o->parents) + ListCount(o->values)) + 2 + kindBytes);
    s.append(reinterpret_cast<const char*>(fields), sizeof fields);
    AppendList(&s, o->parents);
    AppendList(&s, o->values);
    s.append(reinterpret_cast<const char*>(o) + kKindDataOffset, kindBytes);
    snapshot.emplace(o->handle, std::move(s));
  }
  return snapshot;
}

std::map<ObjectHandle, std::string> ReadSystemHiddenAsUser(std::map<ObjectHandle, std::string> snapshot,
                                                          const std::set<ObjectHandle>& objects) {
  for (ObjectHandle h : objects) {
    auto it = snapshot.find(h);
    if (it == snapshot.end() || it->second.size() < kSnapshotHiddenAt + sizeof(int32_t)) continue;
    int32_t hidden;
    // Copied out and back with memcpy, as the bytes in a string need not be aligned for an
    // int32_t.
    std::memcpy(&hidden, it->second.data() + kSnapshotHiddenAt, sizeof hidden);
    if (hidden != kHiddenBySystem) continue;
    hidden = kHiddenByUser;
    std::memcpy(it->second.data() + kSnapshotHiddenAt, &hidden, sizeof hidden);
  }
  return snapshot;
}

void ClearPage() {
  Sketch* page = CurrentPage();
  FreeAllUndo(page);
  DeselectAll();
  // Each round relies on CollectDeletion taking the last object out of the page order; otherwise
  // the loop would not end.
  while (SketchObject* o = page->lastObject) {
    SketchObject *head = nullptr, *tail = nullptr;
    CollectDeletion(o, &head, &tail);
    for (SketchObject* d = head; d;) {
      // The link is read first because releasing the entry, as for a dropped deletion record, may
      // free the object that holds it.
      SketchObject* next = d->scratchLink;
      uint32_t handle = d->handle;
      ReleaseUndoEntry(kUndoEntryDeleted, &handle, sizeof handle, false);
      d = next;
    }
  }
}
