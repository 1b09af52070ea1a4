// Construction transfer: copying the selection into a stored construction
// and pasting it into the same or a second page, defining a custom tool
// from the selection and applying it with the pointer, and the rules that
// work out the types of a tool's givens.
#include "interact/tools/construction_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_visibility.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/storage/record_stream.h"
#include "core/undo/undo.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/construction.h"
#include "interact/tools/construction_mapping.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_definition.h"
#include "interact/tools/tool_given_types.h"
#include "interact/tools/tool_list.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/data/object_values.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "tests/interact/positions.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"
#include "text/labels/auto_labels.h"

namespace {

using Objects = std::vector<SketchObject*>;

/* A page of its own (0, 0, 800, 600), made the front page for a scope. */
class SecondPage {
 public:
  // The members are initialised in the order they are declared, so the page exists before
  // SetCurrentPage receives it. That call returns the page that was current, which the destructor
  // puts back.
  SecondPage() : page_(NewSketch(0, nullptr)), previous_(SetCurrentPage(page_)) {
    // The paste tests work out their centring from this 800 by 600 window.
    page_->window = {0, 0, 800, 600};
    ActivateCurrentPage();
  }
  ~SecondPage() {
    // The page is disposed of first, and the earlier page is then made current and activated, so a
    // test can go on with the harness's page after the scope.
    DisposeSketch(page_);
    SetCurrentPage(previous_);
    ActivateCurrentPage();
  }
  Sketch* page() { return page_; }

 private:
  Sketch* page_;
  Sketch* previous_;
};

// Takes in hidden objects too, which the paste tests rely on to see endpoints that came along
// unselected.
Objects OrderOfPage(const Sketch* page) {
  Objects out;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) out.push_back(o);
  return out;
}

int32_t CountCode(const Sketch* page, int32_t code) {
  int32_t n = 0;
  // Adds the comparison itself, 1 or 0 for each object; hidden ones count as well.
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) n += o->constructionCode == code;
  return n;
}

void Label(SketchObject* o, const char* text) {
  // A failed ASSERT returns from this helper only; the calling test carries on with the label not
  // marked as typed.
  ASSERT_EQ(StoreLabelText(o, text), kResultOk);
  o->label.origin = kLabelTyped;
}

class TransferTest : public ::testing::Test {
 protected:
  // Runs after the harness member has been constructed.
  TransferTest() { StreamTableCreate(); }
  ~TransferTest() override {
    // The current tool is cleared before the stored construction is freed. This body also runs
    // before the members are destroyed, so the harness is still there for both calls.
    SetCurrentTool(nullptr, nullptr);
    FreeStoredConstruction(stored_);
  }

  /* Copies the selection; the stored construction is freed with the test. */
  Sketch* Copy(Rect16* extent, bool cut = false) {
    // Frees the result of an earlier call, so a test may copy twice but must not use the first
    // pointer afterwards. Setting the member to null keeps the destructor from freeing it again if
    // the new copy fails.
    FreeStoredConstruction(stored_);
    stored_ = nullptr;
    EXPECT_EQ(CopySelectionToConstruction(cut, &stored_, extent), kResultOk);
    return stored_;
  }

  /* A tool defined from the objects (selected in this order), named at once. */
  Sketch* Define(std::initializer_list<SketchObject*> chosen) {
    // Starts from an empty selection, so the tool holds just what is passed in and what that
    // depends on. The answer has to be queued before the call that opens the dialog. The defined
    // tool also becomes the current one, and the test that asked for it frees it.
    DeselectAll();
    for (SketchObject* o : chosen) SelectObject(o);
    s.ui().QueueAnswerFor("RunNewToolDialog", 1);
    Sketch* tool = nullptr;
    EXPECT_EQ(DefineToolFromSelection(nullptr, &tool), kResultOk);
    return tool;
  }

  /* The tool of a segment AB and its midpoint, defined from A, B, AB and M. */
  Sketch* MidpointTool() {
    SketchObject* a = s.Point(100, 100);
    SketchObject* b = s.Point(300, 100);
    SketchObject* ab = s.Build(kCodeSegment, {a, b});
    return Define({a, b, ab, s.Build(kCodeMidpoint, {ab})});
  }

  NoObjectLeft noObjectLeft_;
  SketchHarness s;
  Sketch* stored_ = nullptr;
};

