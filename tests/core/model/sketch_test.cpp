// Pages: a new page's state, the current and the front page, disposing of
// pages (the front one, one that is not current, many with objects), names.
#include <gtest/gtest.h>

#include <string>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/screen_rects.h"
#include "core/base/units.h"
#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "tests/support/page_fixture.h"

namespace {

// Holds no page of its own: each test makes and disposes of its pages, so creation and disposal
// can be tested themselves. The recorded UI calls are looked up by name.
class SketchTest : public ::testing::Test {
 protected:
  RecordingUi ui_;
  FactoryPrefs prefs_;
  TestConstructions constructions_;
};

TEST_F(SketchTest, ANewPageStartsEmptyWithTheWholeAreaInvalid) {
  // Set before the page is made, because NewSketch copies the preferences at that moment.
  g_prefs.document.traceFading = 5;
  Sketch* page = NewSketch(0, nullptr);
  ASSERT_NE(page, nullptr);
  // The new invalid area stops 128 short of the 16-bit limits on each side: -32768 + 128 is -32640
  // and 32767 - 128 is 32639.
  EXPECT_EQ(page->invalidRect.left, -32640);
  EXPECT_EQ(page->invalidRect.top, -32640);
  EXPECT_EQ(page->invalidRect.right, 32639);
  EXPECT_EQ(page->invalidRect.bottom, 32639);
  // Left beyond right makes the trace area empty. With the edges at opposite 16-bit extremes, a
  // union by minimum and maximum takes over the first real rectangle unchanged.
  EXPECT_EQ(page->traceArea.left, 32767);
  EXPECT_EQ(page->traceArea.right, -32768);
  EXPECT_EQ(page->creationContext, kCreateInteractive);
  EXPECT_EQ(page->prefs.traceFading, 5);  // a copy of the document preferences
  EXPECT_EQ(page->firstObject, nullptr);
  EXPECT_EQ(page->selectionHead, nullptr);
  EXPECT_EQ(page->motion.page, page);
  EXPECT_EQ(page->labelSequences[0].round, 1);  // "t" has one letter
  EXPECT_EQ(page->labelSequences[1].round, 0);
  EXPECT_EQ(ui_.CallsNamed("InitPrintSettings").size(), 1u);
  {
    ScopedCurrentPage current(page);
    // A null rectangle sets the area to a fixed 20000 each way instead of joining it, since a
    // union could not shrink the initial -32640. The result points at the page's own invalidRect,
    // which is why emptying it below affects the page.
    Rect16* invalid = UnionDirtyRect(nullptr);
    EXPECT_EQ(invalid->left, -20000);
    EXPECT_EQ(invalid->bottom, 20000);
    Rect16 small = {0, 0, 10, 10};
    // Without this the right edge would stay at 20000 and the small rectangle would not show.
    EmptyRect(invalid);
    UnionDirtyRect(&small);
    EXPECT_EQ(page->invalidRect.right, 10);
  }
  DisposeSketch(page);
}

TEST_F(SketchTest, APageThatCannotBeMadeLeavesNothingBehind) {
  int64_t blocks = EngineLiveBlocks();
  // First the very first allocation fails, then the second. In the latter case the block already
  // obtained must be given back for the live count to match.
  for (uint32_t fail = 0; fail < 2; ++fail) {
    ScopedAllocFaults faults({.succeedFirst = fail});
    EXPECT_EQ(NewSketch(0, nullptr), nullptr);
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks);
}

TEST_F(SketchTest, TheCurrentPageBringsItsPoolItsUnitsAndTheFrontFlag) {
  Sketch* p = NewSketch(0, nullptr);
  Sketch* q = NewSketch(0, nullptr);
  q->prefs.distanceUnit = kUnitInches;
  q->prefs.angleUnit = kAngleRadians;
  Sketch* previous = nullptr;
  // The page that was current is reported through the second argument and also returned, as the
  // switch to q below shows.
  SetCurrentPage(p, &previous);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(CurrentListPool(), p->listPool);
  ActivateCurrentPage();
  EXPECT_EQ(FrontPage(), p);
  EXPECT_TRUE(CurrentIsFront());
  EXPECT_EQ(SetCurrentPage(q), p);
  EXPECT_FALSE(CurrentIsFront());
  EXPECT_EQ(CurrentPageUnits().distanceUnit, kUnitInches);
  EXPECT_EQ(CurrentPageUnits().angleUnit, kAngleRadians);
  SetCurrentPage(p);
  EXPECT_TRUE(CurrentIsFront());
  // Clearing the current page drops its list pool too but leaves p as the front page: current and
  // front are separate states.
  SetCurrentPage(nullptr);
  EXPECT_FALSE(CurrentIsFront());
  EXPECT_EQ(CurrentListPool(), nullptr);
  EXPECT_EQ(FrontPage(), p);
  DisposeSketch(p);
  DisposeSketch(q);
}

TEST_F(SketchTest, ActivatingAPageMakesItFrontAndDueAndEverythingStale) {
  Sketch* p = NewSketch(0, nullptr);
  SetCurrentPage(p);
  // Any nonzero deadline will do; it shows that activation resets it to 0, which makes the next
  // frame due at once.
  p->motion.frameDeadline = 12345;
  ClearStaleCommandGroups();
  ActivateCurrentPage();
  EXPECT_EQ(p->motion.frameDeadline, 0u);
  EXPECT_EQ(StaleCommandGroups(), 0xFFFEu);  // groups 1 to 15
  // With no page current there is just no front page afterwards.
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
  EXPECT_EQ(FrontPage(), nullptr);
  EXPECT_FALSE(CurrentIsFront());
  DisposeSketch(p);
}

TEST_F(SketchTest, DisposingOfTheFrontPageLeavesNoFrontPage) {
  Sketch* p = NewSketch(0, nullptr);
  SetCurrentPage(p);
  ActivateCurrentPage();
  FreePoint(1, 2);
  // The tick's queue entry lies inside the page, so disposal has to take it out of the idle queue
  // or the queue would point into freed memory.
  StartSketchTick(p);
  DisposeSketch(p);
  EXPECT_EQ(FrontPage(), nullptr);
  EXPECT_EQ(CurrentPage(), nullptr);
  FlushCommandState();  // the menu refresh the activation queued
  EXPECT_EQ(FirstIdleTask(), nullptr);  // its tick left the queue
}

TEST_F(SketchTest, DisposingOfAPageThatIsNotCurrentKeepsTheCurrentOne) {
  Sketch* p = NewSketch(0, nullptr);
  Sketch* q = NewSketch(0, nullptr);
  SetCurrentPage(p);
  FreePoint(1, 2);
  {
    // Makes q current just for this block, so that it gets an object in its own pool, and then
    // returns to p.
    ScopedCurrentPage other(q);
    FreePoint(3, 4);
  }
  DisposeSketch(q);
  EXPECT_EQ(CurrentPage(), p);
  EXPECT_EQ(CurrentListPool(), p->listPool);
  SetCurrentPage(nullptr);
  DisposeSketch(p);
}

TEST_F(SketchTest, AHundredPagesWithObjectsLeaveNoMemoryBehind) {
  int64_t blocks = 0;
  uint32_t handles = 0;
  for (int i = 0; i < 101; ++i) {
    // The first round is left out of the baseline, so 100 of the 101 pages are measured.
    if (i == 1) {  // the first page made the handle table; count from here on
      blocks = EngineLiveBlocks();
      handles = LiveObjectHandles();
    }
    Sketch* page = NewSketch(0, nullptr);
    ASSERT_NE(page, nullptr);
    {
      ScopedCurrentPage current(page);
      SketchObject* a = FreePoint(i, 0, true);
      SketchObject* b = FreePoint(0, i, true);
      SketchObject* s = Construct(kCodeSegment, {a, b}, {}, true);
      Construct(kCodeMidpoint, {s}, {}, true);
      // The name is a separate copy, so disposal has to free it along with the objects for the
      // block count to return to the baseline.
      ASSERT_EQ(SetSketchName(page, "page"), kResultOk);
    }
    DisposeSketch(page);
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks);
  EXPECT_EQ(LiveObjectHandles(), handles);
}

TEST_F(SketchTest, PageNamesAreCopiedAndCutAtEightyCharacters) {
  Sketch* page = NewSketch(0, nullptr);
  std::string name;
  // Each of these characters takes 3 bytes in UTF-8, so 90 make 270 bytes and the cut at 80
  // characters leaves 240. A limit of 80 bytes would end inside the 27th character.
  for (int i = 0; i < 90; ++i) name += "页";
  ASSERT_EQ(SetSketchName(page, name.c_str()), kResultOk);
  EXPECT_EQ(std::string(page->name), name.substr(0, 80 * 3));
  // A null name is valid and removes the current one, so the failed call below starts from no name
  // and must leave it that way.
  ASSERT_EQ(SetSketchName(page, nullptr), kResultOk);
  EXPECT_EQ(page->name, nullptr);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(SetSketchName(page, "x"), kResultOutOfMemory);
  }
  EXPECT_EQ(page->name, nullptr);
  DisposeSketch(page);
}

}  // namespace
