#include "interact/motion/drag_plan.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/base/prefetch.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/handle_guess.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"

namespace {

// Move types of the pending queue.
enum MoveType : uint8_t {
  kTypeNone = 0,       // nothing more to do
  kTypeAsGiven = 1,    // must move as given
  kTypeCarried = 2,    // carried by another object
  kTypeDependent = 3,  // a dependent of a moving object
  kTypeWithParents = 4,  // must move together with its parents
  kTypeDragged = 5,    // dragged directly (the initial type)
};

// Bits of the state word.
enum WorkState : uint16_t {
  kDependentsQueued = 0x1,
  kListed = 0x2,
  kOwnGroupQueued = 0x4,  // its rule-1 parents were queued in a group of their own
  kOnStack = 0x8,         // being ordered for the moved list
};

constexpr int32_t kGroupsPerChunk = 50;
constexpr int32_t kNoPlanIndex = -1;

// One object touched while planning, found by its handle in the planner's WorkIndex.
struct DragWork {
  SketchObject* object;
  DragWork* finishedNext;  // the finished list, in the order objects were first processed
  DragWork* pendingNext;   // the pending queue
  SketchObject* carrier;   // the object that carries this one (move type 2)
  uint16_t group;          // transformation group; 0 none
  uint8_t pendingType;     // MoveType; 0 while not queued
  bool finished;
  uint16_t flags;          // DragFlag bits
  uint16_t state;          // WorkState bits
  uint16_t imageGroup;     // an image: the transformation group of its pre-images; 0 none
  int32_t planIndex;       // the entry of the plan being built; kNoPlanIndex
  HandleList parents;      // the object's parents list, as it was when the record was made
};
static_assert(sizeof(DragWork) % 8 == 0, "work records follow one another in an arena's block");

// The five rule states of an object's parents and the conflict mark: state
// 1 only still parents of that rule, 3 only moving ones, 2 both.
struct RuleSummary {
  int32_t c[5];
  bool conflict;
};

// The largest block a plan's arena keeps for the next plan (about 350 000
// work records); a larger one goes back to the C heap.
constexpr size_t kPlanKeptAtMost = size_t{16} << 20;
// An arena's first block when it has nothing kept.
constexpr size_t kPlanFirstBlock = size_t{16} << 10;

// The blocks the arenas of the work records and of the index pages keep
// between plans (see PlanArena).
KeptBlock g_keptWorkBlock;
KeptBlock g_keptIndexBlock;

/*
** Memory a plan takes a little at a time and gives back whole: blocks
** of doubling size carved in order, never moved (an address handed out
** holds for the plan), each allocation zeroed as it is handed out. When the plan ends the
** largest block goes to the arena's kept block and the next plan starts in
** it, its next block twice that size: a plan of a large page no longer
** gives its blocks back to the system and faults them in afresh (the C
** heap trims its top when the planner's blocks are freed), and repeated
** plans settle in one block. Every block is a request of the fault plan.
*/
class PlanArena {
 public:
  explicit PlanArena(KeptBlock* kept) : kept_(kept) {}
  ~PlanArena() { Release(); }
  PlanArena(const PlanArena&) = delete;
  PlanArena& operator=(const PlanArena&) = delete;

  /* Zeroed room for bytes (a multiple of 8), or null when memory is short. */
  void* Take(size_t bytes) {
    if (count_ == 0 || blocks_[count_ - 1].room - used_ < bytes) {
      if (!Grow(bytes)) return nullptr;
    }
    void* p = blocks_[count_ - 1].base + used_;
    used_ += bytes;
    std::memset(p, 0, bytes);
    return p;
  }

  /* Every block given back, the largest to the kept block. */
  void Release() {
    int32_t largest = 0;
    for (int32_t i = 1; i < count_; ++i) {
      if (blocks_[i].room > blocks_[largest].room) largest = i;
    }
    for (int32_t i = 0; i < count_; ++i) {
      EngineFreeKept(kept_, blocks_[i].base, blocks_[i].room, i == largest ? kPlanKeptAtMost : 0);
    }
    count_ = 0;
    used_ = 0;
  }

 private:
  static constexpr int32_t kMaxBlocks = 40;

  bool Grow(size_t bytes) {
    if (count_ == kMaxBlocks) return false;
    size_t size = count_ == 0 ? std::max(kPlanFirstBlock, kept_->room) : 2 * blocks_[count_ - 1].room;
    size = std::max(size, bytes);
    size_t room = 0;
    void* p = EngineAllocKept(kept_, size, &room, 0);
    if (!p) return false;
    blocks_[count_++] = {static_cast<char*>(p), room};
    used_ = 0;
    return true;
  }

  struct Block {
    char* base;
    size_t room;
  };
  KeptBlock* kept_;
  Block blocks_[kMaxBlocks] = {};
  int32_t count_ = 0;
  size_t used_ = 0;  // bytes handed out of the last block
};

/*
** The work records of the plan being made, by object handle: a table of
** pages of kWorkPage record pointers, a page made (zeroed) when the first
** record of its handles is added. Looking a relative up by the handle its
** list holds reads neither the relative (a still parent, a child without a
** record is never touched) nor a scattered table: handles given out one after
** another are looked up one after another. The cost is the pages the plan
** touches, and one pointer per kWorkPage handles of the page. The pages
** come from an arena of their own.
*/
class WorkIndex {
 public:
  static constexpr uint32_t kWorkShift = 9;
  static constexpr uint32_t kWorkPage = 1u << kWorkShift;

