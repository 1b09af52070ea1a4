// The drawing walk seen by a recording port: the ring order, selection
// highlights below, above or instead of their objects, pick-highlighted
// objects last, picture groups, the redraw rectangle, traces, labels,
// observers and the drawn extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/draw_sketch.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/update_observers.h"
#include "tests/support/page_fixture.h"

namespace {

DrawPort* const kPort = reinterpret_cast<DrawPort*>(0x1000);

void RecordDraw(DrawPort*, SketchObject* o) {
  RecordingUi::Current()->Record({.name = "Draw", .numbers = {o->kind, static_cast<int64_t>(o->handle)}});
}
void RecordDrawSelected(DrawPort*, SketchObject* o) {
  RecordingUi::Current()->Record({.name = "DrawSelected", .numbers = {o->kind, static_cast<int64_t>(o->handle)}});
}
void RecordDrawScaled(DrawPort*, SketchObject* o, const PrintSettings*) {
  RecordingUi::Current()->Record({.name = "DrawScaled", .numbers = {o->kind, static_cast<int64_t>(o->handle)}});
}
int LabelFollows(SketchObject*) { return 1; }

class DrawSketchTest : public PageFixture {
 protected:
  void SetUp() override {
    for (int32_t k = 0; k < kObjectKindCount; ++k) {
      ObjectKind* kind = MutableObjectKind(k);
      kind->draw = RecordDraw;
      kind->drawSelected = RecordDrawSelected;
      kind->drawScaled = RecordDrawScaled;
    }
  }
  SketchObject* Make(int32_t kind, Rect16 bounds) {
    CreationSpec spec{kCodeIndependent, 0, kShown, kind, kLineNormal, 1, 0};
    int32_t status;
    SketchObject* o = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
    o->defined = 1;
    o->bounds = o->definingBounds = bounds;
    return o;
  }
  /* The drawing calls in order, as "Name kind". */
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (const RecordedCall& c : ui_.Calls()) {
      if (c.name == "Draw" || c.name == "DrawSelected" || c.name == "DrawScaled") {
        out.push_back(c.name + " " + std::to_string(c.numbers[0]));
      } else if (c.name == "SetupHighlightPen") {
        out.push_back("Pen " + std::to_string(c.numbers[0]) + (c.numbers[1] ? " on" : " off"));
      } else if (c.name == "BeginGdiCommentGroup" || c.name == "EndGdiCommentGroup") {
        out.push_back(c.name);
      }
    }
    return out;
  }
  void Draw(Rect16 r, int32_t mode = kDrawScreen) {
    ui_.ClearCalls();
    DrawSketch(kPort, &r, mode, nullptr);
  }
  static constexpr Rect16 kBox = {10, 10, 20, 20};
  static constexpr Rect16 kAll = {0, 0, 100, 100};
};

TEST_F(DrawSketchTest, RingsAreDrawnInCategoryOrderAndIterationRulesNever) {
  // Made in an order unlike the rings'.
  const int32_t kinds[] = {kKindPoint, kKindActionButton, kKindCaption, kKindTable, kKindStraight,
                           kKindAxis, kKindCoordinateSystem, kKindPolygonInterior, kKindPicture,
                           kKindIterationRule};
  for (int32_t k : kinds) Make(k, kBox);
  Draw(kAll);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Draw 16", "Draw 4", "Draw 8", "Draw 9", "Draw 2", "Draw 17",
                                                "Draw 0", "Draw 10", "Draw 1"}));
}

TEST_F(DrawSketchTest, HighlightsGoBelowAboveOrInsteadOfTheirObjects) {
  SketchObject* picture = Make(kKindPicture, kBox);
  SketchObject* interior = Make(kKindPolygonInterior, kBox);
  SketchObject* point = Make(kKindPoint, kBox);
  Make(kKindPoint, kBox);
  SelectObject(picture);
  SelectObject(interior);
  SelectObject(point);
  Draw(kAll);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{
                         "Pen 1 on", "DrawSelected 16", "Pen 1 off",                  // instead of the picture
                         "Draw 4", "Pen 2 on", "DrawSelected 4", "Pen 2 off",         // above the interior
                         "Pen 10 on", "DrawSelected 1", "Pen 10 off", "Draw 1", "Draw 1"}));  // below the points
}

