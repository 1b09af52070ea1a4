// The command-state programs: the table walked once, the walker's own
// checks, the selection summary's counts and flags, the predicates at their
// tolerances, the relation of the first two objects, and the states the
// programs give for the selections the rows are about (with no page too).
#include "interact/commands/state_programs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/selection_summary.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "interact/commands/selection_state.h"
#include "kinds/geometry/points.h"
#include "tests/interact/commands/command_page.h"
#include "text/labels/label_placement.h"

namespace {

// --- The table -------------------------------------------------------------------------------

TEST(StateProgramTable, EveryProgramRowHasAProgramThatWalksCleanly) {
  int programs = 0;
  for (int32_t row = 0; row < kCommandRowCount; ++row) {
    const CommandRow* r = GetCommandRow(row);
    // The lookup comes before the filter, so rows with another state function go through it too; a
    // program is demanded just of the rows that pass the filter.
    StateProgramSpan span = StateProgramOf(r->stateArgument);
    if (r->stateFunction != kStateProgram) continue;
    ++programs;
    ASSERT_GT(span.length, 0) << "row " << row;
    std::span<const uint8_t> bytes = StateProgramBytes().subspan(span.offset, span.length);
    EXPECT_EQ(CheckStateProgram(bytes), "") << "row " << row;
  }
  // This counts rows, not distinct programs: rows can share a program, as the line styles do.
  EXPECT_EQ(programs, 84);
  EXPECT_EQ(StateProgramOf(kRowThin).offset, StateProgramOf(kRowDashed).offset) << "the line styles share one";
  EXPECT_EQ(StateProgramOf(kRowQuit).length, 0);
  // Row numbers just outside the table, at both ends, give an empty span, so a caller can test the
  // length without checking the range first.
  EXPECT_EQ(StateProgramOf(-1).length, 0);
  EXPECT_EQ(StateProgramOf(kCommandRowCount).length, 0);
}

TEST(StateProgramTable, TheWalkerRefusesWhatATranscriptionSlipWouldLeave) {
  // Clauses as bytes: [L, tests..., action]; the action is 0 text marks enabled handler high low.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* problem;
  };
  // In the first case the opening clause is 1 length byte, 4 bytes of test and 7 of action, which
  // makes 12; the closing clause is 1 + 7 = 8 with no tests. Most of the other cases spoil one
  // number in that shape. Counts run from 0 to 67, so 68 is the first index refused. The last
  // clause must have no tests, or a selection that fails the earlier clauses would reach the end
  // without an action.
  const Case cases[] = {
      {"a good program", {12, 1, 1, 1, 1, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, ""},
      {"a length short of its clause", {11, 1, 1, 1, 1, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, "past"},
      {"a length past the program", {30, 0, 4, 0, 0, 0, 0, 0}, "land"},
      {"a count index of 68", {12, 1, 1, 68, 1, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, "68"},
      {"N[a] = N[b] + c with b of 70", {12, 2, 1, 70, 0, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, "68"},
      {"a sum over count 99", {13, 7, 1, 2, 4, 99, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, "68"},
      {"a flag of 28", {10, 3, 28, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, "28"},
      {"a predicate of 16", {10, 8, 16, 0, 4, 0, 1, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0}, "16"},
      {"a text beyond list 1", {8, 0, 197, 0, 0, 0, 0, 0}, "string list 1"},
      {"a handler of 64", {8, 0, 4, 0, 1, 64, 0, 0}, "64"},
      {"a last clause with tests", {10, 3, 5, 0, 4, 0, 1, 0, 0, 0}, "last clause"},
      {"bytes after the action", {9, 0, 4, 0, 0, 0, 0, 0, 3}, "after the action"},
      {"a clause without an action", {5, 3, 5, 3, 6}, "without an action"},
  };
  for (const Case& c : cases) {
    std::string problem = CheckStateProgram(c.bytes);
    // A case without problem text needs an exact comparison: finding an empty string succeeds at
    // position 0 of any string, so the other branch would let an unexpected problem pass.
    if (*c.problem == 0) {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
  }
}

// --- The summary -------------------------------------------------------------------------------

class SelectionSummaryTest : public CommandPage {
 protected:
  // Selecting does not bring the summary up to date, so the two calls belong together in this
  // order. Treat the returned reference as good until the next call, which fills the summary
  // again.
  const SelectionSummary& Summarize(std::initializer_list<SketchObject*> objects) {
    Select(objects);
    SummarizeSelection();
    return CurrentSelectionSummary();
  }
  const SelectionSummary& Summarize(const std::string& selection) {
    Select(Named(selection));
    SummarizeSelection();
    return CurrentSelectionSummary();
  }
};

TEST_F(SelectionSummaryTest, EachObjectCountsAtItsTypeAndEveryAncestor) {
  struct Case {
    const char* selection;
    std::vector<std::pair<int, int>> counts;  // (N index, value)
    // The deepest type that the whole selection shares. A length alone gives its own type 43, a
    // length with a caption goes up to 17, a segment with a point goes up to 2, and an empty
    // selection gives 0.
    int32_t commonType;
  };
  const Case cases[] = {
      // A segment and a point: N1 2, N4 points, N7 straight objects, N14 segments.
      {"A AB", {{1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {14, 1}, {10, 0}, {12, 0}}, 2},
      {"CD circle", {{1, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}, {12, 1}, {22, 1}, {14, 0}}, 6},
      {"length", {{1, 1}, {2, 0}, {17, 1}, {18, 1}, {28, 1}, {43, 1}}, 43},
      {"caption length", {{1, 2}, {17, 2}, {19, 1}, {28, 1}}, 17},
      {"A B C D", {{1, 4}, {4, 4}, {3, 4}, {10, 0}}, 4},
      {"", {{0, 0}, {1, 0}, {4, 0}}, 0},
  };
  for (const Case& c : cases) {
    const SelectionSummary& s = Summarize(c.selection);
    // Just the listed indexes are compared, so a count that must stay zero has to be listed with
    // 0, as N14 is for the line CD and the circle.
    for (auto [index, value] : c.counts) EXPECT_EQ(s.counts[index], value) << c.selection << " N" << index;
    EXPECT_EQ(s.commonType, c.commonType) << c.selection;
    EXPECT_EQ(s.flags[kFlagSelectedCount], s.counts[1]) << c.selection;
  }
  static_assert(kSummaryCountCount == 68, "types 68-74 are unions and are not counted");
}

TEST_F(SelectionSummaryTest, TheFlagsTellWhatTheSelectionIs) {
  SketchObject* twin = h.Point(100, 100);  // where A is
  struct Case {
    const char* what;
    // Changes objects, labels or the command mode before the selection is summarized; left empty
    // when the starting state will do.
    std::function<void()> arrange;
    std::vector<SketchObject*> selection;
    int32_t flag;
    uint32_t value;
  };
  // The flags differ in how they treat objects they do not apply to. Points have no line style,
  // yet kFlagStyledAreSystems is 1 for them because nothing contradicts it; kFlagAllTransformable
  // is 0 for an empty selection. kFlagAllTrace passes over the caption, which cannot trace, so A
  // and B tracing is enough. kFlagSomeAnimating accepts an object of which just some parents move.
  const Case cases[] = {
      {"two points apart", {}, {A, B}, kFlagTwoPointsApart, 1},
      {"two points at one place", {}, {A, twin}, kFlagTwoPointsApart, 0},
      {"a point and a segment", {}, {A, AB}, kFlagTwoPointsApart, 0},
      {"three points", {}, {A, B, C}, kFlagTwoPointsApart, 0},
      {"a hidden label", {}, {A}, kFlagAllLabelsShown, 0},
      {"a label that can be shown", {}, {A}, kFlagSomeCarryLabel, 1},
      {"a shown label", [&] { SetLabelShown(A, true, nullptr, false); }, {A}, kFlagAllLabelsShown, 1},
      {"a caption carries no label", {}, {caption}, kFlagSomeCarryLabel, 0},
      {"a free point has children", {}, {A}, kFlagSomeChildren, 1},
      {"a free point has no parents", {}, {A}, kFlagSomeParents, 0},
      {"a segment has parents", {}, {AB}, kFlagSomeParents, 1},
      {"a defined length", {}, {length}, kFlagValuesDefined, 1},
      {"points show no text", {}, {A, B}, kFlagSomeShowText, 0},
      {"a caption shows text", {}, {caption}, kFlagAllShowText, 1},
      {"a caption and a point", {}, {caption, A}, kFlagAllShowText, 0},
      {"points are transformable", {}, {A, AB, circle}, kFlagAllTransformable, 1},
      {"a length is not", {}, {A, length}, kFlagAllTransformable, 0},
      {"... though the point is", {}, {A, length}, kFlagSomeTransformable, 1},
      {"nothing is not transformable", {}, {}, kFlagAllTransformable, 0},
      {"a point can be animated", {}, {A}, kFlagSomeAnimatable, 1},
      {"a caption cannot", {}, {caption}, kFlagSomeAnimatable, 0},
      {"a traceable kind", {}, {A, caption}, kFlagSomeTraceable, 1},
      {"and one that is not", {}, {A, caption}, kFlagSomeNotTraceable, 1},
      {"no trace yet", {}, {A, B}, kFlagSomeTrace, 0},
      {"one traces", [&] { A->trace = 1; }, {A, B}, kFlagSomeTrace, 1},
      {"not all trace", [&] { A->trace = 1; }, {A, B}, kFlagAllTrace, 0},
      {"every traceable one traces", [&] { A->trace = B->trace = 1; }, {A, B, caption}, kFlagAllTrace, 1},
      {"free points iterate", {}, {A, B}, kFlagAllIterable, 1},
      {"a segment does not", {}, {A, AB}, kFlagAllIterable, 0},
      {"some object animates", [&] { A->motionState = kMotionSomeParentsMove; }, {A, B}, kFlagSomeAnimating, 1},
      {"not all of them", [&] { A->motionState = kMotionAllParentsMove; }, {A, B}, kFlagAllAnimating, 0},
      {"all of them", [&] { A->motionState = B->motionState = kMotionAllParentsMove; }, {A, B},
       kFlagAllAnimating, 1},
      {"a styled segment is no system", {}, {AB}, kFlagStyledAreSystems, 0},
      {"points carry no style", {}, {A}, kFlagStyledAreSystems, 1},
      {"Shift held", [&] { SetCommandMode(1); }, {A}, kFlagShift, 1},
      {"the count", {}, {A, B, C, AB}, kFlagSelectedCount, 4},
      {"a page", {}, {A}, kFlagNoPage, 0},
  };
  for (const Case& c : cases) {
    // Everything an arrange step can change is put back before the next case, so the cases do not
    // depend on their order. A new case that changes another object or property needs its reset
    // here.
    A->trace = B->trace = 0;
    A->motionState = B->motionState = kMotionStill;
    SetLabelShown(A, false, nullptr, false);
    SetCommandMode(0);
    // Calling an empty std::function throws, so the cases without a step must be skipped.
    if (c.arrange) c.arrange();
    Select(c.selection);
    SummarizeSelection();
    EXPECT_EQ(CurrentSelectionSummary().flags[c.flag], c.value) << c.what << " (F" << c.flag << ")";
  }
  // Keeps Shift from staying on should the case that sets it ever become the last one.
  SetCommandMode(0);
}

TEST_F(SelectionSummaryTest, LineStylesTextStyleAndColourAreTheSelectionsCommonOnes) {
  AB->lineStyle = kLineDashed;
  CD->lineStyle = kLineThick;
  // Presence is kept per style: dashed and thick are both marked for the mixed pair, and the point
  // adds no style of its own.
  const SelectionSummary& s = Summarize({AB, CD, A});
  EXPECT_EQ(s.lineStylePresent[kLineDashed], 1u);
  EXPECT_EQ(s.lineStylePresent[kLineNormal], 0u);
  EXPECT_EQ(s.lineStylePresent[kLineThick], 1u);

  // An object takes part in the text style by the text it shows, so both labels must be visible
  // before their styles count.
  SetLabelShown(A, true, nullptr, false);
  SetLabelShown(B, true, nullptr, false);
  // Size and bold are merged separately: 12 and 18 disagree and give size 0, while the bold they
  // share comes through.
  A->label.style.size = 12;
  B->label.style.size = 18;
  A->label.style.bold = B->label.style.bold = kStyleOn;
  Summarize({A, B});
  TextStyle style;
  ASSERT_TRUE(GetSelectionTextStyle(&style));
  EXPECT_EQ(style.size, 0) << "sizes differ";
  EXPECT_EQ(style.bold, kStyleOn);
  Summarize({AB});
  EXPECT_FALSE(GetSelectionTextStyle(&style)) << "a segment without its label shows no text";

  A->colour = B->colour = 0x0000FF;
  EXPECT_TRUE(Summarize({A, B}).sameColour);
  B->colour = 0x00FF00;
  EXPECT_FALSE(Summarize({A, B}).sameColour);
  // An empty selection has no common colour, so the answer is false and not true for want of a
  // difference.
  EXPECT_FALSE(Summarize({}).sameColour);
}

TEST_F(SelectionSummaryTest, WithoutAPageOnlyF25IsSet) {
  // A dashed segment is summarized first so that there is a present style for the summary without
  // a page to clear; otherwise the last check could not fail.
  AB->lineStyle = kLineDashed;
  Summarize({AB});
  Sketch* page = CurrentPage();
  SetCurrentPage(nullptr);
  SummarizeSelection();
  const SelectionSummary& s = CurrentSelectionSummary();
  EXPECT_EQ(s.flags[kFlagNoPage], 1u);
  EXPECT_EQ(s.counts[1], 0);
  EXPECT_EQ(s.lineStylePresent[kLineDashed], 0u) << "no stale line styles without a page";
  // The page is only unset, not freed, and is made current again before the fixture is torn down.
  SetCurrentPage(page);
}

TEST_F(SelectionSummaryTest, ItIsCurrentUntilTheSelectionChanges) {
  Summarize({A});
  int32_t type = 0, count = 0;
  EXPECT_TRUE(GetSummarizedSelectionType(&type, &count));
  EXPECT_EQ(type, 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(GetSelectionSummaryCount(4), 1);
  // The selection changes here with no new summary. The readers must then report failure and zero
  // and not the old count of one point.
  SelectObject(B);
  EXPECT_FALSE(GetSummarizedSelectionType(&type, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GetSelectionSummaryCount(4), 0);
  EXPECT_EQ(GetSelectionSummaryCount(68), 0);
}

// --- Predicates and the relation ------------------------------------------------------------------

class PredicateTest : public CommandPage {
 protected:
  // The collinear answer is kept with the summary, so summarizing after each selection is what
  // stops one case's answer from being used for the next.
  int32_t Predicate(int32_t p, std::initializer_list<SketchObject*> objects) {
    Select(objects);
    SummarizeSelection();
    return EvalStatePredicate(p, -1);
  }
  int32_t Relation(std::initializer_list<SketchObject*> objects) {
    Select(objects);
    SummarizeSelection();
    return SelectionRelation();
  }
};

TEST_F(PredicateTest, CollinearAtTheSideTestsTolerance) {
  // The cross product of (A - B) and (P - B) is 100 times P's height above the line.
  struct Case {
    double x, y;
    int32_t collinear;
  };
  // Heights of 3e-6 and 5e-6 give cross products of 3e-4 and 5e-4, so these two cases hold the
  // tolerance between those values. The point at -300 shows that the order along the line does not
  // matter here.
  const Case cases[] = {{200, 0, 1}, {200, 3e-6, 1}, {200, 5e-6, 0}, {50, 1, 0}, {-300, 0, 1}};
  for (const Case& c : cases) {
    SketchObject* p = h.Point(0, 0);
    SketchObject* q = h.Point(100, 0);
    SketchObject* r = h.Point(c.x, c.y);
    EXPECT_EQ(Predicate(kPredCollinear, {p, q, r}), c.collinear) << c.x << ", " << c.y;
  }
  // With the first two points at one place their difference is zero, so the cross product is zero
  // wherever the third point lies.
  SketchObject* p = h.Point(0, 0);
  SketchObject* q = h.Point(0, 0);
  EXPECT_EQ(Predicate(kPredCollinear, {p, q, C}), 1) << "two points at one place";
  EXPECT_EQ(Predicate(kPredCollinear, {A, B}), 0) << "three points are needed";
  // The flag says that an answer has been worked out, not that it was yes: the selection just
  // tested gave 0.
  EXPECT_EQ(CurrentSelectionSummary().flags[kFlagCollinearKnown], 1u) << "kept for the summary";
}

TEST_F(PredicateTest, FarSideIsTheThirdPointBeyondTheSecond) {
  // The order of selection matters. Seen from 0, the point at 200 is past the one at 100 and
  // counts, while the one at 50 does not. The angle bisector row is disabled for the first
  // arrangement and enabled for the second.
  SketchObject* p = h.Point(0, 0);
  SketchObject* q = h.Point(100, 0);
  SketchObject* beyond = h.Point(200, 0);
  SketchObject* between = h.Point(50, 0);
  SketchObject* off = h.Point(200, 10);
  EXPECT_EQ(Predicate(kPredFarSide, {p, q, beyond}), 1);
  EXPECT_EQ(Predicate(kPredFarSide, {p, q, between}), 0);
  EXPECT_EQ(Predicate(kPredFarSide, {p, q, off}), 0) << "not collinear";
}

TEST_F(PredicateTest, ConcyclicAtAndJustBeyondTheTolerances) {
  // r = 100 either way: |d^2 - r^2| < 0.08 holds for d = 100.0003 and fails for 100.0005.
  SketchObject* centre = h.Point(300, 300);
  SketchObject* through = h.Point(400, 300);
  SketchObject* ring = h.Build(kCodeCircleByPoint, {centre, through});
  struct Case {
    double d;
    int32_t on;
  };
  // At 100.0003 the squares differ by about 0.06, at 100.0005 by about 0.1. The case 99.9995
  // differs by about -0.1, so the limit holds inside the circle as well as outside.
  for (Case c : {Case{100, 1}, Case{100.0003, 1}, Case{100.0005, 0}, Case{99.9995, 0}}) {
    // The two points lie at distance d in different directions, one along y and one along x, so
    // the test does not rest on a single direction.
    SketchObject* p = h.Point(300, 300 + c.d);
    SketchObject* q = h.Point(300 - c.d, 300);
    EXPECT_EQ(Predicate(kPredConcyclic, {ring, p, q}), c.on) << "with the circle, d " << c.d;
    // Without a circle object the first point is the centre and the second sets the radius, so the
    // order of these four matters.
    EXPECT_EQ(Predicate(kPredConcyclic, {centre, through, p, q}), c.on) << "about the first point, d " << c.d;
    EXPECT_EQ(Predicate(kPredConcyclic, {p, q, ring}), c.on) << "the circle need not come first";
  }
  EXPECT_EQ(Predicate(kPredConcyclic, {centre}), 0) << "one point makes no circle";
}

TEST_F(PredicateTest, LinesMeetWithinTheirExtents) {
  SketchObject* p = h.Point(0, 0);
  SketchObject* q = h.Point(100, 100);
  SketchObject* r = h.Point(0, 100);
  SketchObject* s = h.Point(100, 0);
  SketchObject* t = h.Point(40, 0);
  SketchObject* crossing = h.Build(kCodeSegment, {r, s});
  SketchObject* diagonal = h.Build(kCodeSegment, {p, q});
  // The diagonal reaches y = 0 at (0, 0), but this segment covers just x from 40 to 100. The line
  // through the same two points does run through (0, 0), which is the diagonal's own end, so
  // touching at an end point counts as meeting.
  SketchObject* shortOne = h.Build(kCodeSegment, {s, t});
  SketchObject* longLine = h.Build(kCodeLine, {s, t});
  EXPECT_EQ(Predicate(kPredLinesMeet, {diagonal, crossing}), 1);
  EXPECT_EQ(Predicate(kPredLinesMeet, {diagonal, shortOne}), 0) << "the segment ends before the diagonal";
  EXPECT_EQ(Predicate(kPredLinesMeet, {diagonal, longLine}), 1) << "the line through it does not";
  EXPECT_EQ(Predicate(kPredLinesMeet, {AB, longLine}), 0) << "parallel";
}

TEST_F(PredicateTest, ValueFirstThenFreePointsOrParameters) {
  // A point on a path passes as free although it has a parent, since it can still move along AB.
  // The midpoint is fixed by AB and is refused, so having parents is not what decides.
  SketchObject* onPath = h.Build(kCodePointOnPath, {AB}, {0.5});
  SketchObject* midpoint = h.Build(kCodeMidpoint, {AB});
  EXPECT_EQ(Predicate(kPredValueAndFree, {length, A, B}), 1);
  EXPECT_EQ(Predicate(kPredValueAndFree, {length, onPath}), 1);
  EXPECT_EQ(Predicate(kPredValueAndFree, {length, midpoint}), 0) << "a midpoint is not free";
  EXPECT_EQ(Predicate(kPredValueAndFree, {A, length}), 0) << "the value comes first";
  EXPECT_EQ(Predicate(kPredValueAndFree, {length, AB}), 0);
}

TEST_F(PredicateTest, TheSmallOnes) {
  EXPECT_EQ(Predicate(kPredEvenCount, {A, B}), 1);
  EXPECT_EQ(Predicate(kPredEvenCount, {A}), 0);
  // Zero is even, so a row that needs at least one pair must test the count as well.
  EXPECT_EQ(Predicate(kPredEvenCount, {}), 1);
  EXPECT_EQ(Predicate(kPredPlottedPoint, {A}), 0);
  // This predicate is the negative one: it holds when no system is marked, so it cannot be used to
  // tell that a marked system exists.
  EXPECT_EQ(Predicate(kPredNotPolar, {}), 1) << "nothing marked";
  EXPECT_EQ(Predicate(kPredSystemMarked, {}), 0);
  EXPECT_EQ(Predicate(kPredEditorActive, {}), 0);
  EXPECT_EQ(Predicate(kPredMotionBar, {}), 1);
  // The evaluator answers 0 for an unknown number and does not fail. A wrong number in the table
  // is caught by CheckStateProgram, which refuses 16.
  EXPECT_EQ(Predicate(16, {A}), 0) << "no predicate 16";
}

TEST_F(PredicateTest, TheRelationOfTheFirstTwoObjects) {
  SketchObject* far = h.Point(700, 100);
  SketchObject* farther = h.Point(700, 200);
  SketchObject* missing = h.Build(kCodeLine, {far, farther});  // x = 700, beyond the circle
  SketchObject* outside = h.Point(700, 250);
  SketchObject* stub = h.Build(kCodeSegment, {C, outside});  // from the centre out: meets the circle once
  SketchObject* q = h.Point(500, 250);
  SketchObject* other = h.Build(kCodeCircleByPoint, {q, D});
  SketchObject* away = h.Point(2000, 2000);
  SketchObject* away2 = h.Point(2010, 2000);
  SketchObject* apart = h.Build(kCodeCircleByPoint, {away, away2});
  SketchObject* e = h.Point(100, 400);
  SketchObject* f = h.Point(300, 400);
  SketchObject* parallel = h.Build(kCodeSegment, {e, f});
  SketchObject* g = h.Point(200, 400);
  // These points lie on y = 400, which the vertical line x = 200 crosses at g alone. The relation
  // expected below is still 2, not the 1 given for two straight objects, so the number is not a
  // count of crossings in this case.
  SketchObject* flatArc = h.Build(kCodeArcThroughPoints, {e, g, f});  // three points on a line
  SketchObject* through = h.Point(200, 50);
  SketchObject* m = h.Point(200, 600);
  SketchObject* vertical = h.Build(kCodeLine, {through, m});
  struct Case {
    const char* what;
    std::vector<SketchObject*> pair;
    // Where a straight object meets a circle this follows the number of meetings: 2 for a line
    // through it, 1 for a segment from the centre out, 0 for a miss. Two straight objects give 1
    // or 0, and a single object gives 0.
    int32_t relation;
  };
  const Case cases[] = {
      {"a line through the circle", {CD, circle}, 2},
      {"the circle first", {circle, CD}, 2},
      {"a line that misses it", {missing, circle}, 0},
      {"a segment that reaches it once", {stub, circle}, 1},
      {"two circles that cross", {circle, other}, 2},
      {"two circles apart", {circle, apart}, 0},
      {"two straight objects that meet", {AB, vertical}, 1},
      {"two that do not", {AB, parallel}, 0},
      {"a collinear arc meeting a line", {vertical, flatArc}, 2},
      {"one object", {AB}, 0},
  };
  for (const Case& c : cases) {
    Select(c.pair);
    SummarizeSelection();
    EXPECT_EQ(SelectionRelation(), c.relation) << c.what;
  }
}

// --- States of rows ------------------------------------------------------------------------------

class RowStateTest : public CommandPage {};

TEST_F(RowStateTest, ASegmentAndAPointOfferParallelAndPerpendicularThroughThePoint) {
  Select({AB, A});
  RowState parallel = StateOf(kRowParallel);
  EXPECT_EQ(parallel.enabled, 1);
  EXPECT_EQ(parallel.text, 2);
  EXPECT_EQ(parallel.handler, 0);
  EXPECT_EQ(parallel.parameter, 25u);
  // Zero is a valid text and a valid parameter: this row is enabled with both, so neither can be
  // taken as a sign that no clause matched.
  RowState perpendicular = StateOf(kRowPerpendicular);
  EXPECT_EQ(perpendicular.enabled, 1);
  EXPECT_EQ(perpendicular.text, 0);
  EXPECT_EQ(perpendicular.parameter, 0u);
}

TEST_F(RowStateTest, TwoPointsAtOnePlaceMakeNoSegment) {
  // The point count is two in both selections. What separates them is kFlagTwoPointsApart, which
  // is 0 for the twin, so the row is disabled and shows a text of its own.
  SketchObject* twin = h.Point(100, 100);
  Select({A, twin});
  RowState s = StateOf(kRowSegment);
  EXPECT_EQ(s.enabled, 0);
  EXPECT_EQ(s.text, 11);
  Select({A, B});
  EXPECT_EQ(StateOf(kRowSegment).enabled, 1);
}

TEST_F(RowStateTest, ThreeCollinearPointsMarkARatioAndMeasureAnAngle) {
  SketchObject* p = h.Point(0, 0);
  SketchObject* q = h.Point(100, 0);
  SketchObject* r = h.Point(200, 0);
  SketchObject* s = h.Point(50, 0);
  // The same three points drive three rows: being collinear selects the Mark text 31, the angle
  // can still be measured, and r at 200 beyond q at 100 disables the bisector.
  Select({p, q, r});
  RowState mark = StateOf(kRowMark);
  EXPECT_EQ(mark.text, 31);
  EXPECT_EQ(mark.handler, 5);
  EXPECT_EQ(mark.parameter, 15u);
  EXPECT_EQ(StateOf(kRowAngle).enabled, 1);
  RowState bisector = StateOf(kRowAngleBisector);
  EXPECT_EQ(bisector.text, 10);
  EXPECT_EQ(bisector.enabled, 0) << "the third point lies beyond the second";
  // Still collinear, but s at 50 lies before q at 100, so the bisector becomes available. Being
  // collinear alone does not disable that row.
  Select({p, q, s});
  EXPECT_EQ(StateOf(kRowAngleBisector).enabled, 1);
  Select({A, B, C});
  EXPECT_EQ(StateOf(kRowMark).text, 33) << "not collinear: an angle";
}

TEST_F(RowStateTest, WithoutAPageEveryProgramShowsItsFirstClauseWithoutTests) {
  // Objects are selected first, so the disabled rows below come from the lack of a page and not
  // from an empty selection.
  Select({A, B});
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
  // Row states are kept until they are marked stale, so without these marks the loop could read
  // states worked out while the page was there.
  MarkCommandStateStale(1);
  MarkCommandStateStale(7);
  MarkCommandStateStale(8);
  MarkCommandStateStale(14);
  for (int32_t row = 0; row < kCommandRowCount; ++row) {
    const CommandRow* r = GetCommandRow(row);
    if (r->stateFunction != kStateProgram) continue;
    RowState s = StateOf(row);
    if (row == kRowMotionController) {
      EXPECT_EQ(s.enabled, 1);
      EXPECT_EQ(s.text, 153);
      continue;
    }
    EXPECT_EQ(s.enabled, 0) << "row " << row;
    // The text follows from the row's place, 138 for dashed, 139 for thin and 140 for thick, so
    // this relies on the three rows standing together in that order.
    if (row >= kRowDashed && row <= kRowThick) {
      EXPECT_EQ(s.text, 138 + row - kRowDashed) << "row " << row << " runs the line-style action";
      continue;
    }
    // The text of the program's first clause that begins with its action.
    StateProgramSpan span = StateProgramOf(r->stateArgument);
    const uint8_t* bytes = StateProgramBytes().data() + span.offset;
    int32_t expected = -1;
    // The first byte of a clause is its length, so adding it moves to the next clause. In a
    // program whose first clause has length 12 and begins with a test, the walk goes from 0 to 12;
    // if byte 13 is kOpAction, byte 14 is the text. A length of 0 would keep the loop in place, so
    // it relies on programs that pass CheckStateProgram.
    for (size_t at = 0; at < span.length && expected < 0; at += bytes[at]) {
      if (bytes[at + 1] == kOpAction) expected = bytes[at + 2];
    }
    EXPECT_EQ(s.text, expected) << "row " << row;
  }
  EXPECT_EQ(StateOf(kRowHide).text, 45);
  // The page must be current and active again before the fixture is torn down.
  SetCurrentPage(h.page());
  ActivateCurrentPage();
}

TEST_F(RowStateTest, TheLineStyleRowsCheckTheStylesTheSelectionHas) {
  AB->lineStyle = kLineDashed;
  CD->lineStyle = kLineDashed;
  // Both objects are dashed, so that row alone is marked, with 8. Once CD turns thick the dashed
  // row gets 9, for a style that just part of the selection has.
  Select({AB, CD});
  RowState dashed = StateOf(kRowDashed), thin = StateOf(kRowThin), thick = StateOf(kRowThick);
  EXPECT_EQ(dashed.enabled, 1);
  EXPECT_EQ(dashed.text, 138);
  EXPECT_EQ(dashed.marks, 8) << "checked";
  EXPECT_EQ(thin.marks, 0);
  EXPECT_EQ(thin.text, 139);
  EXPECT_EQ(thick.text, 140);
  EXPECT_EQ(thick.handler, 38);
  EXPECT_EQ(thick.parameter, 2u);
  CD->lineStyle = kLineThick;
  // Writing lineStyle directly leaves the selection as it was, so the kept row states have to be
  // marked stale by hand.
  MarkCommandStateStale(7);
  EXPECT_EQ(StateOf(kRowDashed).marks, 9) << "checked as mixed";
  SetCommandMode(1);
  // The low part is the style's number, 1 for thin as 2 is for thick above, and 0x80 is the bit
  // added while Shift is held.
  EXPECT_EQ(StateOf(kRowThin).parameter, 0x81u) << "Shift keeps the default";
  SetCommandMode(0);
  Select({A});
  EXPECT_EQ(StateOf(kRowDashed).enabled, 0) << "a point has no line style";
}

TEST_F(RowStateTest, FlagEightRowsMoveTheirMarkBitsToBits30And31) {
  // Run the programs themselves: Calculate's handler belongs to the calculator.
  SummarizeSelection();
  int32_t text = 0, marks = 0, handler = 0;
  // A program stores the parameter in two bytes, so its mark bits are 14 and 15. For rows with the
  // flag they move up by 16: 0x8000 becomes 0x80000000 and 0x4000 becomes 0x40000000, with the low
  // half left zero in both cases.
  uint32_t parameter = 0;
  EXPECT_EQ(EvalCommandStateProgram(EntryOf(kRowCalculate), kRowCalculate, &text, &marks, &handler, &parameter), 1);
  EXPECT_EQ(text, 81);
  EXPECT_EQ(handler, 39);
  EXPECT_EQ(parameter, 0x80000000u) << "p32768: bit 15 to bit 31";
  Select({A});
  SummarizeSelection();
  EXPECT_EQ(EvalCommandStateProgram(EntryOf(kRowAnimate), kRowAnimate, &text, &marks, &handler, &parameter), 1);
  EXPECT_EQ(text, 62);
  EXPECT_EQ(parameter, 0x40000000u) << "p16384: bit 14 to bit 30";
  // Edit Definition has no flag 0x08: its parameter keeps bit 14 for the handler to mask.
  EXPECT_EQ(GetCommandRow(kRowEditDefinition)->flags & kRowMarksFromParameter, 0);
}

}  // namespace
