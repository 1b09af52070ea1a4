// Randomized model tests: random constructions (free points, segments,
// midpoints, intersections, reflections and rotations), drags, hiding and
// showing, selection, marks, transactions and deletions; after every step
// the page's invariants hold and every defined midpoint lies in the middle
// of its segment. The first test changes the page directly; the second makes
// every change through the undoable paths the commands use, now and then
// short of memory, and undoes and redoes them: each undo gives back what
// every object stored before the step, each redo what it stored after it, a
// step that records nothing changes nothing, and the records keep each
// object taken off the page exactly once.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/undo/undo.h"
#include "kinds/data/line_record.h"
#include "tests/support/page_fixture.h"
#include "tests/support/undo_inspect.h"
#include "tests/support/undo_steps.h"

namespace {

class PageModelTest : public PageFixture, public ::testing::WithParamInterface<uint32_t> {
 protected:
  std::vector<SketchObject*> Objects(bool (*keep)(const SketchObject*)) {
    std::vector<SketchObject*> out;
    for (SketchObject* o = page()->firstObject; o; o = o->orderNext) {
      if (keep(o)) out.push_back(o);
    }
    return out;
  }
  template <class V>
  typename V::value_type Pick(const V& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
  }
  double Coordinate() { return std::uniform_real_distribution<double>(-300, 300)(rng_); }
  int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  /* Deletes the object and everything that depends on it, dependents first. */
  void DeleteWithDependents(SketchObject* o) {
    SketchObject* chain = o;
    CollectDependents(&chain, true);
    ReverseScratchList(&chain);
    while (chain) {
      SketchObject* next = chain->scratchLink;
      if (IsSelected(chain)) DeselectObject(chain);
      ASSERT_TRUE(DeleteObject(chain, true, true));
      chain = next;
    }
  }

  /*
  ** Every object whose construction needs defined parents is undefined when
  ** one is not, and every defined midpoint is the middle of its segment.
  */
  void CheckGeometry() {
    for (SketchObject* o = page()->firstObject; o; o = o->orderNext) {
      const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
      if (row && (row->flags & kCcAllParentsDefined)) {
        for (uint32_t item : ListSpan(o->parents)) {
          if (!ObjectFromHandle(item)->defined) {
            EXPECT_FALSE(o->defined) << "object " << o->handle;
          }
        }
      }
      if (o->constructionCode != kCodeMidpoint || !o->defined) continue;
      const LineRecord* l = LineData(FirstParent(o));
      ASSERT_NE(l, nullptr);
      EXPECT_NEAR(PositionOf(o).x, (l->x1 + l->x2) / 2, 1e-9);
      EXPECT_NEAR(PositionOf(o).y, (l->y1 + l->y2) / 2, 1e-9);
    }
  }

  void Step();