TEST_F(TransferTest, ASegmentCopiedAloneTakesItsEndpointsAlongHidden) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 200);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SelectObject(ab);
  Rect16 extent{};
  Sketch* stored = Copy(&extent);
  ASSERT_NE(stored, nullptr);
  // The segment needs both endpoints, so they are stored as the 2 givens although only the segment
  // was selected. Parents come before dependents: the points at 0 and 1, the segment at 2.
  EXPECT_EQ(stored->givenCount, 2);
  ASSERT_EQ(stored->toolObjectCount, 3);
  EXPECT_EQ(stored->toolObjects[0]->constructionCode, kCodeIndependent);
  EXPECT_EQ(stored->toolObjects[0]->hidden, kHiddenByUser) << "not selected: stored hidden";
  EXPECT_EQ(stored->toolObjects[2]->constructionCode, kCodeSegment);
  EXPECT_EQ(stored->toolObjects[2]->hidden, kShown);
  EXPECT_EQ(stored->creationContext, kCreateStoredConstruction);
  // The copy must leave no working marks behind: each script index on the source page is back at
  // -1.
  for (SketchObject* o : OrderOfPage(s.page())) EXPECT_EQ(o->scriptIndex, -1);
  EXPECT_EQ(s.page()->toolObjects, nullptr) << "the source keeps none of the copy's fields";
}

TEST_F(TransferTest, PastingIntoASecondPageCentresTheCopyAndStepsTwentyPixels) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 200);
  SelectObject(s.Build(kCodeSegment, {a, b}));
  Rect16 extent{};
  Sketch* stored = Copy(&extent);
  SecondPage two;
  ASSERT_EQ(PasteConstruction(stored, extent), kResultOk);
  Objects made = OrderOfPage(two.page());
  ASSERT_EQ(made.size(), 3u);
  // This shift moves the middle of the extent to the middle of the window. An extent from 100 to
  // 300 across would give (800 - 100 - 300) / 2 = 200. The division is in whole numbers, so a half
  // pixel is dropped.
  double dx = (800 - extent.left - extent.right) / 2, dy = (600 - extent.top - extent.bottom) / 2;
  EXPECT_AT(made[0], 100 + dx, 100 + dy);
  EXPECT_AT(made[1], 300 + dx, 200 + dy);
  EXPECT_EQ(made[2]->constructionCode, kCodeSegment);
  EXPECT_EQ(ObjectAt(made[2]->parents, 0), made[0]);
  EXPECT_TRUE(made[2]->defined);
  EXPECT_EQ(SelectionOf(two.page()), (Objects{made[2]})) << "the hidden endpoints are not selected";
  UndoRecord* step = PageLastDone(two.page());
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->storedCode, kUndoActionPaste);
  ASSERT_EQ(PasteConstruction(stored, extent), kResultOk);
  // The first paste made objects 0 to 2, so index 3 is the first point of the second paste, 20
  // pixels further both ways.
  EXPECT_AT(OrderOfPage(two.page())[3], 120 + dx, 120 + dy);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  ASSERT_EQ(ReplayUndoRecord(1), kResultOk);
  EXPECT_TRUE(OrderOfPage(two.page()).empty()) << "each paste is one undo step";
}

TEST_F(TransferTest, ACopyThroughTheClipboardsBlockPastesIntoASecondPage) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* centre = s.Point(200, 300);
  SketchObject* circle = s.Build(kCodeCircleByPoint, {centre, a});
  SketchObject* m = s.Build(kCodeMidpoint, {ab});
  // Only these three are selected. Their free parents are the two endpoints and the centre; the
  // circle shares one endpoint with the segment, and that point must be pasted once, giving 3
  // independent points and not 4.
  for (SketchObject* o : {ab, circle, m}) SelectObject(o);
  void* block = nullptr;
  int32_t size = 0;
  Rect16 extent{};
  ASSERT_EQ(CopySelection(false, &block, &size, &extent), kResultOk);
  ASSERT_NE(block, nullptr);
  SecondPage two;
  ASSERT_EQ(PasteClipboardBlock(block, size, extent), kResultOk);
  EXPECT_EQ(CountCode(two.page(), kCodeIndependent), 3);
  EXPECT_EQ(CountCode(two.page(), kCodeSegment), 1);
  EXPECT_EQ(CountCode(two.page(), kCodeCircleByPoint), 1);
  EXPECT_EQ(CountCode(two.page(), kCodeMidpoint), 1);
  SketchObject* pasted = two.page()->lastObject;
  ASSERT_EQ(pasted->constructionCode, kCodeMidpoint);
  double dx = (800 - extent.left - extent.right) / 2, dy = (600 - extent.top - extent.bottom) / 2;
  EXPECT_AT(pasted, 200 + dx, 100 + dy);
  EXPECT_EQ(SelectionOf(two.page()).size(), 3u);
  // Four zeroed bytes are no complete construction. The paste has to report a fatal error and
  // leave the objects of the earlier paste as they were.
  void* damaged = EngineAlloc(4, kAllocZeroFill);
  EXPECT_TRUE(IsFatalError(PasteClipboardBlock(damaged, 4, extent)));
  EXPECT_EQ(CountCode(two.page(), kCodeMidpoint), 1) << "a damaged block pastes nothing";
}

