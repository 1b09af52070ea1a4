// Where new text-like objects go, and the frame stream and map of the
// screen-placed kinds.
#include "core/model/object_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/transfer_context.h"
#include "tests/support/page_fixture.h"

namespace {

class PlacementTest : public PageFixture {
 protected:
  /* A shown caption-class object with these bounds, at the end of the order. */
  SketchObject* Placed(Rect16 bounds, int32_t kind = kKindCaption) {
    CreationSpec spec{kCodeIndependent, 0, kShown, kind, kLineNormal, 19, 0};
    int32_t status = 0;
    SketchObject* o = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
    EXPECT_NE(o, nullptr);
    o->bounds = bounds;
    return o;
  }
  /* Places an object of the kind and gives it the record's room there. */
  PointD PlaceAndOccupy(int32_t kind = kKindCaption) {
    PointD at = PlaceNewObject(kind);
    const PlacementRecord* r = GetPlacementRecord(kind == kKindCaption ? 0 : 1);
    int16_t x = static_cast<int16_t>(at.x), y = static_cast<int16_t>(at.y);
    Placed({x, y, static_cast<int16_t>(x + r->width), static_cast<int16_t>(y + r->height)}, kind);
    return at;
  }
};

TEST_F(PlacementTest, NewObjectsStackBelowTheNewestOneInTheWindow) {
  page()->window = {100, 50, 600, 450};
  PointD first = PlaceAndOccupy();
  EXPECT_EQ(first.x, 110);
  EXPECT_EQ(first.y, 55);
  PointD second = PlaceAndOccupy();
  EXPECT_EQ(second.x, 110);
  EXPECT_EQ(second.y, 55 + 15 + 1) << "the first one's bottom and the gap";
  // A button starts at home and moves down past the texts, keeping its own gap.
  PointD button = PlaceAndOccupy(kKindActionButton);
  EXPECT_EQ(button.x, 110);
  EXPECT_EQ(button.y, 86 + 3);
  // The next text goes below the button; a point there is no obstacle.
  Placed({110, 104, 170, 119}, kKindPoint);
  EXPECT_EQ(PlaceNewObject(kKindCaption).y, 104 + 1);
}

TEST_F(PlacementTest, AtTheBottomTheNextColumnStartsAFifthOfTheWindowOn) {
  page()->window = {0, 0, 500, 30};
  PointD a = PlaceAndOccupy();
  PointD b = PlaceAndOccupy();
  EXPECT_EQ(a.y, 5);
  EXPECT_EQ(b.x, 10 + 100) << "a fifth of the width on";
  EXPECT_EQ(b.y, 5);
}

TEST_F(PlacementTest, NearTheCoordinateClampThePlacementNeitherWrapsNorLoops) {
  // The window's bottom is the clamp itself: below an object ending 10 short
  // of it there is no room, so the next column is taken.
  page()->window = {0, 29900, 1000, 30000};
  Placed({10, 29905, 70, 29990});
  PointD next = PlaceNewObject(kKindCaption);
  EXPECT_EQ(next.x, 10 + 200);
  EXPECT_EQ(next.y, 29905);
  // Full columns everywhere: the home place, however crowded.
  for (int16_t x = 0; x < 1000; x += 100) Placed({x, 29900, static_cast<int16_t>(x + 100), 30000});
  PointD home = PlaceNewObject(kKindCaption);
  EXPECT_EQ(home.x, 10);
  EXPECT_EQ(home.y, 29905);
  PlacementRecord record = *GetPlacementRecord(0);
  PointD p{10, 29905};
  EXPECT_FALSE(FindFreePlacement(&p, record, {0, 29990, 3, 30000})) << "a window too small for any room";
}

TEST_F(PlacementTest, WithoutAWindowTheHomeOffsetItself) {
  page()->window = {0, 0, 0, 0};
  PointD at = PlaceNewObject(kKindActionButton);
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 5);
}

TEST_F(PlacementTest, TheFrameStreamsAsEightBytesAndRefusesLess) {
  SketchObject* o = Placed({1, 2, 3, 4});
  const int16_t stored[4] = {10, 20, 30, 40};
  for (int32_t length : {0, 4, 7}) {
    TransferContext c;
    c.source = StoredEnd(stored, length);
    c.target = LiveEnd(o);
    EXPECT_NE(StreamFrameRect(&c), kResultOk) << length;
  }
  TransferContext c;
  c.source = StoredEnd(stored, 8);
  c.target = LiveEnd(o);
  EXPECT_EQ(StreamFrameRect(&c), kResultOk);
  EXPECT_EQ(o->bounds.left, 10);
  EXPECT_EQ(o->bounds.bottom, 40);
}

TEST_F(PlacementTest, MappingMovesTheFrameByItsCentresRoundedShift) {
  SketchObject* source = Placed({100, 100, 160, 115});
  SketchObject* image = Placed({0, 0, 0, 0});
  const PointD shift{10.6, -3.4};
  GeometryMapFn translate = [](const void* from, void* to, int32_t count, const void* argument) {
    const auto* d = static_cast<const PointD*>(argument);
    auto* p = static_cast<PointD*>(to);
    const auto* q = static_cast<const PointD*>(from);
    for (int32_t i = 0; i < count; ++i) p[i] = {q[i].x + d->x, q[i].y + d->y};
  };
  EXPECT_EQ(MapFrameRect(source, image, &shift, translate), 1);
  EXPECT_EQ(image->bounds.left, 111);
  EXPECT_EQ(image->bounds.top, 97);
  EXPECT_EQ(image->bounds.right, 171);
  EXPECT_EQ(image->bounds.bottom, 112);
}

}  // namespace
