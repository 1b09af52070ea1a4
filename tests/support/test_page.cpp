/*
 * Keeps a page current for the life of the fixture and turns engine lists into vectors. Bare
 * objects stay out of the page's order, so the fixture records them and frees them itself before
 * it disposes of the page.
 */
#include "tests/support/test_page.h"

#include <stdexcept>

#include "core/base/engine_memory.h"
#include "core/model/object_kinds.h"

TestPage::TestPage() {
  page_ = NewSketch(0, nullptr);
  if (!page_) throw std::runtime_error("no page");
  previous_ = SetCurrentPage(page_);
}

TestPage::~TestPage() {
  SetCurrentPage(page_);
  for (SketchObject* o : objects_) {
    // The handle is released first, while the object's memory still exists.
    ReleaseObjectHandle(o->handle);
    EngineFree(o);
  }
  DisposeSketch(page_);
  SetCurrentPage(previous_ == page_ ? nullptr : previous_);
}

SketchObject* TestPage::MakeBareObject(int32_t kind, int32_t type) {
  const ObjectKind* k = GetObjectKind(kind);
  // An unknown kind gets the common part alone, with no room for kind data.
  size_t size = k ? static_cast<size_t>(k->recordSize) : kKindDataOffset;
  auto* o = static_cast<SketchObject*>(EngineAlloc(size, kAllocZeroFill));
  o->kind = kind;
  o->type = type;
  o->defined = 1;
  o->selectable = 1;
  o->givenIndex = -1;
  o->scriptIndex = -1;
  o->ringIndex = -1;
  // Null marks the end of a list, so zeroed links would look like those of a last member.
  o->orderPrev = o->orderNext = o->selectionLink = o->ringNext = o->ringPrev = o->movingLink = NotLinked();
  RegisterObjectHandle(o);
  objects_.push_back(o);
  return o;
}

void TestPage::Link(SketchObject* child, SketchObject* parent) {
  // Both directions are written, so walks up and down agree.
  ListAppendObject(&child->parents, parent);
  ListAppendObject(&parent->children, child);
}

std::vector<SketchObject*> OrderOf(const Sketch* page) {
  std::vector<SketchObject*> order;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) order.push_back(o);
  return order;
}

std::vector<SketchObject*> SelectionOf(const Sketch* page) {
  std::vector<SketchObject*> selected;
  for (SketchObject* o = page->selectionHead; o; o = o->selectionLink) selected.push_back(o);
  return selected;
}

std::vector<SketchObject*> ChainOf(SketchObject* head) {
  std::vector<SketchObject*> chain;
  for (SketchObject* o = head; o && chain.size() < LiveObjectHandles(); o = o->scratchLink) chain.push_back(o);
  return chain;
}