  WorkIndex() = default;
  WorkIndex(const WorkIndex&) = delete;
  WorkIndex& operator=(const WorkIndex&) = delete;
  ~WorkIndex() { EngineFree(pages_); }

  DragWork* Find(uint32_t handle) const {
    uint32_t page = handle >> kWorkShift;
    if (page >= pageCount_ || !pages_[page]) return nullptr;
    return pages_[page][handle & (kWorkPage - 1)];
  }

  /* Sets the record of a handle (not 0). False when memory ran out. */
  bool Add(uint32_t handle, DragWork* work) {
    if (handle == 0 || handle == kSentinelHandle) return false;
    uint32_t page = handle >> kWorkShift;
    if (page >= pageCount_) {
      uint32_t count = std::max(page + 1, (ObjectHandleLimit() >> kWorkShift) + 1);
      if (!EngineReallocT(&pages_, sizeof(DragWork**) * count, true)) return false;
      std::fill(pages_ + pageCount_, pages_ + count, nullptr);
      pageCount_ = count;
    }
    if (!pages_[page]) {
      pages_[page] = static_cast<DragWork**>(pageArena_.Take(sizeof(DragWork*) * kWorkPage));
      if (!pages_[page]) return false;
    }
    pages_[page][handle & (kWorkPage - 1)] = work;
    return true;
  }

 private:
  PlanArena pageArena_{&g_keptIndexBlock};
  DragWork*** pages_ = nullptr;
  uint32_t pageCount_ = 0;
};

// The index of the planner at work (one at a time: the planner is not re-entrant).
const WorkIndex* g_workIndex = nullptr;

DragWork* WorkOfHandle(uint32_t handle) { return g_workIndex ? g_workIndex->Find(handle) : nullptr; }
DragWork* WorkOf(const SketchObject* object) { return WorkOfHandle(object->handle); }

// How far ahead the passes over records already made fetch what they will
// read: the object's walk fields kFarAhead records ahead, then, kNearAhead
// ahead, the list those fields name (by then in cache). A page larger than
// the caches otherwise costs a trip to memory per record and pass.
constexpr int32_t kFarAhead = 16;
constexpr int32_t kNearAhead = 8;
// How many work records on, by address, the moved list's walk asks for a
// record: beyond the lookahead's kFarAhead links, which read them.
constexpr int32_t kWorkFetchAhead = 32;

/* Fetches the items of a list (an object's parents or children) that will be read soon. */
void PrefetchList(HandleList list) {
  if (list != 0) FetchLine(ListItems(list));
}

/*
** Runs along a linked chain kFarAhead links ahead of its reader, fetching
** the walk fields of the object at that distance and the list they name at
** kNearAhead; only fetches, so what it reads can never change a result.
*/
template <class Link>
class Lookahead {
 public:
  Lookahead(Link head, Link (*next)(Link)) : next_(next) {
    far_ = near_ = head;
    for (int32_t i = 0; i < kNearAhead && near_; ++i) near_ = next_(near_);
    for (int32_t i = 0; i < kFarAhead && far_; ++i) far_ = next_(far_);
  }
  /* One link on: field gives the HandleList field of a link's object that will be read. */
  template <class Field>
  void Step(Field field) {
    if (far_) {
      FetchLine(field(far_));
      far_ = next_(far_);
    }
    if (near_) {
      PrefetchList(*field(near_));
      near_ = next_(near_);
    }
  }

 private:
  Link (*next_)(Link);
  Link far_;
  Link near_;
};

/*
** The guessed fetches of the pending queue (see HandleGuess): the record
** lines the planner reads of the far object (handle, code and kind; the
** lists), and the items of the near one's lists. An object of another page
** names lists of another pool: its fetch asks for some address, which is
** harmless.
*/
void FetchGuessed(HandleGuess::Guess g) {
  if (g.far) {
    FetchLine(g.far);
    FetchLine(&g.far->parents);
  }
  if (g.near) {
    FetchLine(g_currentListPool + g.near->parents / 4);
    FetchLine(g_currentListPool + g.near->children / 4);
  }
}

/* A parent counts as moving when it has a work record that is not a self-placed object alone. */
bool IsMovingRecord(const DragWork* w) { return w && w->flags != kDragSelfPlaced; }

uint32_t ParentCount(const SketchObject* object) { return ListCount(object->parents); }
SketchObject* ParentAt(const SketchObject* object, uint32_t i) {
  SketchObject* p = ObjectAt(object->parents, static_cast<uint16_t>(i));
  return p && !IsNotLinked(p) ? p : nullptr;
}

/* The handle of the parent in slot i of a parents list, or 0 when the slot names no linked object; the parent itself is not read. */
uint32_t ParentHandleAt(HandleList parents, uint32_t i) {
  uint32_t h = ListItemAt(parents, static_cast<uint16_t>(i));
  SketchObject* p = ObjectFromHandle(h);
  return p && !IsNotLinked(p) ? h : 0;
}

/* The slot in which parent stands among the object's parents, or -1. */
int32_t SlotOf(const SketchObject* object, const SketchObject* parent) {
  return ListIndexOf(object->parents, parent->handle);
}

class Planner {
 public:
  explicit Planner(int32_t moveKind) : moveKind_(moveKind) {}
  ~Planner() { Release(); }
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;