TEST_F(TransferTest, PasteOffsetsFollowTheCounterAndTheScroll) {
  SelectObject(s.Point(150, 120));
  Rect16 unused{};
  Sketch* stored = Copy(&unused);
  // Fixed numbers replace the extent of the copy, so the offsets can be worked out by hand.
  const Rect16 extent{100, 100, 200, 150};
  // Looks at CurrentPage() on each call, so the same lambda serves the second page further down.
  auto pastedAt = [&]() {
    EXPECT_EQ(PasteConstruction(stored, extent), kResultOk);
    return SketchHarness::PositionOf(CurrentPage()->lastObject);
  };
  PointD p = pastedAt();
  EXPECT_EQ(p.x, 170);  // on the page copied from: 20 pixels on
  p = pastedAt();
  EXPECT_EQ(p.x, 190);
  EXPECT_EQ(p.y, 160);
  // A scrolled window ends the run of 20 pixel steps. The shift is now (100 + 900 - 100 - 200) / 2
  // = 350, which puts the point at x = 500.
  s.page()->window = {100, 0, 900, 600};
  p = pastedAt();
  EXPECT_EQ(p.x, 150 + (100 + 900 - 100 - 200) / 2) << "scrolled by 100: centred";
  {
    SecondPage two;
    // On another page the counting starts again with a centred paste: (800 - 300) / 2 = 250 across
    // and (600 - 250) / 2 = 175 down. The next paste adds 20 to each.
    p = pastedAt();
    EXPECT_EQ(p.x, 150 + 250);
    EXPECT_EQ(p.y, 120 + 175);
    p = pastedAt();
    EXPECT_EQ(p.x, 150 + 270);
    EXPECT_EQ(p.y, 120 + 195);
  }
}

TEST_F(TransferTest, ASelectedDependentPullsInWhatLiesBetweenAndCutTakesTheAncestors) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  SketchObject* m = s.Build(kCodeMidpoint, {ab});
  // The midpoint depends on the first point only through the segment, and the segment also needs
  // the second point. All 4 objects are therefore stored, and the two that were not selected are
  // hidden.
  SelectObject(a);
  SelectObject(m);
  Rect16 extent{};
  Sketch* stored = Copy(&extent);
  ASSERT_EQ(stored->toolObjectCount, 4);
  EXPECT_EQ(stored->givenCount, 2);
  EXPECT_EQ(stored->toolObjects[2]->constructionCode, kCodeSegment);
  EXPECT_EQ(stored->toolObjects[2]->hidden, kHiddenByUser);
  EXPECT_EQ(stored->toolObjects[3]->constructionCode, kCodeMidpoint);
  EXPECT_EQ(s.Selection(), (Objects{a, m})) << "a copy takes only undefined ancestors into the selection";
  DeselectAll();
  SelectObject(ab);
  // This copy frees the one before it, so the stored pointer from above is not used from here on.
  Copy(&extent, true);
  EXPECT_TRUE(IsSelected(a) && IsSelected(b)) << "a cut takes the endpoints too";
}