// The highlights come in the ring's order (first made first), whatever the
// order of selecting, leaving out undefined ones and those outside the
// redraw rectangle, and only the selected objects of the ring itself.
TEST_F(DrawSketchTest, HighlightsFollowTheRingWhateverTheSelectionOrder) {
  std::vector<SketchObject*> points;
  for (int i = 0; i < 6; ++i) points.push_back(Make(kKindPoint, {int16_t(10 * i), 10, int16_t(10 * i + 5), 15}));
  SketchObject* caption = Make(kKindCaption, kBox);
  SelectObject(points[4]);
  SelectObject(caption);
  SelectObject(points[1]);
  SelectObject(points[2]);
  SelectObject(points[5]);
  points[2]->defined = 0;
  auto highlighted = [&] {
    std::vector<int64_t> handles;
    for (const RecordedCall& c : ui_.Calls()) {
      if (c.name == "DrawSelected" && c.numbers[0] == kKindPoint) handles.push_back(c.numbers[1]);
    }
    return handles;
  };
  DrawSelectionHighlights(kPort, &kAll, points[0]->ringIndex);
  EXPECT_EQ(highlighted(), (std::vector<int64_t>{points[1]->handle, points[4]->handle, points[5]->handle}));
  ui_.ClearCalls();
  Rect16 left = {0, 0, 25, 100};  // only the first three points
  DrawSelectionHighlights(kPort, &left, points[0]->ringIndex);
  EXPECT_EQ(highlighted(), (std::vector<int64_t>{points[1]->handle}));
  ui_.ClearCalls();
  DeselectObject(points[5]);
  DeselectObject(points[1]);
  DeselectObject(points[2]);
  DrawSelectionHighlights(kPort, &kAll, points[0]->ringIndex);
  EXPECT_EQ(highlighted(), (std::vector<int64_t>{points[4]->handle}));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Pen 10 on", "DrawSelected 1", "Pen 10 off"}));
  ui_.ClearCalls();
  DeselectObject(points[4]);
  DrawSelectionHighlights(kPort, &kAll, points[0]->ringIndex);
  EXPECT_TRUE(Drawn().empty()) << "a selected caption is not in the points' ring";
}

// The walk goes through lists of the shown objects, made again after a
// hide, a show or a change of the rings: hidden objects are left out and
// shown ones come back in their place; one hidden without the lists
// knowing is still left out; without memory for the lists the rings
// themselves are walked, the same drawing.
TEST_F(DrawSketchTest, HiddenObjectsAreLeftOutAndShownOnesComeBackInTheirPlace) {
  std::vector<SketchObject*> points;
  for (int i = 0; i < 5; ++i) points.push_back(Make(kKindPoint, kBox));
  auto handles = [&] {
    std::vector<int64_t> out;
    for (const RecordedCall& c : ui_.Calls()) {
      if (c.name == "Draw") out.push_back(c.numbers[1]);
    }
    return out;
  };
  Draw(kAll);
  const std::vector<int64_t> all = handles();
  ASSERT_EQ(all.size(), 5u);
  SetObjectHidden(points[1], kHiddenByUser, false);
  SetObjectHidden(points[3], kHiddenByUser, false);
  Draw(kAll);
  EXPECT_EQ(handles(), (std::vector<int64_t>{all[0], all[2], all[4]}));
  SetObjectHidden(points[3], kShown, false);
  Draw(kAll);
  EXPECT_EQ(handles(), (std::vector<int64_t>{all[0], all[2], all[3], all[4]}));
  points[2]->hidden = kHiddenByUser;  // written straight into the object
  Draw(kAll);
  EXPECT_EQ(handles(), (std::vector<int64_t>{all[0], all[3], all[4]}));
  points[2]->hidden = kShown;
  SketchObject* late = Make(kKindPoint, kBox);  // a change of the ring makes the lists again
  Draw(kAll);
  std::vector<int64_t> withLate = handles();
  EXPECT_EQ(withLate.size(), 5u);
  {
    ScopedAllocFaults faults({.exhausted = true});
    SetObjectHidden(points[0], kHiddenByUser, false);
    Draw(kAll);
  }
  std::vector<int64_t> expected = withLate;
  std::erase(expected, static_cast<int64_t>(points[0]->handle));
  EXPECT_EQ(handles(), expected) << "drawn through the ring without the lists";
  EXPECT_EQ(std::count(expected.begin(), expected.end(), static_cast<int64_t>(late->handle)), 1);
}