  bool Start() {
    groups_ = NewChunkedArray(sizeof(SketchObject*), kGroupsPerChunk, kGroupsPerChunk, 0);
    groupCount_ = 1;
    g_workIndex = &index_;
    return groups_ != nullptr;
  }

  /* Enqueues the given objects (step 2 of the plan). */
  bool EnqueueGiven(SketchObject* chain) {
    for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) {
      if (!Enqueue(o, nullptr, kTypeDragged, -1)) return false;
      DragWork* w = WorkOf(o);
      if (Rule(o, 0) == kRuleSelfPlaced) {
        w->flags |= kDragSelfPlaced;
      } else if (!Enqueue(o, nullptr, kTypeAsGiven, -1)) {
        return false;
      }
    }
    return true;
  }

  /*
  ** Works through the pending queue. Every request either finds an object
  ** already queued, or queues it once more after it was processed; a graph
  ** that keeps requesting without end (a damaged parent graph) is stopped
  ** at a bound far above what any real plan needs.
  */
  bool ProcessQueue() {
    int64_t steps = 0;
    HandleGuess guess;
    while (DragWork* w = pendingHead_) {
      pendingHead_ = w->pendingNext;
      if (!pendingHead_) pendingTail_ = nullptr;
      w->pendingNext = nullptr;
      uint8_t type = w->pendingType;
      w->pendingType = kTypeNone;
      if (++steps > 64 * (int64_t{records_} + 16)) return false;
      // Only when nothing else is queued (a chain): the records of a longer
      // queue were read when they were queued, and a guess would repeat that.
      if (!pendingHead_ && guess.On()) FetchGuessed(guess.Step(w->object->handle));
      if (!Process(w, type)) return false;
    }
    return true;
  }

  /* The moved list in dependency order, and the count of entries with 2, 4, 8 or 0x40. */
  bool BuildMovedList(MovedObject** out, int32_t* lastCounted) {
    *out = nullptr;
    *lastCounted = -1;
    auto* list = static_cast<MovedObject*>(EngineAlloc((static_cast<size_t>(finishedCount_) + 1) * sizeof(MovedObject), 0));
    if (!list) return false;
    int32_t n = 0;
    WorkArray<DragWork*, 32> stack;
    Lookahead<DragWork*> ahead(finishedHead_, [](DragWork* w) { return w->finishedNext; });
    const bool fetchWork = HandleGuess().On();
    for (DragWork* start = finishedHead_; start; start = start->finishedNext) {
      // The lookahead's own walk of the links reads each record first: the
      // list mostly follows the records' order in their blocks, so the
      // records that far on are asked for by address, where the records
      // may have left the caches (as for the queue's guesses).
      if (fetchWork) FetchLine(reinterpret_cast<const char*>(start) + kWorkFetchAhead * sizeof(DragWork));
      ahead.Step([](DragWork* w) { return &w->parents; });
      if (start->state & kListed) continue;
      // Depth first through the moving parents, emitting an object once all of them are.
      if (!stack.Push(start)) return Fail(list);
      start->state |= kOnStack;
      while (!stack.Empty()) {
        DragWork* w = stack.Back();
        DragWork* next = nullptr;
        // The parents from the work record: the walk reads no object's record.
        assert(w->parents == w->object->parents);
        for (uint32_t i = 0, count = ListCount(w->parents); i < count && !next; ++i) {
          DragWork* pw = WorkOfHandle(ParentHandleAt(w->parents, i));
          if (!pw || pw->flags == kDragSelfPlaced || (pw->state & kListed)) continue;
          if (pw->state & kOnStack) return Fail(list);  // a cycle: no dependency order
          next = pw;
        }
        if (next) {
          if (!stack.Push(next)) return Fail(list);
          next->state |= kOnStack;
          continue;
        }
        stack.Pop();
        w->state = static_cast<uint16_t>((w->state & ~kOnStack) | kListed);
        list[n] = {w->object, w->flags};
        if (w->flags & (kDragCarried | kDragMovedDirectly | kDragDrivenAsUnit | kDragSelfPlaced)) *lastCounted = n;
        ++n;
      }
    }
    list[n] = {nullptr, 0};
    *out = list;
    return true;
  }