TEST_F(TransferTest, AFailedCopyLeavesTheSourceAsItWas) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SelectObject(s.Build(kCodeMidpoint, {s.Build(kCodeSegment, {a, b})}));
  int64_t live = EngineLiveBlocks();
  bool succeeded = false;
  // Lets the first n allocations succeed and fails after that, with n rising by one each time
  // round, so the copy breaks off at each of its allocations in turn. The loop ends at the first n
  // that is enough; 200 only stops it from running on.
  for (int64_t n = 0; !succeeded && n < 200; ++n) {
    Sketch* stored = nullptr;
    Rect16 extent{};
    ResultCode r;
    {
      // The faults end with this scope, so the checks that follow can allocate normally.
      ScopedAllocFaults faults({.succeedFirst = n});
      r = CopySelectionToConstruction(false, &stored, &extent);
    }
    // Checked after success as well as failure: neither way may leave marks or tool fields on the
    // source page.
    for (SketchObject* o : OrderOfPage(s.page())) ASSERT_EQ(o->scriptIndex, -1) << n;
    ASSERT_EQ(s.page()->toolObjects, nullptr) << n;
    ASSERT_EQ(s.page()->givensMap, nullptr) << n;
    succeeded = r == kResultOk;
    if (!succeeded) {
      EXPECT_EQ(stored, nullptr);
      EXPECT_EQ(EngineLiveBlocks(), live) << "allocation " << n;
    }
    FreeStoredConstruction(stored);
  }
  // Without this the test would also pass if the limit of 200 were reached and the copy had never
  // completed.
  EXPECT_TRUE(succeeded);
}

TEST_F(TransferTest, FreePointsAloneDefineNoTool) {
  SelectObject(s.Point(10, 10));
  SelectObject(s.Point(20, 20));
  Sketch* tool = nullptr;
  // Nothing is built from the two points, so there is no step for a tool to carry out. The refusal
  // comes before the dialog, and no name is asked for.
  EXPECT_EQ(DefineToolFromSelection(nullptr, &tool), kResultNoToolDefined);
  EXPECT_EQ(tool, nullptr);
  EXPECT_TRUE(s.ui().CallsNamed("RunNewToolDialog").empty());
}

TEST_F(TransferTest, CancellingTheNameGivesBackThePreviousTool) {
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  Sketch* earlier = Define({a, b, ab});
  ASSERT_NE(earlier, nullptr);
  ASSERT_EQ(GetCurrentToolSketch(nullptr), earlier);
  DeselectAll();
  for (SketchObject* o : {a, b, ab}) SelectObject(o);
  s.ui().QueueAnswerFor("RunNewToolDialog", 0);
  // Counted while the earlier tool exists, so the cancelled definition must free exactly what it
  // allocated itself.
  int64_t live = EngineLiveBlocks();
  Sketch* tool = nullptr;
  EXPECT_EQ(DefineToolFromSelection(nullptr, &tool), kResultNotShown);
  EXPECT_EQ(tool, nullptr);
  EXPECT_EQ(GetCurrentToolSketch(nullptr), earlier);
  EXPECT_EQ(EngineLiveBlocks(), live);
  FreeStoredConstruction(earlier);
}

TEST_F(TransferTest, UndefinedDependentsAreAskedAboutOnceAndIncludedOnYes) {
  // The two segments are horizontal and 50 pixels apart in height, so their intersection exists
  // but is undefined. It is left out of the returned list, and so is not selected.
  auto build = [&](double y) {
    SketchObject* a = s.Point(100, y);
    SketchObject* b = s.Point(200, y);
    SketchObject* c = s.Point(300, y + 50);
    SketchObject* d = s.Point(400, y + 50);
    SketchObject* ab = s.Build(kCodeSegment, {a, b});
    SketchObject* cd = s.Build(kCodeSegment, {c, d});
    s.Build(kCodeIntersectStraights, {ab, cd});  // segments that do not cross: undefined
    return std::vector<SketchObject*>{a, b, c, d, ab, cd};
  };
  // Two such groups give 12 selected objects, 8 of them free points, and 2 undefined
  // intersections. One question has to cover both.
  std::vector<SketchObject*> chosen = build(100), more = build(300);
  chosen.insert(chosen.end(), more.begin(), more.end());
  for (int answer : {0, 1}) {
    DeselectAll();
    for (SketchObject* o : chosen) SelectObject(o);
    // Clears the calls of the previous round, so that the count of 1 below holds for each answer
    // by itself.
    s.ui().ClearCalls();
    s.ui().QueueAnswerFor("ShowMessageBox", answer);
    s.ui().QueueAnswerFor("RunNewToolDialog", 1);
    Sketch* tool = nullptr;
    ASSERT_EQ(DefineToolFromSelection(nullptr, &tool), kResultOk);
    EXPECT_EQ(s.ui().CallsNamed("ShowMessageBox").size(), 1u) << "asked once";
    // Answer 0 leaves the intersections out and gives 12 objects; answer 1 adds both and gives 14.
    // The 8 givens are the same either way.
    EXPECT_EQ(tool->toolObjectCount, 12 + 2 * answer);
    EXPECT_EQ(tool->givenCount, 8);
    // The definition made the tool current, so it is taken out of use before it is freed.
    SetCurrentTool(nullptr, nullptr);
    FreeStoredConstruction(tool);
  }
}