  std::mt19937 rng_{GetParam()};
  bool undefinedSeen_ = false;
};

bool IsPoint(const SketchObject* o) { return o->kind == kKindPoint; }
bool IsFreePoint(const SketchObject* o) { return o->kind == kKindPoint && o->constructionCode == kCodeIndependent; }
bool IsSegment(const SketchObject* o) { return o->kind == kKindStraight && o->parents != 0; }
bool Any(const SketchObject*) { return true; }

// A transaction's plan: two segments from three points.
struct Triangle {
  SketchObject* p[3];
};
SketchObject* TriangleSide(int32_t i, void* data, int32_t* status) {
  auto* t = static_cast<Triangle*>(data);
  return CreateObjectByCode(kCodeSegment, nullptr, MakeList({t->p[i], t->p[(i + 1) % 3]}), 0, true, false, status);
}

void PageModelTest::Step() {
  auto points = Objects(IsPoint);
  auto segments = Objects(IsSegment);
  auto all = Objects(Any);
  int32_t status = 0;
  switch (points.size() < 3 ? 0 : Roll(12)) {
    case 0:
    case 1:
      FreePoint(Coordinate(), Coordinate(), Roll(2) == 0);
      break;
    case 2: {
      SketchObject* a = Pick(points);
      SketchObject* b = Pick(points);
      if (a != b) Construct(kCodeSegment, {a, b}, {}, Roll(2) == 0, &status);
      break;
    }
    case 3:
      if (!segments.empty()) Construct(kCodeMidpoint, {Pick(segments)}, {}, Roll(2) == 0);
      break;
    case 4:
      if (segments.size() >= 2) {
        SketchObject* a = Pick(segments);
        SketchObject* b = Pick(segments);
        if (a != b) Construct(kCodeIntersectStraights, {a, b});
      }
      break;
    case 5:
      if (!segments.empty()) Construct(kCodeReflect, {Pick(points), Pick(segments)});
      break;
    case 6: {
      SketchObject* p = Pick(points);
      SketchObject* c = Pick(points);
      if (p != c) Construct(kCodeRotateFixed, {p, c}, RotationBlock(90.0 * (1 + Roll(3))));
      break;
    }
    case 7: {
      auto free = Objects(IsFreePoint);
      if (!free.empty()) MoveFreePoint(Pick(free), Coordinate(), Coordinate());
      break;
    }
    case 8: {
      static const int32_t kStates[] = {kShown, kHiddenByUser, kHiddenBySystem};
      SketchObject* o = Pick(all);
      if (Roll(2)) {
        SetObjectHidden(o, kStates[Roll(3)], Roll(2) == 0);
      } else {
        ChangeObjectHidden(o, kStates[Roll(3)], Roll(2) == 0);
      }
      break;
    }
    case 9:
      if (Roll(3) == 0) {
        DeselectAll();
      } else {
        SketchObject* o = Pick(all);
        if (IsSelected(o)) {
          DeselectObject(o);
        } else {
          SelectObject(o);
        }
      }
      break;
    case 10:
      if (Roll(2)) {
        MarkObject(Roll(27), Pick(all), 0);
      } else {
        ClearMarks(Roll(27));
      }
      break;
    case 11:
      if (Roll(3) == 0) {
        Triangle t{{Pick(points), Pick(points), Pick(points)}};
        if (t.p[0] != t.p[1] && t.p[1] != t.p[2] && t.p[2] != t.p[0]) {
          ConstructTransaction(Roll(2) == 0, Roll(2) == 0, 3, TriangleSide, nullptr, &t, -1);
        }
      } else {
        DeleteWithDependents(Pick(all));
      }
      break;
  }
}

TEST_P(PageModelTest, InvariantsHoldAfterEveryStep) {
  for (int step = 0; step < 400; ++step) {
    Step();
    std::string broken = CheckPageInvariants(page());
    ASSERT_EQ(broken, "") << "after step " << step;
    CheckGeometry();
    if (HasFatalFailure() || HasNonfatalFailure()) return;
    undefinedSeen_ = undefinedSeen_ || Objects([](const SketchObject* o) { return !o->defined; }).size() > 0;
  }
  EXPECT_TRUE(undefinedSeen_);  // the run went through undefined objects too
  // Everything goes, dependents first, and the page is empty and whole.
  while (page()->lastObject) DeleteWithDependents(page()->lastObject);
  EXPECT_EQ(page()->hiddenCount, 0);
  for (SketchObject* ring : page()->categoryRings) EXPECT_EQ(ring, nullptr);
  ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Seeds, PageModelTest, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u));

// --- Every change through undo, undone and redone -----------------------------------

constexpr uint32_t kUndoCommandRedo = 0x1;      // UndoCommand: redo instead of undo
constexpr uint32_t kUndoCommandRepeat = 0x200;  // UndoCommand: Undo All, Redo All

using Snapshot = std::map<ObjectHandle, std::string>;

/* A clock that moves 60 ms each time it is read, so Undo All and Redo All never wait between steps. */
uint32_t HurriedTick() {
  static uint32_t tick = 1000;
  return tick += 60;
}

// A transaction's plan. A triangle makes three segments from three points,
// and with four steps the midpoint of the first one; the other two shapes
// ask a finder for the marked centre or mirror (which may make or show an
// object that the transaction adopts) and rotate or reflect a point in it.
// The creation at failAt fails, after the finder ran.
struct Plan {
  enum Shape { kTriangle, kAboutCentre, kInMirror } shape;
  SketchObject* p[3];
  SketchObject* made[4];
  int32_t failAt;
};