  /*
  ** The plan from the moved list: self-placed entries become 0x4C, then,
  ** walking back from the last counted entry, every entry with 2, 4 or 8 a
  ** record (independent with 8, else carried by the nearest record already
  ** made whose object is its child); then records that carry nothing and do
  ** not move themselves are dropped.
  */
  bool BuildPlan(MovedObject* list, int32_t lastCounted, DragPlanEntry** out) {
    *out = nullptr;
    int32_t candidates = 0;
    for (int32_t i = 0; i <= lastCounted; ++i) {
      if (list[i].flags & kDragSelfPlaced) {
        list[i].flags = kDragSelfPlacedEntry;
        WorkOf(list[i].object)->flags = kDragSelfPlacedEntry;
      }
      if (list[i].flags & (kDragCarried | kDragMovedDirectly | kDragDrivenAsUnit)) ++candidates;
    }
    auto* plan = static_cast<DragPlanEntry*>(EngineAlloc((static_cast<size_t>(candidates) + 1) * sizeof(DragPlanEntry),
                                                         kAllocZeroFill));
    if (!plan) return false;
    int32_t n = 0;
    for (int32_t i = lastCounted; i >= 0; --i) {
      if (i >= kNearAhead) PrefetchList(list[i - kNearAhead].object->children);
      if (i >= kFarAhead) FetchLine(&list[i - kFarAhead].object->children);
      uint16_t flags = list[i].flags;
      if (!(flags & (kDragCarried | kDragMovedDirectly | kDragDrivenAsUnit))) continue;
      SketchObject* o = list[i].object;
      DragWork* w = WorkOf(o);
      DragPlanEntry& e = plan[n];
      e.object = o;
      e.flags = flags;
      e.carrierIndex = -1;
      if (!(flags & kDragDrivenAsUnit)) {
        int32_t carrier = NearestCarrier(o);
        if (carrier != kNoPlanIndex) {
          e.carrierIndex = carrier;
          ++plan[carrier].carriedCount;
          e.otherGroup = WorkOf(plan[carrier].object)->group != w->group;
        }
      }
      w->planIndex = n++;
    }
    plan[n].object = nullptr;
    Compact(plan, n);
    *out = plan;
    return true;
  }

  /* The blocks and arrays freed; the index stays with the planner and goes with it. */
  void Release() {
    if (g_workIndex == &index_) g_workIndex = nullptr;
    pendingHead_ = pendingTail_ = nullptr;
    finishedHead_ = finishedTail_ = nullptr;
    work_.Release();
    if (groups_) FreeChunkedArray(groups_);
    groups_ = nullptr;
  }

 private:
  int32_t Rule(const SketchObject* object, int32_t slot) const { return DragRuleOf(object, slot, moveKind_); }

  /* The object's work record, made (zeroed, from the work arena) when it has none. */
  DragWork* Record(SketchObject* object) {
    if (DragWork* w = WorkOf(object)) return w;
    auto* w = static_cast<DragWork*>(work_.Take(sizeof(DragWork)));
    if (!w || !index_.Add(object->handle, w)) return nullptr;
    ++records_;
    w->object = object;
    w->planIndex = kNoPlanIndex;
    w->parents = object->parents;
    return w;
  }

  /* Enqueue (object, requesting object, type, group; -1 keeps the group). False when memory ran out. */
  bool Enqueue(SketchObject* object, SketchObject* requester, uint8_t type, int32_t group) {
    DragWork* w = Record(object);
    if (!w) return false;
    if (w->pendingType == kTypeDragged) {
      w->pendingType = type;
      if (group != -1) w->group = static_cast<uint16_t>(group);
      return true;
    }
    if (w->pendingType == type && (group == -1 || group == w->group)) return true;
    if (type == kTypeAsGiven && (w->flags & kDragDrivenAsUnit)) return true;
    if (w->pendingType != kTypeNone) {
      if (type == kTypeDependent && (w->flags & kDragCarried) && requester && WorkOf(requester) &&
          WorkOf(requester)->group == w->group) {
        if (WorkOf(requester)->flags & kDragCarried) return true;
        if (!(w->flags & kDragDrivenAsUnit)) type = kTypeCarried;
      }
      bool groupCleared = false;
      auto combined = static_cast<uint8_t>(
          CombineMoveTypes(w->pendingType, type, group == -1 || group == w->group, &groupCleared));
      if (combined < w->pendingType) return true;
      if (groupCleared) group = 0;
      type = combined;
    } else {
      if (pendingTail_) {
        pendingTail_->pendingNext = w;
      } else {
        pendingHead_ = w;
      }
      pendingTail_ = w;
    }
    w->pendingType = type;
    if (group != -1) w->group = static_cast<uint16_t>(group);
    return true;
  }

  /* The summary of the object's parents' rules (the driver point of a locus left out). */
  RuleSummary Summarise(const SketchObject* object, const DragWork* self) const {
    RuleSummary s{};
    uint8_t seen[5] = {};
    uint32_t count = ParentCount(object);
    if (object->constructionCode == kCodeLocus && count > 0) --count;
    for (uint32_t i = 0; i < count; ++i) {
      int32_t rule = Rule(object, static_cast<int32_t>(i));
      if (rule > kRuleJoinsWhenAll) continue;
      uint32_t h = ParentHandleAt(object->parents, i);
      if (h == 0) continue;
      const DragWork* pw = WorkOfHandle(h);
      bool moving = IsMovingRecord(pw);
      seen[rule] |= moving ? 2 : 1;
      if (!moving) continue;
      if (rule == kRuleCarried && pw->carrier != object) s.conflict = true;
      if ((rule == kRuleMovesWith || rule == kRuleJoinsMoving || rule == kRuleJoinsWithTwo) && pw->group != self->group) {
        s.conflict = true;
      }
    }
    static constexpr int32_t kStateOfSeen[] = {0, 1, 3, 2};  // nothing, still only, moving only, both
    for (int r = 0; r < 5; ++r) s.c[r] = kStateOfSeen[seen[r]];
    return s;
  }