TEST_F(TransferTest, AToolOfASegmentAndItsMidpointAppliesToTwoOtherPoints) {
  Sketch* tool = MidpointTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->givenCount, 2);
  // Both givens are points, type 4. The segment and the midpoint are the tool's steps, which with
  // the givens makes 4 objects.
  EXPECT_EQ(tool->givensMap[0].type, 4);
  EXPECT_EQ(tool->givensMap[1].type, 4);
  EXPECT_EQ(tool->toolObjectCount, 4);
  EXPECT_FALSE(std::string(tool->name).empty());
  SketchObject* c = s.Point(100, 400);
  SketchObject* d = s.Point(300, 500);
  // The objects the tool was defined from are still on the page, so the test compares with these
  // counts and not with zero.
  int32_t segments = CountCode(s.page(), kCodeSegment), midpoints = CountCode(s.page(), kCodeMidpoint);
  ASSERT_TRUE(StartCustomToolFromList(tool));
  EXPECT_EQ(ActiveTool(), kToolCustomInUse);
  int32_t depth = s.UndoDepth();
  s.Click(100, 400);
  s.Click(300, 500);
  EXPECT_EQ(CountCode(s.page(), kCodeSegment), segments + 1);
  EXPECT_EQ(CountCode(s.page(), kCodeMidpoint), midpoints + 1);
  SketchObject* made = s.page()->lastObject;
  ASSERT_EQ(made->constructionCode, kCodeMidpoint);
  SketchObject* cd = FirstParent(made);
  EXPECT_EQ(ObjectAt(cd->parents, 0), c);
  EXPECT_EQ(ObjectAt(cd->parents, 1), d);
  // Halfway between (100, 400) and (300, 500).
  EXPECT_AT(made, 200, 450);
  // The segment and its midpoint are recorded together as one step, and both are selected, but not
  // the two points that were clicked.
  EXPECT_EQ(s.UndoDepth(), depth + 1);
  EXPECT_EQ(s.Selection(), (Objects{cd, made}));
  EXPECT_EQ(ActiveTool(), kToolCustomInUse) << "the tool stays for the next construction";
  SelectTool(kToolTranslateArrow);
  FreeStoredConstruction(tool);
}

TEST_F(TransferTest, AToolWhoseGivensAreMatchedByLabelCompletesOnSelection) {
  ToolboxLayout* previous = nullptr;
  ASSERT_EQ(InstallToolboxLayout(NewDefaultToolboxLayout(), &previous), kResultOk);
  Sketch* tool = MidpointTool();
  ASSERT_NE(tool, nullptr);
  {
    // The labels belong to objects inside the tool, so the tool's own sketch is made the current
    // page while they are set.
    ScopedCurrentPage page(tool);
    for (int32_t i = 0; i < 2; ++i) {
      SketchObject* given = tool->toolObjects[i];
      Label(given, i == 0 ? "P" : "Q");
      given->label.flags |= kLabelAutoMatch;
    }
    Label(tool->toolObjects[3], "=Mid{1}{2}");  // the step's label, as the Script View gives it
  }
  // Called after the flags are set, since those mark the givens to be matched by label.
  SortAssumedFirst(tool);
  SketchObject* p = s.Point(100, 300);
  SketchObject* q = s.Point(500, 300);
  Label(p, "P");
  Label(q, "Q");
  ToolList* list = nullptr;
  ASSERT_TRUE(AppendTool(&list, tool, 0, 0));
  // There is no click after this. Both givens find their points on the page by the labels P and Q,
  // so choosing the tool is enough to run the whole construction.
  ASSERT_TRUE(SelectCustomTool(list, 0));
  SketchObject* made = s.page()->lastObject;
  ASSERT_EQ(made->constructionCode, kCodeMidpoint);
  EXPECT_EQ(ObjectAt(FirstParent(made)->parents, 0), p);
  EXPECT_EQ(ObjectAt(FirstParent(made)->parents, 1), q);
  EXPECT_EQ(LabelText(made), "MidPQ") << "the label template names the givens";
  EXPECT_EQ(ActiveTool(), kToolTranslateArrow) << "the default tool follows";
  EXPECT_FALSE(ConstructionRunning());
  bool released = false;
  // The tool is taken out of use first. Its entry is then cleared so that the list and the tool
  // are freed separately, each once.
  ReleaseCurrentToolIfIn(list, &released);
  EXPECT_TRUE(released);
  list->entries[0].tool = nullptr;
  FreeToolList(list);
  FreeStoredConstruction(tool);
  // Removes the layout installed at the start and hands it back through previous, to be freed
  // next.
  InstallToolboxLayout(nullptr, &previous);
  EngineFree(previous);
}

