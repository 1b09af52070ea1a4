// The construction order and the drawing rings: insertion places, the
// orders within the point and straight rings, removal, and relinking an
// object whose category changed.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/page_order.h"
#include "core/model/selection.h"
#include "tests/support/page_fixture.h"

namespace {

class PageOrderTest : public PageFixture {
 protected:
  /* Ring k from its first object (the last one's next) to its last. */
  std::vector<SketchObject*> Ring(int32_t k) {
    std::vector<SketchObject*> out;
    SketchObject* last = page()->categoryRings[k];
    if (!last) return out;
    SketchObject* o = last->ringNext;
    do {
      out.push_back(o);
      o = o->ringNext;
    } while (o != last->ringNext && out.size() < 1000);
    return out;
  }
};

TEST_F(PageOrderTest, PointsOnPathsComeFirstThenFreePointsThenTheRest) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* m = Construct(kCodeMidpoint, {Construct(kCodeSegment, {a, FreePoint(10, 0)})});
  // The segment's second endpoint is a free point too: take it into account.
  SketchObject* b = FreePoint(5, 5);
  SketchObject* path = FirstParent(m);
  SketchObject* p = Construct(kCodePointOnPath, {path});
  SketchObject* q = Construct(kCodePointOnPath, {path});
  ASSERT_NE(p, q);  // points on paths are never reused
  std::vector<SketchObject*> ring = Ring(10);
  ASSERT_EQ(ring.size(), 6u);
  SketchObject* endpoint = ObjectAt(path->parents, 1);
  EXPECT_EQ(ring, (std::vector<SketchObject*>{q, p, b, endpoint, a, m}));
  EXPECT_EQ(page()->categoryRings[10], m);
  ExpectConsistent();
}

TEST_F(PageOrderTest, SegmentsComeFirstNewestFirstThenRaysThenLines) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(10, 0);
  SketchObject* c = FreePoint(0, 10);
  SketchObject* segment1 = Construct(kCodeSegment, {a, b});
  SketchObject* line = Construct(kCodeLine, {a, c});
  SketchObject* ray = Construct(kCodeRay, {b, c});
  SketchObject* segment2 = Construct(kCodeSegment, {b, c});
  EXPECT_EQ(Ring(6), (std::vector<SketchObject*>{segment2, segment1, ray, line}));
  ExpectConsistent();
}

TEST_F(PageOrderTest, RemovingTheOnlyObjectEmptiesItsRingAndItsLastSelected) {
  SketchObject* a = FreePoint(0, 0);
  SelectObject(a);
  ASSERT_EQ(page()->lastSelected[10], a);
  DeselectObject(a);
  int32_t structure = page()->structureCounter;
  RemoveFromOrder(a);
  EXPECT_EQ(page()->categoryRings[10], nullptr);
  EXPECT_EQ(page()->lastSelected[10], nullptr);
  EXPECT_EQ(page()->firstObject, nullptr);
  EXPECT_TRUE(IsNotLinked(a->orderNext));
  EXPECT_EQ(a->ringIndex, -1);
  EXPECT_GT(page()->structureCounter, structure);
  InsertInOrder(a, NotLinked());
  EXPECT_EQ(page()->categoryRings[10], a);
  ExpectConsistent();
}

TEST_F(PageOrderTest, ObjectsGoAtTheStartAfterAnObjectOrAtTheEnd) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(1, 0);
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindPoint, 0, 4, 0};
  auto loose = [&] {
    int32_t status;
    return CreateObject(&spec, nullptr, 0, 0, nullptr, false, false, &status, false);
  };
  SketchObject* first = loose();
  SketchObject* middle = loose();
  SketchObject* last = loose();
  InsertInOrder(first, nullptr);
  InsertInOrder(middle, a);
  InsertInOrder(last, NotLinked());
  EXPECT_EQ(Order(), (std::vector<SketchObject*>{first, a, middle, b, last}));
  ASSERT_TRUE(ValidateOrderStamps());
  ExpectConsistent();
}

int32_t g_locusRing = 6;
int32_t LocusRing(const SketchObject*) { return g_locusRing; }

TEST_F(PageOrderTest, RelinkingUsesTheRingTheObjectWasLinkedInto) {
  // A locus takes its ring from its own data; when that changes, the old ring
  // must still be the one it leaves.
  MutableObjectKind(kKindLocus)->ringOf = LocusRing;
  g_locusRing = 6;
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindLocus, kLineNormal, 37, 0};
  int32_t status;
  SketchObject* locus = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
  SketchObject* other = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
  ASSERT_EQ(page()->categoryRings[6], other);
  SelectObject(other);
  g_locusRing = 10;
  RelinkCategoryRing(other);
  EXPECT_EQ(page()->categoryRings[6], locus);  // not left pointing at an object of another ring
  EXPECT_EQ(page()->categoryRings[10], other);
  EXPECT_EQ(page()->lastSelected[6], nullptr);
  EXPECT_EQ(other->ringIndex, 10);
  RemoveFromOrder(other);  // the category says 10 and so does the stored ring
  g_locusRing = 2;
  RemoveFromOrder(locus);  // the category moved on; the stored ring is 6
  EXPECT_EQ(page()->categoryRings[6], nullptr);
  EXPECT_EQ(page()->categoryRings[10], nullptr);
  DeselectObject(other);
  DeleteObject(other, false, true);
  DeleteObject(locus, false, true);
}

}  // namespace
