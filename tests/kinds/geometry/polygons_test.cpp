// Polygon interiors: construction, types by vertex count, the even-odd hit
// test on large coordinates, the geometry stream and its limits, images and
// the locus elements of traced polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "kinds/data/locus_elements.h"
#include "kinds/geometry/polygons.h"
#include "kinds/paths/path_table.h"
#include "tests/kinds/kind_model_fixture.h"

namespace {

// The types the tests expect: three, four and six counted vertices each have a type of their own,
// and a polygon of seven falls back to kTypePolygonInterior.
constexpr int32_t kTypePolygonInterior = 15, kTypeTriangle = 47, kTypeQuadrilateral = 48, kTypeHexagon = 50;

class PolygonTest : public KindModelTest {
 protected:
  static const PolygonKindData& Polygon(const SketchObject* o) { return *KindData<PolygonKindData>(o); }
  // The corners run top left, top right, bottom right, bottom left, since y grows downward. Edge 0
  // is therefore the top edge, which the expected edges and fractions below depend on.
  SketchObject* Square(double side = 10) {
    return Build(kCodePolygonInterior, {Point(0, 0), Point(side, 0), Point(side, side), Point(0, side)});
  }
  SketchObject* Of(std::initializer_list<SketchObject*> points) { return Build(kCodePolygonInterior, points); }
};

TEST_F(PolygonTest, TheSquareAlongItsBoundary) {
  SketchObject* square = Square();
  ASSERT_TRUE(square->defined);
  EXPECT_EQ(square->type, kTypeQuadrilateral);
  PointD p;
  int32_t defined;
  // The perimeter is 40, so the fraction 0.5 lies 20 along it: 10 over the top edge and 10 down
  // the right one, which ends at the corner (10, 10).
  PathRowOf(square)->positionAt(square, 0.5, &p, &defined);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  double t = 0;
  PathParameter stored;
  // The nearest boundary point to (5, -3) is (5, 0), halfway along edge 0. The stored parameter
  // keeps the edge and the part of it, while t is the fraction of the whole perimeter: 5 / 40 =
  // 0.125.
  PathRowOf(square)->project(square, {5, -3}, &p, &t, &stored);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(stored.polygon.edge, 0);
  EXPECT_DOUBLE_EQ(stored.polygon.u, 0.5);
  EXPECT_DOUBLE_EQ(t, 0.125);
  UpdatePerimeterCache(square);
  EXPECT_EQ(Polygon(square).perimeter, 40);
  const double fractions[] = {0.25, 0.5, 0.75, 1};
  // Each cache entry holds the fraction of the perimeter reached at the end of its edge, here 10,
  // 20, 30 and 40 over 40.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Polygon(square).perimeterCache[i].fraction, fractions[i]);
  EXPECT_EQ(square->bounds.left, -2);
  EXPECT_EQ(square->bounds.bottom, 12);

  // Dragging a vertex recomputes the polygon and, on its next use, the cache.
  Drag(ObjectAt(square->parents, 2), 10, 30);
  PathRowOf(square)->positionAt(square, 0.5, &p, &defined);
  EXPECT_EQ(p.x, 10);
  // The edges are now 10, 30, the root of 500 and 10 long, about 72.36 in all. Half is 36.18, and
  // less the top edge's 10 it leaves y = 26.18 on the right edge.
  EXPECT_NEAR(p.y, (50 + std::sqrt(500.0)) / 2 - 10, 1e-9);
}

TEST_F(PolygonTest, TypesFollowTheDistinctVertices) {
  SketchObject* a = Point(0, 0), *b = Point(10, 0), *c = Point(5, 8), *d = Point(0, 8);
  SketchObject* triangle = Of({a, b, c});
  EXPECT_EQ(triangle->type, kTypeTriangle);
  EXPECT_EQ(Of({a, a, b, c})->type, kTypeTriangle);       // a parent equal to its cyclic predecessor
  EXPECT_EQ(Of({a, b, a, c})->type, kTypeQuadrilateral);  // none equals its predecessor
  EXPECT_EQ(Of({a, b, c, d, Point(1, 1), Point(2, 2)})->type, kTypeHexagon);
  EXPECT_EQ(Of({a, b, c, d, Point(1, 1), Point(2, 2), Point(3, 3)})->type, kTypePolygonInterior);
  // The mirror line passes through a and b and so is the x axis: a reflection keeps the vertex
  // order and the type and only negates y.
  SketchObject* reflected = Build(kCodeReflect, {triangle, Build(kCodeLine, {a, b})});
  ASSERT_NE(reflected, nullptr);
  EXPECT_EQ(reflected->kind, kKindPolygonInterior);
  EXPECT_EQ(reflected->type, kTypeTriangle);
  EXPECT_EQ(Polygon(reflected).vertices[2].y, -At(c).y);

  // After a merge made a polygon's parents repeat, its type follows.
  SketchObject* quad = Of({a, b, c, d});
  // The handle is overwritten in place, so nothing recomputes the polygon yet. Its parents are now
  // a, b, c, a, where the first a equals its cyclic predecessor, the last, and three vertices
  // count.
  ListItems(quad->parents)[3] = a->handle;  // as a merge of d into a leaves it
  quad->label.origin = kLabelDerived;
  RetypeChildPolygons(a);
  EXPECT_EQ(quad->type, kTypeTriangle);
  EXPECT_EQ(quad->label.origin, kLabelPlaceholder);  // its derived label is made again
}

TEST_F(PolygonTest, CoincidentVerticesAndTheVertexLimit) {
  SketchObject* a = Point(3, 3);
  // The object is still created when all its vertices coincide; only its defined flag is 0.
  SketchObject* flat = Of({a, a, a});
  EXPECT_FALSE(flat->defined);
  std::vector<SketchObject*> points;
  // One point more than the limit. The x values all differ, so no vertex repeats and the count
  // alone decides between the two lists.
  for (int i = 0; i < kMaxPolygonVertices + 1; ++i) points.push_back(Point(i, (i * 7) % 13));
  HandleList most = 0, tooMany = 0;
  for (int i = 0; i < kMaxPolygonVertices + 1; ++i) {
    if (i < kMaxPolygonVertices) {
      ASSERT_TRUE(ListAppendObject(&most, points[i]));
    }
    ASSERT_TRUE(ListAppendObject(&tooMany, points[i]));
  }
  int32_t status = 0;
  SketchObject* big = CreateObjectByCode(kCodePolygonInterior, nullptr, most, 0, true, false, &status);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Polygon(big).vertexCount, kMaxPolygonVertices);
  EXPECT_EQ(CreateObjectByCode(kCodePolygonInterior, nullptr, tooMany, 0, true, false, &status), nullptr);