TEST_F(TransferTest, AFailedStepNeverDeletesAPointTheUserHad) {
  SketchObject* l1 = s.Build(kCodeSegment, {s.Point(100, 300), s.Point(300, 100)});
  SketchObject* l2 = s.Build(kCodeSegment, {s.Point(100, 100), s.Point(300, 300)});
  // The segments follow x + y = 400 and y = x, so the point lies at (200, 200), where the tool is
  // clicked later.
  SketchObject* x = s.Build(kCodeIntersectStraights, {l1, l2});
  Label(x, "X");
  ASSERT_EQ(SetObjectHidden(x, kHiddenByUser, false), kResultOk);
  SketchObject* t1 = s.Point(500, 500);
  SketchObject* t2 = s.Point(700, 500);
  Sketch* tool = Define({t1, t2, s.Build(kCodeSegment, {t1, t2})});
  ASSERT_NE(tool, nullptr);
  {
    ScopedCurrentPage page(tool);
    // The givens map holds a handle and not a pointer, so it is resolved while the tool is the
    // current page.
    SketchObject* given = ObjectFromHandle(tool->givensMap[0].object);
    Label(given, "X");
    given->label.flags |= kLabelAutoMatch;
  }
  int32_t segments = CountCode(s.page(), kCodeSegment);
  // The first given takes the hidden point by its label X, so one click supplies the second. Both
  // ends are then the same point and the step fails. Taking the step back may remove only what the
  // run itself made, and this point was there before.
  ASSERT_TRUE(StartCustomToolFromList(tool));
  s.Click(200, 200);  // the crossing: the hidden point is found again, and joined to itself
  EXPECT_TRUE(InOrder(x)) << "the user's point stays";
  EXPECT_EQ(x->hidden, kHiddenByUser);
  EXPECT_EQ(CountCode(s.page(), kCodeSegment), segments);
  EXPECT_EQ(ActiveTool(), kToolCustomInUse);
  SelectTool(kToolTranslateArrow);
  FreeStoredConstruction(tool);
}

TEST_F(TransferTest, CreatingANewToolAppendsItAndMakesItCurrent) {
  ToolList* list = nullptr;
  SelectObject(s.Point(10, 10));
  // The list is created even though no tool comes of it; it is left empty and not null, and the
  // user gets one message.
  EXPECT_EQ(CreateNewCustomToolIn(&list, nullptr), kResultNoToolDefined);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ToolCount(list), 0) << "no tool left behind";
  EXPECT_EQ(s.ui().CallsNamed("ShowMessageDialog").size(), 1u);
  SketchObject* a = s.Point(100, 100);
  SketchObject* b = s.Point(300, 100);
  SketchObject* ab = s.Build(kCodeSegment, {a, b});
  DeselectAll();
  for (SketchObject* o : {a, b, ab}) SelectObject(o);
  s.ui().QueueAnswerFor("RunNewToolDialog", 1);
  ASSERT_EQ(CreateNewCustomToolIn(&list, nullptr), kResultOk);
  ASSERT_EQ(ToolCount(list), 1);
  EXPECT_STREQ(list->entries[0].tool->name, "工具 #1");
  ToolList* current = nullptr;
  int32_t index = -1;
  ASSERT_TRUE(GetCurrentCustomTool(&current, &index));
  EXPECT_EQ(current, list);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(GetCurrentToolSketch(nullptr), list->entries[0].tool);
  // Fills the list up to its first growth step, counting the tool already in it, so that the next
  // append has to allocate.
  for (int i = 1; i < kToolListGrowth; ++i) ASSERT_TRUE(AppendTool(&list, nullptr, 0, 0));
  // The name is accepted with a proposal that is no tool's; then growing the list fails.
  s.ui().Services().RunNewToolDialog = [](char*, int32_t) {
    // Set from inside the dialog, so defining the tool works normally up to this moment. One more
    // allocation then succeeds and the following one fails.
    SetAllocFaultPlan({.succeedFirst = 1});
    return true;
  };
  int64_t live = EngineLiveBlocks();
  EXPECT_EQ(CreateNewCustomToolIn(&list, nullptr), kResultOutOfMemory);
  // Allocation is restored before the checks. The failed tool must be gone, the count unchanged
  // and the earlier tool current again.
  ClearAllocFaultPlan();
  EXPECT_EQ(ToolCount(list), kToolListGrowth);
  EXPECT_EQ(GetCurrentToolSketch(nullptr), list->entries[0].tool) << "the tool current before is back";
  EXPECT_EQ(EngineLiveBlocks(), live);
  bool released = false;
  ReleaseCurrentToolIfIn(list, &released);
  SetCurrentTool(nullptr, nullptr);
  FreeStoredConstruction(list->entries[0].tool);
  list->entries[0].tool = nullptr;
  FreeToolList(list);
}