SketchObject* PlanCreate(int32_t i, void* data, int32_t* status) {
  auto* plan = static_cast<Plan*>(data);
  SketchObject* centre = plan->shape == Plan::kAboutCentre ? GetMarkedCenter(kCentreForRotation) : nullptr;
  SketchObject* mirror = plan->shape == Plan::kInMirror ? GetMarkedMirror() : nullptr;
  if (i == plan->failAt) return nullptr;
  SketchObject* o = nullptr;
  switch (plan->shape) {
    case Plan::kTriangle:
      o = i < 3 ? CreateObjectByCode(kCodeSegment, nullptr, MakeList({plan->p[i], plan->p[(i + 1) % 3]}), 0, true,
                                     false, status)
                : CreateObjectByCode(kCodeMidpoint, nullptr, MakeList({plan->made[0]}), 0, true, false, status);
      break;
    case Plan::kAboutCentre:
      if (centre) {
        o = CreateObjectByCode(kCodeRotateFixed, nullptr, MakeList({plan->p[0], centre}),
                               MakeValueList(RotationBlock(90)), true, false, status);
      }
      break;
    case Plan::kInMirror:
      if (mirror) o = CreateObjectByCode(kCodeReflect, nullptr, MakeList({plan->p[0], mirror}), 0, true, false, status);
      break;
  }
  plan->made[i] = o;
  return o;
}

// The changes of the page: the weight of each in the random choice, whether
// it constructs (and so may show a reused hidden object again) and its name
// in failure messages.
enum ChangeKind : int {
  kChangeNewPoint,
  kChangeSegment,
  kChangeMidpoint,
  kChangeIntersection,
  kChangeReflection,
  kChangeRotation,
  kChangeUnitPoint,
  kChangeDrag,
  kChangeHide,
  kChangeShow,
  kChangeDelete,
  kChangeTransaction,
  kChangeFinder,
  kChangeSelectionOrMarks,
  kChangeRecompute,
  kChangeKindCount
};
struct ChangeRow {
  ChangeKind kind;
  int weight;
  bool constructs;  // may reuse a hidden object and show it again
  const char* name;
};
constexpr ChangeRow kChangeRows[] = {
    {kChangeNewPoint, 4, false, "free point"},
    {kChangeSegment, 4, true, "segment"},
    {kChangeMidpoint, 2, true, "midpoint"},
    {kChangeIntersection, 3, true, "intersection"},
    {kChangeReflection, 1, true, "reflection"},
    {kChangeRotation, 1, true, "rotation"},
    {kChangeUnitPoint, 1, true, "unit point"},  // deleted, it takes its lone origin along
    {kChangeDrag, 4, false, "drag"},
    {kChangeHide, 2, false, "hide"},
    {kChangeShow, 1, false, "show"},
    {kChangeDelete, 2, false, "delete"},
    {kChangeTransaction, 2, true, "transaction"},
    {kChangeFinder, 1, false, "finder"},
    {kChangeSelectionOrMarks, 1, false, "selection or marks"},
    {kChangeRecompute, 1, false, "recompute"},
};
static_assert(std::size(kChangeRows) == kChangeKindCount);

/* A random choice among the changes by their weights. */
std::discrete_distribution<int> ChangeChoice() {
  std::vector<int> weights;
  for (const ChangeRow& row : kChangeRows) weights.push_back(row.weight);
  return std::discrete_distribution<int>(weights.begin(), weights.end());
}

// The model is the history of what the objects stored after each recorded
// step, with the position of the steps done; an undo must give back the
// state before the step, a redo the state after it, and a new step drops
// the states after the position, as the page drops its redo side.
class PageModelUndoTest : public PageModelTest {
 protected:
  void SetUp() override {
    ActivateCurrentPage();
    InstallPointGeometryStream();
    ui_.Services().GetTickCount = HurriedTick;
    history_.push_back({PageState(), {}, "nothing"});
  }
  void TearDown() override { ClearPage(); }

  // One step done: what every object stored after it, and the objects it
  // showed from "hidden by the system", which undoing it hides as the user
  // does (the undo of a Show entry).
  struct Done {
    Snapshot after;
    std::vector<ObjectHandle> shownFromSystemHidden;
    const char* action;
  };