TEST_F(DrawSketchTest, PickHighlightedObjectsAreDrawnLastAtMostTwoPerRing) {
  SketchObject* a = Make(kKindPoint, kBox);
  SketchObject* b = Make(kKindPoint, kBox);
  SketchObject* c = Make(kKindPoint, kBox);
  SketchObject* d = Make(kKindPoint, kBox);
  a->drawFlags = b->drawFlags = c->drawFlags = kDrawPicked;
  Draw(kAll);
  // The ring is walked from its last object back: free points are put first,
  // so it reads d, c, b, a from first to last and is walked a, b, c, d.
  std::vector<uint32_t> order;
  for (const RecordedCall& call : ui_.CallsNamed("Draw")) order.push_back(static_cast<uint32_t>(call.numbers[1]));
  EXPECT_EQ(order, (std::vector<uint32_t>{c->handle, d->handle, b->handle, a->handle}));
}

TEST_F(DrawSketchTest, APictureHoldsOnlyTheSelectedObjectsEachAsAGroup) {
  SketchObject* shown = Make(kKindPoint, kBox);
  Make(kKindPoint, kBox);
  SketchObject* caption = Make(kKindCaption, {30, 30, 40, 40});
  SelectObject(shown);
  SelectObject(caption);
  Draw({}, kDrawPicture);  // an empty rectangle is not refused here, but nothing lies near it
  EXPECT_EQ(Drawn(), std::vector<std::string>{});
  Draw(kAll, kDrawPicture);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"BeginGdiCommentGroup", "DrawScaled 0", "EndGdiCommentGroup",
                                                "BeginGdiCommentGroup", "DrawScaled 1", "EndGdiCommentGroup"}));
  auto groups = ui_.CallsNamed("BeginGdiCommentGroup");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].pointers[0], kPort);
  Draw(kAll, kDrawPrint);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"DrawScaled 0", "DrawScaled 1", "DrawScaled 1"}));
}

TEST_F(DrawSketchTest, TheRedrawRectangleIsTheInvalidRectangleGrownBySeven) {
  SketchObject* inside = Make(kKindPoint, {15, 15, 16, 16});
  Make(kKindPoint, {18, 18, 20, 20});
  Draw({0, 0, 10, 10});
  auto calls = ui_.CallsNamed("Draw");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].numbers[1], inside->handle);
  Draw({0, 0, 0, 0});  // empty: nothing on screen
  EXPECT_TRUE(ui_.CallsNamed("Draw").empty());
}

