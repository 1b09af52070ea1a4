// The page extent and the invalid rectangle.
#include <gtest/gtest.h>

#include "core/base/screen_rects.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/page_extent.h"
#include "core/model/selection.h"
#include "core/services/display_metrics.h"
#include "core/services/output_state.h"
#include "tests/support/page_fixture.h"

namespace {

// Places points, segments and loci at known coordinates, runs the extent functions and compares
// the resulting rectangles edge by edge. An extent is the union of what each counted object
// contributes, with right and bottom lying one past the last pixel. ComputeSketchExtent stores the
// result in the page, while UpdateSketchExtent also asks the interface for a new scroll range when
// it differs.
class PageExtentTest : public PageFixture {
 protected:
  // Overwrites both rectangles after creation, so a test picks a locus's width and place directly
  // instead of deriving them from a construction.
  SketchObject* Locus(Rect16 bounds, Rect16 defining) {
    CreationSpec spec{kCodeIndependent, 0, kShown, kKindLocus, kLineNormal, 37, 0};
    int32_t status;
    SketchObject* o = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
    o->defined = 1;
    o->bounds = bounds;
    o->definingBounds = defining;
    return o;
  }
};

bool Same(const Rect16& a, const Rect16& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PageExtentTest, AVerticalSegmentAloneStillGivesTheExtent) {
  SketchObject* s = Construct(kCodeSegment, {FreePoint(50, 10), FreePoint(50, 90)});
  // Points hidden, only the segment counts; its defining rectangle has no width.
  FirstParent(s)->hidden = kHiddenBySystem;
  ObjectAt(s->parents, 1)->hidden = kHiddenBySystem;
  // Confirms the premise: left and right are both 50, which a plain union would take for empty.
  // The extent widens it by one, to 50..51.
  ASSERT_EQ(s->definingBounds.left, s->definingBounds.right);
  ComputeSketchExtent(false);
  EXPECT_TRUE(Same(page()->extent, {50, 10, 51, 90}));
  s->hidden = kHiddenByUser;
  ComputeSketchExtent(false);
  EXPECT_TRUE(IsEmptyRect(page()->extent));
}

TEST_F(PageExtentTest, LabelsCountAndUndefinedObjectsDoNot) {
  SketchObject* p = FreePoint(10, 10);  // bounds (7, 7, 14, 14)
  SketchObject* q = FreePoint(500, 500);
  q->defined = 0;
  p->label.shown = 1;
  p->label.positionX = 10;
  p->label.positionY = 0;
  p->label.width = 30;
  p->label.height = 12;
  ComputeSketchExtent(false);
  // The label is placed from the corner of the bounds: 7 + 10 + 30 = 47 across and 7 + 0 + 12 = 19
  // down. The undefined point at (500, 500) adds nothing.
  EXPECT_TRUE(Same(page()->extent, {7, 7, 47, 19}));
}

TEST_F(PageExtentTest, WideLociCountOnlyInsideTheWindowWhenAsked) {
  page()->window = {0, 0, 400, 300};
  int32_t limit = WideLocusLimit();
  EXPECT_EQ(limit, 7 * g_displayMetrics.ThickPenWidth);
  Locus({-5000, -5000, 5000, 5000}, {-5000, 100, 5000, 200});
  Locus({10, 10, static_cast<int16_t>(10 + limit), 20}, {-30, 10, 20, 20});  // not wider than the limit
  ComputeSketchExtent(true);
  // The first locus is wider than the limit, so its defining rectangle is cut to the window,
  // giving (0, 100, 400, 200). The second is exactly at the limit and counts uncut, which keeps
  // the left edge at -30.
  EXPECT_TRUE(Same(page()->extent, {-30, 10, 400, 200}));
  ComputeSketchExtent(false);
  EXPECT_TRUE(Same(page()->extent, {-5000, 10, 5000, 200}));
}

TEST_F(PageExtentTest, TheScrollRangeIsAskedForOnlyWhenTheExtentChanged) {
  FreePoint(10, 10);
  UpdateSketchExtent(false);
  UpdateSketchExtent(false);
  EXPECT_EQ(ui_.CallsNamed("ScheduleExtentUpdate").size(), 1u);
  FreePoint(100, 100);
  UpdateSketchExtent(false);
  EXPECT_EQ(ui_.CallsNamed("ScheduleExtentUpdate").size(), 2u);
}

TEST_F(PageExtentTest, TheSelectionExtentCoversTheSelectedObjectsOnly) {
  SketchObject* a = FreePoint(10, 10);
  FreePoint(200, 200);
  SketchObject* s = Construct(kCodeSegment, {a, FreePoint(10, 50)});
  SelectObject(s);
  Rect16 r;
  SelectionExtent(&r, false, false);
  EXPECT_TRUE(Same(r, s->bounds));
  SelectionExtent(&r, true, false);
  EXPECT_TRUE(Same(r, {10, 10, 11, 50}));
  SelectObject(a);
  SelectionExtent(&r, true, false);
  // The segment's defining rectangle joined with the point's (7, 7, 14, 14); the unselected point
  // at (200, 200) stays out.
  EXPECT_TRUE(Same(r, {7, 7, 14, 50}));
}

TEST_F(PageExtentTest, TracesInsideTheWindowCountWhilePrinting) {
  page()->window = {0, 0, 100, 100};
  page()->traceArea = {50, 50, 150, 150};
  Rect16 kept;
  KeptAreaInWindow(&kept);
  EXPECT_TRUE(Same(kept, {50, 50, 100, 100}));
  ComputeSketchExtent(false);
  EXPECT_TRUE(IsEmptyRect(page()->extent));
  g_outputState.outputFlag = 1;
  ComputeSketchExtent(false);
  // The flag is global, so it is put back before later tests can see it.
  g_outputState.outputFlag = 0;
  EXPECT_TRUE(Same(page()->extent, {50, 50, 100, 100}));
}

TEST_F(PageExtentTest, RecomputingEverythingInvalidatesTheNewAndOldAreas) {
  SketchObject* p = FreePoint(10, 10);
  // Creating the point may already have invalidated its area, so the rectangle is emptied to
  // measure the recompute alone.
  EmptyRect(&page()->invalidRect);
  RecomputeAllObjects(false);
  EXPECT_TRUE(Same(page()->invalidRect, p->bounds));
}

TEST_F(PageExtentTest, ResettingTheViewsEmptiesTheTraceArea) {
  page()->traceArea = {1, 1, 5, 5};
  ActivateCurrentPage();
  ClearStaleCommandGroups();
  ResetSketchViews(page());
  EXPECT_TRUE(IsEmptyRect(page()->traceArea));
  EXPECT_EQ(ui_.CallsNamed("ResetViewImages").size(), 1u);
  EXPECT_TRUE(StaleCommandGroups() & (1u << 13));
}

}  // namespace