  /*
  ** Enqueues the parents whose rule is in the mask, from the last slot to
  ** the first: rule-5 and rule-4 parents only under their conditions; for
  ** type 2 each parent is carried by this object.
  */
  bool EnqueueParents(SketchObject* object, uint32_t ruleMask, uint8_t type, int32_t group, bool all) {
    bool objectIsCalculation = object->kind == kKindCalculation;
    for (uint32_t i = ParentCount(object); i-- > 0;) {
      int32_t rule = Rule(object, static_cast<int32_t>(i));
      if (!(ruleMask & (1u << rule))) continue;
      SketchObject* p = ParentAt(object, i);
      if (!p) continue;
      bool hasRecord = WorkOf(p) != nullptr;
      if (rule == kRuleSelfPlaced) {
        bool constructed = p->constructionCode != kCodeIndependent;
        bool first = (hasRecord && constructed) || p->kind != kKindCalculation;
        bool second = hasRecord || (!objectIsCalculation && all);
        if (!first || !second) continue;
      } else if (rule == kRuleJoinsWhenAll && !all && !hasRecord) {
        continue;
      }
      if (type == kTypeCarried) {
        DragWork* pw = Record(p);
        if (!pw) return false;
        pw->carrier = object;
      }
      if (!Enqueue(p, object, type, group)) return false;
    }
    return true;
  }

  static constexpr uint32_t Rules(std::initializer_list<int> rules) {
    uint32_t mask = 0;
    for (int r : rules) mask |= 1u << r;
    return mask;
  }

  /* The moving parents of a type-4 object: the mask grows with the summary; maybe flag 0x20. */
  bool EnqueueMovingParents(DragWork* w, const RuleSummary& s) {
    uint32_t mask = Rules({kRuleMovesWith, kRuleSelfPlaced});
    if (s.c[2] >= 2) mask |= Rules({kRuleCarried, kRuleJoinsMoving, kRuleJoinsWithTwo});
    if ((s.c[1] >= 2 && s.conflict) || s.c[3] >= 2) mask |= Rules({kRuleCarried, kRuleJoinsWithTwo});
    if (s.c[4] >= 2) mask |= Rules({kRuleCarried, kRuleJoinsWithTwo, kRuleJoinsWhenAll});
    bool all = s.c[2] != 1 && s.c[4] != 1 && s.c[4] != 2 && s.c[3] != 1;
    if (all && (s.c[4] == 0 || s.c[4] == 3)) w->flags |= kDragRigidParents;
    return EnqueueParents(w->object, mask, kTypeAsGiven, -1, all);
  }

  /*
  ** The transformation group of an image: an existing one that matches, or a
  ** new one; 0 when none can be had. The image keeps it as the group of its
  ** pre-images.
  */
  uint16_t FindOrAddGroup(SketchObject* object) {
    DragWork* w = WorkOf(object);
    for (int32_t g = 1; g < groupCount_; ++g) {
      SketchObject* rep = *ChunkedArrayAtT<SketchObject*>(groups_, g);
      if (GroupMatches(rep, object, w)) return w->imageGroup = static_cast<uint16_t>(g);
    }
    if (groupCount_ > 0xFFFF) return 0;
    SketchObject** slot = ChunkedArrayAtT<SketchObject*>(groups_, groupCount_);
    if (!slot) return 0;
    *slot = object;
    return w->imageGroup = static_cast<uint16_t>(groupCount_++);
  }

  static bool GroupMatches(const SketchObject* rep, const SketchObject* object, const DragWork* w) {
    const DragWork* rw = WorkOf(rep);
    if (!rw || rw->group != w->group || !(rw->flags & kDragCarried)) return false;
    if (rep->constructionCode != object->constructionCode) return false;
    uint32_t n = ParentCount(rep);
    if (n != ParentCount(object)) return false;
    for (uint32_t i = n; i-- > 1;) {
      if (ListItemAt(rep->parents, static_cast<uint16_t>(i)) != ListItemAt(object->parents, static_cast<uint16_t>(i))) {
        return false;
      }
    }
    uint32_t a = ListCount(rep->values), b = ListCount(object->values);
    if (a != b) return false;
    return a == 0 || std::memcmp(ListItems(rep->values), ListItems(object->values), 4 * a) == 0;
  }

  bool Process(DragWork* w, uint8_t type) {
    if (!w->finished) {
      w->finished = true;
      w->finishedNext = nullptr;
      if (finishedTail_) {
        finishedTail_->finishedNext = w;
      } else {
        finishedHead_ = w;
      }
      finishedTail_ = w;
      ++finishedCount_;
      if (type != kTypeDragged) w->flags |= kDragProcessed;
    }
    if (type == kTypeNone || type == kTypeDragged) return true;
    RuleSummary s = Summarise(w->object, w);
    bool ok = true;
    switch (type) {
      case kTypeAsGiven: ok = MoveAsGiven(w, s); break;
      case kTypeCarried: ok = MoveCarried(w, s); break;
      case kTypeDependent: ok = MoveDependent(w, s); break;
      case kTypeWithParents: ok = MoveWithParents(w, s); break;
      default: break;
    }
    if (!ok) return false;
    return EnqueueDependents(w);
  }