  /* What the objects store, but for the geometry of undefined ones (see SnapshotDetail). */
  static Snapshot PageState() { return SnapshotPage(SnapshotDetail::kNoUndefinedGeometry); }

  void ChangeStep();
  void Change();
  bool ReplayOne(bool redo);
  void Undo(int count);
  void Redo(int count);
  void UndoAllAndRedoAll();
  void ExpectState(const Snapshot& expected, const char* what);
  void CheckUndoRecords();
  void CheckAll(int step);

  std::vector<Done> history_;          // [0] the empty page, [k] after step k
  size_t at_ = 0;                      // the steps done; the rest of history_ is the redo side
  std::set<ObjectHandle> readAsUser_;  // objects whose states 1 and 4 compare alike (see Done)
  bool starved_ = false;               // the step runs short of memory
  int undos_ = 0, redos_ = 0, dropped_ = 0, unrecorded_ = 0;
  const char* action_ = "";  // the last change tried, for the failure messages
  bool constructs_ = false;  // the last change tried constructs
  std::discrete_distribution<int> chooseChange_ = ChangeChoice();
};

/* One change of the page, made the way a command makes it, with its undo step. */
void PageModelUndoTest::ChangeStep() {
  auto points = Objects(IsPoint);
  auto segments = Objects(IsSegment);
  auto all = Objects(Any);
  auto shown = Objects([](const SketchObject* o) { return o->hidden == kShown; });
  auto hidden = Objects([](const SketchObject* o) { return o->hidden != kShown; });
  auto free = Objects(IsFreePoint);
  ChangeKind kind = points.size() < 3 ? kChangeNewPoint : static_cast<ChangeKind>(chooseChange_(rng_));
  action_ = kChangeRows[kind].name;
  constructs_ = kChangeRows[kind].constructs;
  switch (kind) {
    case kChangeNewPoint:
      FreePoint(Coordinate(), Coordinate(), true);
      break;
    case kChangeSegment: {
      SketchObject* a = Pick(points);
      SketchObject* b = Pick(points);
      if (a != b) Construct(kCodeSegment, {a, b}, {}, true);
      break;
    }
    case kChangeMidpoint:
      if (!segments.empty()) Construct(kCodeMidpoint, {Pick(segments)}, {}, true);
      break;
    case kChangeIntersection:
      if (segments.size() >= 2) {
        SketchObject* a = Pick(segments);
        SketchObject* b = Pick(segments);
        if (a != b) Construct(kCodeIntersectStraights, {a, b}, {}, true);
      }
      break;
    case kChangeReflection:
      if (!segments.empty()) Construct(kCodeReflect, {Pick(points), Pick(segments)}, {}, true);
      break;
    case kChangeRotation: {
      SketchObject* p = Pick(points);
      SketchObject* c = Pick(points);
      if (p != c) Construct(kCodeRotateFixed, {p, c}, RotationBlock(90.0 * (1 + Roll(3))), true);
      break;
    }
    case kChangeUnitPoint:
      Construct(Roll(2) ? kCodeUnitPointX : kCodeUnitPointY, {Pick(points)}, {}, true);
      break;
    case kChangeDrag: {
      if (free.empty()) break;
      std::vector<SketchObject*> moved = {Pick(free)};
      SketchObject* other = Pick(free);
      if (Roll(3) == 0 && other != moved[0]) moved.push_back(other);
      DragWithUndo(moved, Coordinate() / 4, Coordinate() / 4);
      break;
    }
    case kChangeHide:
      if (shown.empty()) break;
      if (Roll(2)) {  // the Hide command: the selection, hidden by the undo machinery
        DeselectAll();
        for (int n = 1 + Roll(3); n > 0; --n) SelectObject(Pick(shown));
        HideSelectionWithUndo();
      } else {
        SetObjectHidden(Pick(shown), kHiddenByUser, true);
      }
      break;
    case kChangeShow:  // with a step of its own, as the finders show a hidden stand-in
      if (!hidden.empty()) SetObjectHidden(Pick(hidden), kShown, true);
      break;
    case kChangeDelete: {
      std::vector<SketchObject*> doomed = {Pick(all)};
      if (Roll(3) == 0) doomed.push_back(Pick(all));
      DeleteWithUndo(doomed);
      break;
    }
    case kChangeTransaction: {
      Plan plan{Plan::kTriangle, {Pick(points), Pick(points), Pick(points)}, {}, -1};
      int32_t count = 3 + Roll(2);
      if (Roll(3) == 0) {
        plan.shape = Roll(2) ? Plan::kAboutCentre : Plan::kInMirror;
        count = 1;
      } else if (plan.p[0] == plan.p[1] || plan.p[1] == plan.p[2] || plan.p[2] == plan.p[0]) {
        break;
      }
      if (Roll(4) == 0) plan.failAt = Roll(count);
      if (!ConstructTransaction(Roll(2) == 0, Roll(2) == 0, count, PlanCreate, nullptr, &plan, -1)) {
        EXPECT_TRUE(plan.failAt >= 0 || plan.shape == Plan::kInMirror || starved_) << "a transaction failed on its own";
      }
      break;
    }
    case kChangeFinder:  // outside a transaction the finders make or show with steps of their own
      if (Roll(2)) ClearMarks(Roll(2) ? kSlotCentre : kSlotMirror);
      if (Roll(2)) {
        GetMarkedCenter(Roll(2) ? kCentreForRotation : kCentreForDilation);
      } else {
        GetMarkedMirror();
      }
      break;
    case kChangeSelectionOrMarks:  // nothing an object stores
      if (Roll(2)) {
        SketchObject* o = Pick(all);
        if (IsSelected(o)) {
          DeselectObject(o);
        } else {
          SelectObject(o);
        }
      } else if (Roll(2)) {
        MarkObject(Roll(27), Pick(all), 0);
      } else {
        ClearMarks(Roll(27));
      }
      break;
    case kChangeRecompute:  // recomputing the whole page changes nothing stored
      RecomputeAllObjects(Roll(2) == 0);
      break;
    case kChangeKindCount:
      break;
  }
}