TEST_F(DrawSketchTest, RedrawSidesStayInsideTheirRangeWithoutWrapping) {
  struct Case {
    Rect16 in, out;
  } cases[] = {
      {{0, 0, 10, 10}, {-7, -7, 17, 17}},
      {{-32761, -32760, 32760, 32761}, {-32761, -32760, 32760, 32761}},  // outside or on the edge: as they are
      {{-32755, -32759, 32755, 32759}, {-32760, -32760, 32760, 32760}},  // stop at the edge
      {{-32768, -32768, 32767, 32767}, {-32768, -32768, 32767, 32767}},
  };
  for (const Case& c : cases) {
    Rect16 r = RedrawRectangle(c.in);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST_F(DrawSketchTest, TracedMovingObjectsGoIntoTheTraceLayer) {
  page()->window = {0, 0, 15, 100};
  SketchObject* p = Make(kKindPoint, kBox);
  p->trace = 1;
  p->motionState = 6;
  Make(kKindPoint, kBox)->trace = 1;  // traced, not moving
  ActivateCurrentPage();
  ClearStaleCommandGroups();
  Draw(kAll);
  EXPECT_EQ(ui_.CallsNamed("BeginObjectFade").size(), 1u);
  EXPECT_EQ(page()->traceArea.left, 10);
  EXPECT_EQ(page()->traceArea.right, 15);  // inside the window
  EXPECT_TRUE(StaleCommandGroups() & (1u << 13));
}

TEST_F(DrawSketchTest, LabelsThatFollowTheGeometryAreDrawnWithTheirObjects) {
  MutableObjectKind(kKindPoint)->labelFollowsGeometry = LabelFollows;
  SketchObject* p = Make(kKindPoint, kBox);
  Make(kKindCaption, kBox)->label.shown = 1;  // a caption's label never follows
  p->label.shown = 1;
  p->label.origin = 6;
  p->label.width = 8;
  p->label.height = 8;
  std::memcpy(p->label.inlineText, "A", 2);
  Draw(kAll);
  auto labels = ui_.CallsNamed("DrawStyledText");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text[0], "A");
}

TEST_F(DrawSketchTest, TheDrawnExtentReplacesThePageExtentAndObserversFollow) {
  Make(kKindPoint, {10, 10, 20, 20});
  Make(kKindPoint, {500, 500, 510, 510});  // outside the redraw rectangle, but in the extent
  static std::vector<const Rect16*> seen;
  seen.clear();
  UpdateObserver everyPage{}, otherPage{};
  AddUpdateObserver(&everyPage, [](UpdateObserver*, const Rect16* r, DrawPort*) { seen.push_back(r); }, nullptr);
  AddUpdateObserver(&otherPage, [](UpdateObserver*, const Rect16*, DrawPort*) { seen.push_back(nullptr); },
                    reinterpret_cast<Sketch*>(0x10));
  Rect16 r = kAll;
  ui_.ClearCalls();
  DrawSketchRect(kPort, &r);
  EXPECT_EQ(page()->extent.right, 510);
  EXPECT_EQ(ui_.CallsNamed("ScheduleExtentUpdate").size(), 1u);
  EXPECT_EQ(seen, std::vector<const Rect16*>{&r});
  DrawSketchRect(kPort, &r);
  EXPECT_EQ(ui_.CallsNamed("ScheduleExtentUpdate").size(), 1u);  // unchanged now
  RemoveUpdateObserver(&everyPage);
  RemoveUpdateObserver(&otherPage);
}

TEST_F(DrawSketchTest, ObserversRunOldestFirstAndMayRemoveThemselves) {
  static std::vector<int> order;
  static UpdateObserver first{}, second{}, third{};
  order.clear();
  AddUpdateObserver(&first, [](UpdateObserver*, const Rect16*, DrawPort*) { order.push_back(1); }, nullptr);
  AddUpdateObserver(&second, [](UpdateObserver* self, const Rect16*, DrawPort*) {
    order.push_back(2);
    RemoveUpdateObserver(self);
    RemoveUpdateObserver(&third);
  }, nullptr);
  AddUpdateObserver(&third, [](UpdateObserver*, const Rect16*, DrawPort*) { order.push_back(3); }, nullptr);
  EXPECT_EQ(NotifyUpdateObservers(nullptr, kPort), 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(NotifyUpdateObservers(nullptr, kPort), 1);
  RemoveUpdateObserver(&first);
  EXPECT_EQ(NotifyUpdateObservers(nullptr, kPort), 0);
}

}  // namespace