TEST(LabelTemplateTest, NumbersInBracesBecomeLabels) {
  static const char* const kLabels[] = {"", "A", "B", "C"};
  // Only 1 to 3 have a label; other numbers, such as 0 and 9, must come out as a question mark.
  auto label = [](int32_t n, const void*) -> std::string_view { return n >= 1 && n <= 3 ? kLabels[n] : ""; };
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"Mid{1}{2}", "MidAB"},
      {"{3}-{9}", "C-?"},
      {"{0}", "?"},
      {"{99999999999999999999}", "?"},
      {"{x}{1", "{x}{1"},
      {"a{}b", "a{}b"},
  };
  char out[256];
  for (const Case& c : cases) {
    ExpandLabelTemplate(c.text, label, nullptr, out, sizeof out);
    EXPECT_STREQ(out, c.result) << c.text;
  }
  std::string many;
  for (int i = 0; i < 200; ++i) many += "{1}";
  // The template is 600 characters long but its result only 200, so the limit applies to the
  // result and not to the template.
  EXPECT_EQ(ExpandLabelTemplate(many, label, nullptr, out, sizeof out), 200u);
  std::string wide(300, 'w');
  EXPECT_EQ(ExpandLabelTemplate(wide, label, nullptr, out, sizeof out), 255u) << "cut at 255 while built";
  // A buffer of 2 holds one character and the terminator. The return value is the length written,
  // not the length that would have been needed.
  EXPECT_EQ(ExpandLabelTemplate("{1}{2}", label, nullptr, out, 2), 1u);
  EXPECT_STREQ(out, "A");
}

TEST(ToolGivenTypesTest, MergingNarrowsToTheCommonType) {
  struct Case {
    int32_t a, b, merged;
  } cases[] = {
      {4, 4, 4},    {1, 4, 4},    {14, 7, 14},  {4, 14, kNoCommonType},
      {14, 68, 14},  // a segment is a segment or distance
      {43, 68, 43},
      {22, 70, 22},
      {8, 70, 22},   // the alternative of the union that is a curve
      {5, 70, 70},   // both alternatives are path objects
      {70, 69, 69},  // the union within the other
      {71, 22, 22},
      {68, 70, kNoCommonType},
  };
  // Each pair is merged in both orders, since the result must not depend on which use of a given
  // comes first. Type 1 gives way to the other type, and types with nothing in common give
  // kNoCommonType.
  for (const Case& c : cases) {
    EXPECT_EQ(MergeToolTypes(c.a, c.b), c.merged) << c.a << " " << c.b;
    EXPECT_EQ(MergeToolTypes(c.b, c.a), c.merged) << c.b << " " << c.a;
  }
}