/* A change; a step that recorded something starts a new history after the steps done (the redo side goes). */
void PageModelUndoTest::Change() {
  UndoRecord* before = PageLastDone(page());
  std::set<ObjectHandle> systemHidden;
  for (SketchObject* o = page()->firstObject; o; o = o->orderNext) {
    if (o->hidden == kHiddenBySystem) systemHidden.insert(o->handle);
  }
  ChangeStep();
  if (PageLastDone(page()) == before) {
    ++unrecorded_;
    // A construction that failed after showing a reused object again hides
    // it again as the user does (the rule of taking back a Show).
    for (ObjectHandle h : systemHidden) {
      SketchObject* o = ObjectFromHandle(h);
      if (constructs_ && o && InOrder(o) && o->hidden == kHiddenByUser) readAsUser_.insert(h);
    }
    ExpectState(history_[at_].after, "a step that recorded nothing");
    return;
  }
  EXPECT_EQ(PageNextRedo(page()), nullptr) << "the redo side stays after a new step";
  if (at_ + 1 < history_.size()) ++dropped_;
  history_.resize(at_ + 1);
  Done done{PageState(), {}, action_};
  for (const UndoEntryView& e : UndoEntriesOf(PageLastDone(page()))) {
    if (e.type != kUndoEntryShown) continue;
    for (uint32_t h : e.payload) {
      if (systemHidden.count(h)) done.shownFromSystemHidden.push_back(h);
    }
  }
  history_.push_back(std::move(done));
  ++at_;
}

/*
** One Undo (or Redo) command. Without memory it may fail, and then changes
** nothing (a replay is all or nothing). False when nothing was replayed.
*/
bool PageModelUndoTest::ReplayOne(bool redo) {
  bool none = redo ? at_ + 1 == history_.size() : at_ == 0;
  ResultCode r = UndoCommand(redo ? kUndoCommandRedo : 0);
  if (none) {
    EXPECT_EQ(r, kResultDataMissing);
    return false;
  }
  if (r != kResultOk) {
    EXPECT_TRUE(starved_) << "a replay failed with memory to spare: " << r;
    ExpectState(history_[at_].after, "a replay that failed");
    return false;
  }
  if (redo) {
    ++at_;
    ++redos_;
    ExpectState(history_[at_].after, history_[at_].action);
  } else {
    for (ObjectHandle h : history_[at_].shownFromSystemHidden) {
      SketchObject* o = ObjectFromHandle(h);
      EXPECT_TRUE(o && o->hidden == kHiddenByUser) << "an undone Show hides as the user does";
      readAsUser_.insert(h);
    }
    --at_;
    ++undos_;
    ExpectState(history_[at_].after, history_[at_ + 1].action);
  }
  return !HasFailure();
}