  /* Type 4: the object moves because its parents move. */
  bool MoveWithParents(DragWork* w, const RuleSummary& s) {
    if ((w->flags & kDragCarried) && w->carrier) {
      if (!Enqueue(w->carrier, w->object, kTypeWithParents, -1)) return false;
    }
    w->group = 0;
    w->imageGroup = 0;
    w->carrier = nullptr;
    w->flags = static_cast<uint16_t>(kDragThroughParents | (w->flags & kDragSelfPlaced));
    if (!EnqueueParents(w->object, Rules({kRuleMovesWith, kRuleSelfPlaced}), kTypeAsGiven, 0, false)) return false;
    return EnqueueMovingParents(w, s);
  }

  /* Type 1: the object must move as given. */
  bool MoveAsGiven(DragWork* w, const RuleSummary& s) {
    SketchObject* o = w->object;
    if (Rule(o, 0) == kRuleSelfPlaced) {
      if (!EnqueueParents(o, Rules({kRuleSelfPlaced}), kTypeAsGiven, -1, false)) return false;
      return MoveWithParents(w, s);
    }
    if (s.c[2] >= 2 || s.c[3] >= 2 || s.c[4] >= 2) return MoveWithParents(w, s);
    if (s.c[0] != 0) {
      if (!EnqueueParents(o, Rules({kRuleMovesWith}), kTypeAsGiven, -1, false)) return false;
      return MoveWithParents(w, s);
    }
    SketchObject* first = ParentAt(o, 0);
    bool carriesFirst = first && WorkOf(first) && WorkOf(first)->carrier == o;
    if (s.c[1] >= 2 && !(s.c[1] == 3 && carriesFirst)) return MoveWithParents(w, s);

    // Driven as a unit.
    if (w->carrier) {
      if (!Enqueue(w->carrier, o, kTypeWithParents, -1)) return false;
      w->carrier = nullptr;
    }
    w->flags = kDragCarried | kDragDrivenAsUnit | kDragThroughParents;
    if (s.c[2] == 0 && s.c[3] == 0 && s.c[4] == 0) w->flags |= kDragRigidParents;
    w->group = 0;
    if (s.c[1] != 0) {
      uint16_t g = FindOrAddGroup(o);
      if (g == 0) return false;
      DragWork* fw = first ? Record(first) : nullptr;
      if (first && !fw) return false;
      if (s.c[1] == 1 || (fw && fw->group != g)) {
        if (fw) {
          fw->group = g;
          fw->carrier = o;
        }
        if (!EnqueueParents(o, Rules({kRuleCarried}), kTypeCarried, g, false)) return false;
      }
    } else {
      w->flags |= kDragMovedDirectly;
    }
    return true;
  }

  /* Type 2: the object is carried by another. */
  bool MoveCarried(DragWork* w, const RuleSummary& s) {
    SketchObject* o = w->object;
    if (!s.conflict && s.c[0] == 0 && s.c[1] == 0 && s.c[2] <= 1 && s.c[3] <= 1 && s.c[4] <= 1) {
      w->flags |= kDragCarried;
      if (Rule(o, 0) != kRuleSelfPlaced) {
        w->flags |= kDragMovedDirectly;
        return true;
      }
      return EnqueueParents(o, Rules({kRuleSelfPlaced}), kTypeCarried, w->group, false);
    }
    if (s.c[3] >= 2 || (s.c[2] >= 2 && s.c[1] != 0) || s.conflict) return MoveWithParents(w, s);

    w->flags = static_cast<uint16_t>(kDragCarried | (w->group == 0 ? kDragThroughParents : 0));
    if (!EnqueueParents(o, Rules({kRuleMovesWith}), kTypeCarried, w->group, false)) return false;
    if (s.c[1] == 1) {
      uint16_t g = FindOrAddGroup(o);
      if (g == 0) return false;
      if (!EnqueueParents(o, Rules({kRuleCarried}), kTypeCarried, g, false)) return false;
      w->state |= kOwnGroupQueued;
    }
    bool rigid = w->group == 0 && (s.c[4] == 0 || s.c[4] == 3);
    if (s.c[2] >= 2) {
      if (!EnqueueParents(o, Rules({kRuleJoinsMoving, kRuleJoinsWithTwo}), kTypeCarried, w->group, false)) return false;
      rigid = false;
    } else if (s.c[3] >= 2) {
      if (!EnqueueParents(o, Rules({kRuleJoinsWithTwo}), kTypeCarried, w->group, false)) return false;
      rigid = rigid && s.c[2] == 0;
    } else {
      rigid = rigid && s.c[2] == 0 && s.c[3] == 0;
    }
    if (rigid) w->flags |= kDragRigidParents;
    if (s.c[4] >= 2) return EnqueueParents(o, Rules({kRuleJoinsWhenAll}), kTypeCarried, w->group, false);
    return true;
  }