TEST(ToolGivenTypesTest, RuleProgramsGiveEachParentItsType) {
  const uint32_t words[] = {
      7,  4,                          // 0: straight object, point
      kRuleEveryRemaining, 22,        // 2: circles
      kRuleIfType, 12, 14, 4,         // 4: a line stays a line, anything else a segment; then a point
      kRuleByCount, 2, 2, 34, 34, 4,  // 8: two parents: systems; otherwise a point
      kRuleGenericType,               // 14: the parent's generic type
  };
  // The arguments after the words are the program's start, the index of the parent, the number of
  // parents and the parent's type. Parent 1 of the program at 0 therefore reads word 1, which is
  // 4.
  EXPECT_EQ(RuleProgramType(words, 0, 0, 2, 1), 7);
  EXPECT_EQ(RuleProgramType(words, 0, 1, 2, 1), 4);
  // The repeating rule also answers for the last of six parents, although the program has only two
  // words.
  EXPECT_EQ(RuleProgramType(words, 2, 5, 6, 1), 22);
  EXPECT_EQ(RuleProgramType(words, 4, 0, 2, 12), 12);
  // Type 41 passes the test for 12, and the result is the 12 named in the rule, not the parent's
  // own type. Type 22 fails the test and takes the alternative, 14.
  EXPECT_EQ(RuleProgramType(words, 4, 0, 2, 41), 12) << "a parallel line is a line";
  EXPECT_EQ(RuleProgramType(words, 4, 0, 2, 22), 14);
  EXPECT_EQ(RuleProgramType(words, 4, 1, 2, 22), 4);
  EXPECT_EQ(RuleProgramType(words, 8, 1, 2, 1), 34);
  // With three parents the pair of 34s is skipped and the first parent reads the 4 behind it.
  EXPECT_EQ(RuleProgramType(words, 8, 0, 3, 1), 4);
  EXPECT_EQ(RuleProgramType(words, 14, 0, 1, 41), 12);
  EXPECT_EQ(RuleProgramType(words, 14, 3, 4, 41), 1) << "past the program's end: any object";
}

TEST(ToolGivenTypesTest, EverySignatureOfTheConstructionTableNamesAProgram) {
  for (int32_t code = 0; code < kConstructionCodeCount; ++code) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(code);
    // A signature is an offset into the rule words and must hit the start of a program, not its
    // middle. The one for any parents stands for no program and is passed over.
    if (row->parentSignature != kAnyParentsSignature) {
      EXPECT_TRUE(IsRuleProgramStart(row->parentSignature)) << code;
    }
  }
  std::span<const uint32_t> words = ParentTypeRuleWords();
  ASSERT_GT(words.size(), 2u);
  EXPECT_EQ(words[2], kRuleEveryRemaining);
}

TEST_F(TransferTest, MeasurementsAndParametersPasteWithTheirKindData) {
  SketchObject* ab = s.Build(kCodeSegment, {s.Point(100, 100), s.Point(300, 100)});
  SketchObject* length = s.Build(kCodeMeasureLength, {ab});
  // A precision and a label set by hand, so the checks on the pasted copy show that both travelled
  // with it.
  ValueDataOf(length)->precision = 3;
  Label(length, "len");
  CalculationDefinition def = {};
  def.definition.form = kFormPlain;
  // Room for the token has to be reserved before it is written, and the count is set to match. The
  // single token 7 makes a parameter whose value is 7.
  ASSERT_TRUE(ReserveCalcTokens(&def.definition, 1));
  def.definition.tokens[0] = 7;
  def.definition.count = 1;
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindCalculation, kLineNormal, 62, 0};
  SketchObject* parameter = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false);
  ASSERT_NE(parameter, nullptr);
  RecomputeObject(parameter, nullptr, true);
  // Only the measurement is selected, not its segment; the segment and endpoints have to come
  // along for the pasted length to have a value.
  SelectObject(length);
  SelectObject(parameter);
  void* block = nullptr;
  int32_t size = 0;
  Rect16 extent{};
  // Through the stored construction into the clipboard's block, read back and pasted.
  ASSERT_EQ(CopySelection(false, &block, &size, &extent), kResultOk);
  SecondPage two;
  ASSERT_EQ(PasteClipboardBlock(block, size, extent), kResultOk);
  SketchObject* pastedLength = nullptr;
  SketchObject* pastedParameter = nullptr;
  // Looked up by kind, because the page also holds the parents that came along.
  for (SketchObject* o : OrderOfPage(two.page())) {
    if (o->kind == kKindMeasurement) pastedLength = o;
    if (o->kind == kKindCalculation) pastedParameter = o;
  }
  ASSERT_NE(pastedLength, nullptr);
  ASSERT_NE(pastedParameter, nullptr);
  EXPECT_EQ(ValueDataOf(pastedLength)->precision, 3);
  EXPECT_EQ(LabelText(pastedLength), "len");
  double value = 0;
  ASSERT_TRUE(ObjectValue(pastedLength, &value));
  double original = 0;
  ASSERT_TRUE(ObjectValue(length, &original));
  // Pasting shifts both endpoints by the same amount, so the length measured on the second page
  // has to equal the original.
  EXPECT_DOUBLE_EQ(value, original);
  ASSERT_TRUE(ObjectValue(pastedParameter, &value));
  EXPECT_DOUBLE_EQ(value, 7);
}

}  // namespace