void PageModelUndoTest::Undo(int count) {
  action_ = "undo";
  while (count-- > 0 && ReplayOne(false)) {
  }
}

void PageModelUndoTest::Redo(int count) {
  action_ = "redo";
  while (count-- > 0 && ReplayOne(true)) {
  }
}

/*
** Undo All back to the empty page, and sometimes Redo All to the last step;
** without memory either may stop at a step that could not be replayed.
*/
void PageModelUndoTest::UndoAllAndRedoAll() {
  action_ = "Undo All";
  ResultCode r = UndoCommand(kUndoCommandRepeat);
  size_t done = static_cast<size_t>(UndoDepth(page()));
  ASSERT_LE(done, at_);
  for (; at_ > done; --at_) {
    readAsUser_.insert(history_[at_].shownFromSystemHidden.begin(), history_[at_].shownFromSystemHidden.end());
  }
  if (!starved_) {
    EXPECT_EQ(r, history_.size() > 1 && done == 0 ? kResultOk : kResultDataMissing);
    EXPECT_EQ(done, 0u);
  }
  ExpectState(history_[at_].after, "steps undone");
  if (at_ == 0) {
    ASSERT_EQ(page()->firstObject, nullptr);
  }
  if (Roll(2)) return;
  ExpectConsistent();
  action_ = "Redo All";
  r = UndoCommand(kUndoCommandRedo | kUndoCommandRepeat);
  at_ = static_cast<size_t>(UndoDepth(page()));
  if (!starved_) {
    EXPECT_EQ(r, history_.size() > 1 ? kResultOk : kResultDataMissing);
    EXPECT_EQ(at_, history_.size() - 1);
  }
  ExpectState(history_[at_].after, "steps redone");
}

/* The page stores what the model says, object by object (states 1 and 4 alike for the objects of readAsUser_). */
void PageModelUndoTest::ExpectState(const Snapshot& expected, const char* what) {
  Snapshot now = PageState();
  if (now == expected) return;
  now = ReadSystemHiddenAsUser(std::move(now), readAsUser_);
  Snapshot want = ReadSystemHiddenAsUser(expected, readAsUser_);
  if (now == want) return;
  std::string differing;
  for (const auto& [h, bytes] : now) {
    auto it = want.find(h);
    if (it == want.end()) {
      differing += " +" + std::to_string(h);
    } else if (it->second != bytes) {
      differing += " ~" + std::to_string(h);
      if (SketchObject* o = ObjectFromHandle(h)) {
        differing += "(code " + std::to_string(o->constructionCode) + ", defined " + std::to_string(o->defined) + ")";
      }
      for (size_t k = 0; k < bytes.size() && k < it->second.size(); ++k) {
        if (bytes[k] != it->second[k]) {
          differing += " byte " + std::to_string(k) + " is " + std::to_string(static_cast<uint8_t>(bytes[k])) +
                       ", not " + std::to_string(static_cast<uint8_t>(it->second[k]));
          break;
        }
      }
    }
  }
  for (const auto& [h, bytes] : want) {
    if (!now.count(h)) differing += " -" + std::to_string(h);
  }
  ADD_FAILURE() << action_ << " to step " << at_ << " (" << what << "): objects extra (+), missing (-) or changed (~):"
                << differing;
}

