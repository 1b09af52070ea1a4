#include "tests/support/page_invariants.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "core/model/marks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"

namespace {

class Report {
 public:
  template <class... T>
  void Fail(const T&... parts) {
    if (count_++ >= 8) return;
    ((out_ << parts), ...);
    out_ << "\n";
  }
  std::string Text() const { return out_.str(); }
  bool Any() const { return count_ > 0; }

 private:
  std::ostringstream out_;
  int count_ = 0;
};

}  // namespace

std::string CheckPageInvariants(Sketch* page) {
  Report r;
  if (!page) return "no page";
  ScopedCurrentPage current(page);

  // The construction order.
  std::map<const SketchObject*, size_t> position;
  std::vector<SketchObject*> order;
  SketchObject* previous = nullptr;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (IsNotLinked(o) || position.count(o)) {
      r.Fail("order: a cycle or a NotLinked link");
      return r.Text();
    }
    if (o->orderPrev != previous) r.Fail("order: object ", o->handle, " has a wrong previous link");
    if (ObjectFromHandle(o->handle) != o) r.Fail("order: object ", o->handle, " is not what its handle names");
    position[o] = order.size();
    order.push_back(o);
    previous = o;
  }
  if (page->lastObject != previous) r.Fail("order: the last object is wrong");

  // Stamps ascend when the page says they are valid.
  if (!page->orderStampsStale) {
    for (size_t i = 1; i < order.size(); ++i) {
      if (order[i - 1]->orderStamp >= order[i]->orderStamp) r.Fail("order: stamps do not ascend at ", i);
    }
  }

  // Parents and children: live, in the order, parents earlier, mirrored.
  int32_t hidden = 0;
  for (SketchObject* o : order) {
    if (o->hidden == kHiddenByUser) ++hidden;
    std::map<const SketchObject*, int> asChild;
    for (uint32_t item : ListSpan(o->parents)) {
      SketchObject* p = ObjectFromHandle(item);
      if (!p || IsNotLinked(p) || !position.count(p)) {
        r.Fail("parents of ", o->handle, ": handle ", item, " names no object of the order");
        continue;
      }
      if (position[p] >= position[o]) r.Fail("parent ", p->handle, " does not precede child ", o->handle);
      ++asChild[p];
    }
    for (auto& [p, n] : asChild) {
      int seen = 0;
      for (uint32_t item : ListSpan(p->children)) seen += item == o->handle;
      if (seen != n) r.Fail("object ", o->handle, " is ", n, "x a child of ", p->handle, " but listed ", seen, "x");
    }
    for (uint32_t item : ListSpan(o->children)) {
      SketchObject* c = ObjectFromHandle(item);
      if (!c || IsNotLinked(c) || !position.count(c)) {
        r.Fail("children of ", o->handle, ": handle ", item, " names no object of the order");
        continue;
      }
      int listed = 0;
      for (uint32_t back : ListSpan(c->parents)) listed += back == o->handle;
      if (listed == 0) r.Fail("child ", c->handle, " of ", o->handle, " does not list it as a parent");
    }
  }
  if (hidden != page->hiddenCount) r.Fail("hidden count ", page->hiddenCount, " but ", hidden, " hidden objects");

  // Rings: consistent circles of the order's objects, each in its stored ring.
  std::set<const SketchObject*> inRings;
  for (int32_t k = 0; k < kRingCount; ++k) {
    SketchObject* last = page->categoryRings[k];
    if (!last) continue;
    SketchObject* o = last;
    size_t guard = 0;
    do {
      if (IsNotLinked(o) || IsNotLinked(o->ringNext) || o->ringNext->ringPrev != o) {
        r.Fail("ring ", k, ": broken links");
        break;
      }
      if (o->ringIndex != k) r.Fail("ring ", k, ": object ", o->handle, " says ring ", o->ringIndex);
      if (!position.count(o)) r.Fail("ring ", k, ": object ", o->handle, " is not in the order");
      if (!inRings.insert(o).second) r.Fail("ring ", k, ": object ", o->handle, " twice");
      o = o->ringNext;
    } while (o != last && ++guard <= order.size());
    if (page->lastSelected[k] && page->lastSelected[k]->ringIndex != k) r.Fail("last selected of ring ", k);
  }
  for (SketchObject* o : order) {
    if (!inRings.count(o)) r.Fail("object ", o->handle, " of the order is in no ring");
    if (o->ringIndex != ObjectCategory(o)) r.Fail("object ", o->handle, " is not in the ring of its category");
  }

  // The selection.
  size_t selected = 0;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) {
    if (IsNotLinked(o) || ++selected > order.size()) {
      r.Fail("selection: a cycle or a NotLinked link");
      break;
    }
    if (!position.count(o)) r.Fail("selection: object ", o->handle, " is not in the order");
  }
  size_t flagged = 0;
  for (SketchObject* o : order) flagged += IsSelected(o);
  if (flagged != selected) r.Fail("selection: ", selected, " listed but ", flagged, " objects say selected");

  // Marks.
  for (int32_t s = 0; s < kMarkSlotCount; ++s) {
    const MarkSlot& slot = page->marks.slot[s];
    if (slot.object && ObjectFromHandle(slot.object->handle) != slot.object) r.Fail("mark slot ", s, " dangles");
    if (slot.object && slot.state == kMarkStateSet && !position.count(slot.object)) {
      r.Fail("mark slot ", s, " holds an object outside the order");
    }
  }
  for (SketchObject* o : order) {
    bool held = false;
    for (const MarkSlot& slot : page->marks.slot) held = held || slot.object == o;
    if (held != ((o->markWord & kMarkInSlot) != 0)) r.Fail("object ", o->handle, ": in-slot bit is wrong");
  }
  for (int32_t set = 0; set < kFlaggedSetCount; ++set) {
    int32_t members = 0;
    for (SketchObject* o : order) members += (o->markWord >> set) & 1;
    if (members != page->marks.setCount[set]) r.Fail("flagged set ", set + kMarkSlotCount, " count is wrong");
  }
  return r.Text();
}