  /* Type 3: the object depends on a moving object. */
  bool MoveDependent(DragWork* w, const RuleSummary& s) {
    SketchObject* o = w->object;
    if (w->flags & kDragCarried) {
      bool regroup = false;
      for (int r : {2, 3, 4}) regroup = regroup || s.c[r] == 2 || s.c[r] == 3;
      bool hasCarried = false;
      for (uint32_t i = 0, n = ParentCount(o); i < n && !regroup; ++i) {
        int32_t rule = Rule(o, static_cast<int32_t>(i));
        SketchObject* p = ParentAt(o, i);
        const DragWork* pw = p ? WorkOf(p) : nullptr;
        if (rule == kRuleMovesWith && pw && (pw->group != w->group || !(pw->flags & kDragCarried))) regroup = true;
        if (rule == kRuleCarried) hasCarried = true;
      }
      if (!regroup && hasCarried) {
        // An image that gave its pre-images a transformation group of their
        // own is compared by that group; its own group is the one it moves in.
        SketchObject* first = ParentAt(o, 0);
        const DragWork* fw = first ? WorkOf(first) : nullptr;
        regroup = (fw ? fw->group : 0) != (w->imageGroup ? w->imageGroup : w->group);
      }
      if (regroup) return MoveWithParents(w, s);
    }
    if ((w->flags & kDragThroughParents) && !(w->flags & kDragRigidParents)) {
      if (!EnqueueMovingParents(w, s)) return false;
    }
    if ((w->flags & kDragSelfPlaced) && !(w->flags & kDragProcessed)) {
      // A self-placed object dragged directly that also depends on a moving object: its dependents follow.
      w->state &= static_cast<uint16_t>(~kDependentsQueued);
      w->flags |= kDragProcessed;
    }
    return true;
  }

  /*
  ** Enqueues the object's dependents (last first) with type 3, each in this
  ** object's group when its rule for it is 0, unless the object is a
  ** self-placed object alone, its dependents are queued already, or it is
  ** an independent calculation.
  */
  bool EnqueueDependents(DragWork* w) {
    SketchObject* o = w->object;
    if (w->flags == kDragSelfPlaced || (w->state & kDependentsQueued)) return true;
    if (o->kind == kKindCalculation && o->constructionCode == kCodeIndependent) return true;
    for (uint32_t i = ListCount(o->children); i-- > 0;) {
      SketchObject* child = ObjectAt(o->children, static_cast<uint16_t>(i));
      if (!child || IsNotLinked(child)) continue;
      int32_t rule = RuleThrough(child, o);
      if (rule == kRuleNotThrough) continue;
      if (!Enqueue(child, o, kTypeDependent, rule == kRuleMovesWith ? w->group : -1)) return false;
    }
    w->state |= kDependentsQueued;
    return true;
  }

  /* The rule of the dependent for the parent: its slot's rule; for a locus's path, 0 unless it follows a point on a path. */
  int32_t RuleThrough(const SketchObject* child, const SketchObject* parent) const {
    int32_t slot = SlotOf(child, parent);
    if (slot < 0) return kRuleNotThrough;
    if (child->constructionCode == kCodeLocus && slot == 1) {
      SketchObject* driver = ParentAt(child, ParentCount(child) - 1);
      if (driver && driver->constructionCode != kCodePointOnPath && ParentAt(driver, 0) != parent) {
        return kRuleMovesWith;
      }
    }
    return Rule(child, slot);
  }

  /* The index of the nearest plan record made so far whose object has this object as a parent. */
  static int32_t NearestCarrier(const SketchObject* object) {
    int32_t best = kNoPlanIndex;
    for (uint32_t i = 0, n = ListCount(object->children); i < n; ++i) {
      uint32_t h = ListItemAt(object->children, static_cast<uint16_t>(i));
      SketchObject* child = ObjectFromHandle(h);
      const DragWork* cw = child && !IsNotLinked(child) ? WorkOfHandle(h) : nullptr;
      if (cw && cw->planIndex > best) best = cw->planIndex;
    }
    return best;
  }

  /*
  ** Drops the records that carry nothing and do not move themselves, and
  ** then their carriers when they carry nothing more; the later records move
  ** down and the carrier indexes follow. A carrier always stands before the
  ** records it carries, and a record kept carries or moves, so its carrier
  ** is kept too.
  */
  static void Compact(DragPlanEntry* plan, int32_t n) {
    for (int32_t i = n; i-- > 0;) {
      int32_t k = i;
      while (k >= 0 && plan[k].object && plan[k].carriedCount == 0 && !(plan[k].flags & kDragMovedDirectly)) {
        int32_t carrier = plan[k].carrierIndex;
        plan[k].object = nullptr;  // dropped
        if (carrier < 0) break;
        --plan[carrier].carriedCount;
        k = carrier;
      }
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!plan[i].object) continue;
      WorkOf(plan[i].object)->planIndex = kept++;
      int32_t c = plan[i].carrierIndex;
      if (c >= 0) plan[i].carrierIndex = WorkOf(plan[c].object)->planIndex;
    }
    int32_t to = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (plan[i].object) plan[to++] = plan[i];
    }
    plan[to] = DragPlanEntry{};
  }

  bool Fail(MovedObject* list) {
    EngineFree(list);
    return false;
  }

  int32_t moveKind_;
  WorkIndex index_;
  PlanArena work_{&g_keptWorkBlock};
  ChunkedArray* groups_ = nullptr;
  int32_t records_ = 0;
  int32_t groupCount_ = 1;
  DragWork* pendingHead_ = nullptr;
  DragWork* pendingTail_ = nullptr;
  DragWork* finishedHead_ = nullptr;
  DragWork* finishedTail_ = nullptr;
  int32_t finishedCount_ = 0;
};

}  // namespace