  // Memory refused at any step, the arrays among them, fails the creation
  // and leaves nothing behind.
  SketchObject* p0 = Point(0, 0), *p1 = Point(1, 0), *p2 = Point(0, 1);
  // k is the number of allocations granted before one is refused. It grows until a creation
  // succeeds, so each allocation step has failed once; the bound of 64 stops a creation that would
  // never succeed.
  for (int64_t k = 0;; ++k) {
    ASSERT_LT(k, 64);
    // Counted before the parent list is made. The test never frees that list, so for the counts to
    // agree a failed creation must release it too.
    const int64_t before = EngineLiveBlocks();
    HandleList parents = MakeList({p0, p1, p2});
    SketchObject* made;
    {
      // The inner scope limits the refusals to the creation itself, so that making the list and
      // checking the result are not affected.
      ScopedAllocFaults faults({.succeedFirst = k});
      made = CreateObjectByCode(kCodePolygonInterior, nullptr, parents, 0, true, false, &status);
    }
    if (made) break;
    EXPECT_EQ(EngineLiveBlocks(), before) << k;
  }
}

TEST_F(PolygonTest, TheEvenOddTestCountsAScanLineOnceAndNeverOverflows) {
  SketchObject* square = Square();
  const ObjectKind* kind = GetObjectKind(kKindPolygonInterior);
  EXPECT_TRUE(kind->hitTest(square, {5, 5}));
  EXPECT_TRUE(kind->hitTest(square, {5, 0}));    // the top edge is in (half-open)
  EXPECT_FALSE(kind->hitTest(square, {5, 10}));  // the bottom edge is not
  EXPECT_FALSE(kind->hitTest(square, {15, 5}));
  // The edge test is separate from the interior test: it accepts a point on the boundary and
  // refuses the middle, where hitTest succeeds.
  EXPECT_TRUE(HitPolygonEdge(square, {10, 5}));
  EXPECT_FALSE(HitPolygonEdge(square, {5, 5}));
  // A spike's vertex on the pointer's scan line.
  SketchObject* spike = Of({Point(0, 0), Point(20, 10), Point(0, 20), Point(10, 10)});
  // At y = 10 only the two edges that reach down to (0, 20) count, crossing at x = 20 and x = 10.
  // Both lie on the same side of 5, an even count, while 12 falls between them and is inside.
  EXPECT_FALSE(kind->hitTest(spike, {5, 10}));
  EXPECT_TRUE(kind->hitTest(spike, {12, 10}));
  // (xj - xi) (py - yi) reaches 3.6e9 near the screen limits.
  SketchObject* huge = Of({Point(-29000, -29000), Point(29000, -29000), Point(29000, 29000), Point(-29000, 29000)});
  EXPECT_TRUE(kind->hitTest(huge, {28000, 28000}));
  EXPECT_TRUE(kind->hitTest(huge, {-28000, 0}));
  // The first rectangle cuts the left and right sides between y = 4 and 6; the second lies wholly
  // in the interior and touches no edge.
  const Rect16 across{-5, 4, 20, 6}, inside{2, 2, 3, 3};
  EXPECT_TRUE(kind->inRectangle(&across, square));
  EXPECT_FALSE(kind->inRectangle(&inside, square));  // only an edge meeting the rectangle selects it
}

