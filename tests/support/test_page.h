// TestPage: a real page (NewSketch) made current for the fixture's lifetime
// and disposed of with everything on it, plus bare objects for tests of the
// tables below object creation; and the page's lists as vectors.
#pragma once

#include <vector>

#include "core/model/sketch.h"
#include "core/model/sketch_object.h"

class TestPage {
 public:
  TestPage();
  ~TestPage();
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  Sketch* page() { return page_; }

  /* A zeroed object of the kind and type with a handle and unlinked links, outside the page's order. */
  SketchObject* MakeBareObject(int32_t kind, int32_t type);
  /* Appends parent to the object's parents and the object to parent's children. */
  void Link(SketchObject* child, SketchObject* parent);

 private:
  Sketch* page_;
  Sketch* previous_;
  std::vector<SketchObject*> objects_;
};

/* The page's construction order, first to last. */
std::vector<SketchObject*> OrderOf(const Sketch* page);

/* The page's selection, most recently selected first. */
std::vector<SketchObject*> SelectionOf(const Sketch* page);

/* The scratch chain from head; never longer than the live objects, so a broken chain cannot loop. */
std::vector<SketchObject*> ChainOf(SketchObject* head);