/*
** Types as bits: 1 -> 8, 2 -> 2, 3 -> 1, 4 -> 16. A carried request and a
** dependent one in the same group make a carried object; a dependent one
** with a carried or given one, an object that moves with its parents (out
** of any group); anything else keeps the larger type, so a request never
** weakens what an object must do.
*/
int32_t CombineMoveTypes(int32_t pending, int32_t requested, bool groupMatches, bool* groupCleared) {
  static constexpr uint8_t kTypeBits[] = {0, 8, 2, 1, 16, 0};  // type 0..5
  *groupCleared = false;
  if (pending < 0 || pending > kTypeDragged || requested < 0 || requested > kTypeDragged) return pending;
  uint8_t bits = kTypeBits[pending] | kTypeBits[requested];
  if ((bits & 3) == 3 && groupMatches) return kTypeCarried;
  if ((bits & 1) && (bits & (8 | 2))) {
    *groupCleared = true;
    return kTypeWithParents;
  }
  return std::max(pending, requested);
}

int32_t DragRuleOf(const SketchObject* object, int32_t slot, int32_t moveKind) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(object->constructionCode);
  if (!row || moveKind < 0 || moveKind >= kDragModes || slot < 0) return kRuleNotThrough;
  return row->dragRules[moveKind][std::min(slot, kDragSlots - 1)];
}

/*
** Plans the move: the given objects queued, the queue worked through, the
** moved list and the plan built from it. Whatever happens, every work
** record is released before the call returns.
*/
int32_t PlanDrag(SketchObject* chain, int32_t moveKind, DragPlanEntry** plan, MovedObject** moved) {
  *plan = nullptr;
  *moved = nullptr;
  Planner planner(moveKind);
  MovedObject* list = nullptr;
  int32_t lastCounted = -1;
  if (!planner.Start() || !planner.EnqueueGiven(chain) || !planner.ProcessQueue() ||
      !planner.BuildMovedList(&list, &lastCounted)) {
    return 0;
  }
  if (!planner.BuildPlan(list, lastCounted, plan)) {
    EngineFree(list);
    return 0;
  }
  *moved = list;
  return 1;
}

/*
** Marks the given objects, then depth first every dependent reached through
** a rule other than 7, and lists the marked objects in construction order.
** The marks live in the objects' planRecord field, which is clear again
** whatever happens.
*/
bool CollectMovedObjects(SketchObject* chain, MovedObject** list) {
  *list = nullptr;
  static constexpr uintptr_t kMarks[] = {0, kCollectDraggedAlong, kCollectGiven};
  auto mark = [](SketchObject* o, uintptr_t which) { o->planRecord = reinterpret_cast<void*>(which); };
  auto markOf = [](const SketchObject* o) { return reinterpret_cast<uintptr_t>(o->planRecord); };
  uint32_t count = 0;
  WorkArray<SketchObject*, 32> stack;
  bool ok = true;
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) {
    if (markOf(o) == 0) ++count;
    mark(o, kMarks[2]);
    ok = ok && stack.Push(o);
  }
  while (ok && !stack.Empty()) {
    SketchObject* o = stack.Back();
    stack.Pop();
    for (uint32_t i = 0, n = ListCount(o->children); i < n && ok; ++i) {
      SketchObject* child = ObjectAt(o->children, static_cast<uint16_t>(i));
      if (!child || IsNotLinked(child) || markOf(child) != 0) continue;
      int32_t slot = SlotOf(child, o);
      if (slot < 0 || DragRuleOf(child, slot, kDragTranslate) == kRuleNotThrough) continue;
      mark(child, kMarks[1]);
      ++count;
      ok = stack.Push(child);
    }
  }
  MovedObject* out =
      ok ? static_cast<MovedObject*>(EngineAlloc((static_cast<size_t>(count) + 1) * sizeof(MovedObject), 0)) : nullptr;
  uint32_t n = 0;
  Sketch* page = CurrentPage();
  for (SketchObject* o = page ? page->firstObject : nullptr; o; o = o->orderNext) {
    uintptr_t m = markOf(o);
    if (m == 0) continue;
    if (out && n < count) out[n++] = {o, static_cast<uint16_t>(m)};
    o->planRecord = nullptr;
  }
  // Given objects outside the order (none in practice) lose their marks too.
  for (SketchObject* o = chain; o && !IsNotLinked(o); o = o->scratchLink) o->planRecord = nullptr;
  if (!out) return false;
  out[n] = {nullptr, 0};
  *list = out;
  return true;
}

void ReleaseKeptDragPlanBlocks() {
  ReleaseKeptBlock(&g_keptWorkBlock);
  ReleaseKeptBlock(&g_keptIndexBlock);
}

int32_t DragPlanLength(const DragPlanEntry* plan) {
  int32_t n = 0;
  while (plan && plan[n].object) ++n;
  return n;
}

int32_t MovedListLength(const MovedObject* list) {
  int32_t n = 0;
  while (list && list[n].object) ++n;
  return n;
}