TEST_F(PolygonTest, TheStoredRecordIsTheCountAndTheVertices) {
  SketchObject* triangle = Of({Point(0, 0), Point(4, 0), Point(0, 3)});
  const ObjectKind* kind = GetObjectKind(kKindPolygonInterior);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(triangle);
  measure.target = StoredEnd(nullptr, 0);
  ASSERT_EQ(kind->streamGeometry(&measure), kResultOk);
  // Four bytes of count and three vertices of 16 bytes each. The memory image measured next is 56
  // because its vertices start at byte 8.
  ASSERT_EQ(measure.target.length, 52);
  measure.target = ImageEnd(nullptr);
  ASSERT_EQ(kind->streamGeometry(&measure), kResultOk);
  EXPECT_EQ(measure.target.length, 56);
  std::vector<uint8_t> record(60, 0);
  TransferContext out;
  out.source = LiveEnd(triangle);
  out.target = StoredEnd(record.data(), 52);
  ASSERT_EQ(kind->streamGeometry(&out), kResultOk);
  EXPECT_EQ(LoadLE32(record.data()), 3u);

  SketchObject* copy = Of({Point(9, 9), Point(8, 8), Point(7, 9)});
  auto read = [&](int32_t size) {
    TransferContext in;
    in.source = StoredEnd(record.data(), size);
    in.target = LiveEnd(copy);
    return kind->streamGeometry(&in);
  };
  // One byte short of what the count of three needs, while 60 has eight bytes left over. The two
  // cases have different results.
  EXPECT_EQ(read(51), kResultDamaged);
  EXPECT_EQ(Polygon(copy).vertices[0].x, 9);  // a refused record changes nothing
  EXPECT_EQ(read(60), kResultRecordLong);
  EXPECT_EQ(read(52), kResultOk);
  EXPECT_EQ(Polygon(copy).vertices[1].x, 4);
  // More vertices than the polygon was made with would overrun its arrays.
  StoreLE32(record.data(), 4);
  // The buffer has the full 68 bytes that four vertices need, so the length agrees with the count,
  // and only the three vertices of the receiving polygon can be the reason to refuse it.
  std::vector<uint8_t> longer(4 + 64, 0);
  std::memcpy(longer.data(), record.data(), 52);
  TransferContext four;
  four.source = StoredEnd(longer.data(), 68);
  four.target = LiveEnd(copy);
  EXPECT_EQ(kind->streamGeometry(&four), kResultDamaged);
  StoreLE32(record.data(), 0xFFFFFFFF);
  EXPECT_EQ(read(52), kResultDamaged);

  // A swap with a memory image exchanges the vertices.
  std::vector<uint8_t> image(56, 0);
  TransferContext toImage;
  toImage.source = LiveEnd(triangle);
  toImage.target = ImageEnd(image.data());
  ASSERT_EQ(kind->streamGeometry(&toImage), kResultOk);
  TransferContext swap;
  swap.operation = kTransferSwap;
  swap.source = ImageEnd(image.data(), 56);
  swap.target = LiveEnd(copy);
  // Polygon returns a const reference, but the vertices are reached through it and stay writable.
  // The value 100 marks the copy's side, so that it can be recognised in the image after the swap.
  Polygon(copy).vertices[0] = {100, 100};
  ASSERT_EQ(kind->streamGeometry(&swap), kResultOk);
  EXPECT_EQ(Polygon(copy).vertices[2].y, 3);
  double held;
  std::memcpy(&held, image.data() + 8, sizeof held);
  EXPECT_EQ(held, 100);
}

TEST_F(PolygonTest, LocusElementsOfPolygons) {
  const LocusElementDescriptor* row = LocusElementDescriptorOf(kGeomPolygon);
  ASSERT_NE(row, nullptr);
  SketchObject* square = Square();
  // Four bytes come first and then four for each of the 4 vertices, 20 in all, which is also the
  // stride of the span below.
  EXPECT_EQ(row->sampleSize(square, 0), 4 + 4 * 4);
  uint8_t header[kLocusElementDataSize];
  // prepare writes what the elements share, here the vertex count in the first two bytes, and
  // returns the function that stores one element and gives the address of the next.
  LocusElementStore store = row->prepare(square, header, 2, 0);
  uint16_t n;
  std::memcpy(&n, header, sizeof n);
  EXPECT_EQ(n, 4);
  std::vector<uint8_t> elements(2 * 20);
  uint8_t* next = store(square, elements.data(), 0);
  EXPECT_EQ(next, elements.data() + 20);
  // The second sample is taken from an undefined polygon. It still fills its slot, and the span
  // must then find the point through the first element alone.
  square->defined = 0;
  store(square, next, 0);
  LocusElementSpan span{elements.data(), 2, 20, header, false};
  EXPECT_EQ(row->hitTest(&span, {5, 5}), 1);
  EXPECT_EQ(row->hitTest(&span, {15, 5}), 0);
}

}  // namespace