/*
** The records and the objects they keep: each detached object belongs to
** exactly one record (a done deletion or an undone creation) and is off the
** page; the objects of the last done and next redo records are on or off the
** page as replaying them needs; every handle a record names is a live object;
** and no object lives outside the page and the records.
*/
void PageModelUndoTest::CheckUndoRecords() {
  std::map<ObjectHandle, int> owners;
  auto walk = [&](const UndoRecord* r, bool done) {
    ForEachUndoEntry(r, [&](uint32_t type, std::span<const uint32_t> payload) {
      switch (type) {
        case kUndoEntryCreated:
        case kUndoEntryDeleted:
        case kUndoEntryHidden:
        case kUndoEntryShown:
        case kUndoEntryMotionMoved:
        case kUndoEntrySelectionBefore:
          break;
        default:
          return;
      }
      bool owned = (type == kUndoEntryDeleted && done) || (type == kUndoEntryCreated && !done);
      for (uint32_t h : payload) {
        if (h == kNoObject) continue;
        SketchObject* o = ObjectFromHandle(h);
        if (!o || IsNotLinked(o)) {
          ADD_FAILURE() << "a record names the freed object " << h;
        } else if (owned) {
          ++owners[h];
          EXPECT_FALSE(InOrder(o)) << "object " << h << " is both on the page and kept by a record";
        } else if (type == kUndoEntryCreated && r == PageLastDone(page())) {
          EXPECT_TRUE(InOrder(o)) << "the last creation done is not on the page: " << h;
        } else if (type == kUndoEntryDeleted && r == PageNextRedo(page())) {
          EXPECT_TRUE(InOrder(o)) << "the next deletion to redo is not on the page: " << h;
        }
      }
    });
  };
  int depth = 0, redoable = 0;
  for (const UndoRecord* r = PageLastDone(page()); r; r = r->older, ++depth) walk(r, true);
  for (const UndoRecord* r = PageNextRedo(page()); r; r = r->newer, ++redoable) walk(r, false);
  EXPECT_EQ(depth, static_cast<int>(at_));
  EXPECT_EQ(redoable, static_cast<int>(history_.size() - 1 - at_));
  for (const auto& [h, n] : owners) EXPECT_EQ(n, 1) << "object " << h << " is kept by " << n << " records";
  uint32_t onPage = OrderCount();
  EXPECT_EQ(LiveObjectHandles(), noObjectLeft_.before + onPage + owners.size()) << "objects lost or kept twice";
}

void PageModelUndoTest::CheckAll(int step) {
  ASSERT_EQ(CheckPageInvariants(page()), "") << "after step " << step;
  CheckGeometry();
  CheckUndoRecords();
  undefinedSeen_ = undefinedSeen_ || Objects([](const SketchObject* o) { return !o->defined; }).size() > 0;
  ui_.ClearCalls();
}

TEST_P(PageModelUndoTest, UndoAndRedoGiveBackEveryStoredState) {
  for (int step = 0; step < 400; ++step) {
    int r = Roll(200);
    int several = Roll(3) == 0 ? 2 + Roll(4) : 1;
    // Now and then a step runs out of memory after a few allocations.
    starved_ = Roll(20) == 0;
    std::optional<ScopedAllocFaults> faults;
    if (starved_) faults.emplace(AllocFaultPlan{.succeedFirst = Roll(40)});
    if (r == 0) {
      UndoAllAndRedoAll();
    } else if (r < 21) {
      Undo(several);
      if (Roll(2)) Redo(1 + Roll(several));
    } else if (r < 41 && at_ + 1 < history_.size()) {
      Redo(several);
    } else {
      Change();
    }
    faults.reset();
    starved_ = false;
    CheckAll(step);
    if (HasFailure()) {
      ADD_FAILURE() << "stopped at step " << step;
      return;
    }
  }
  EXPECT_TRUE(undefinedSeen_);
  EXPECT_GT(undos_, 0);
  EXPECT_GT(redos_, 0);
  EXPECT_GT(dropped_, 0);  // new steps after undos dropped the redo side
  EXPECT_GT(unrecorded_, 0);
  // Everything undone gives the empty page; everything redone the last state.
  Undo(static_cast<int>(at_));
  EXPECT_EQ(page()->firstObject, nullptr);
  EXPECT_EQ(page()->hiddenCount, 0);
  Redo(static_cast<int>(history_.size() - 1));
  CheckAll(-1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PageModelUndoTest, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u));

}  // namespace
