// The Script View on the shown main frame: a three-step tool made from the
// front page, stepped with "下一步骤" and "所有步骤"; the rows' heights and
// the splitter's limits; dragging a given; printing the script onto PDF
// printers; and the window-free rules of the step list.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_use/script_rows.h"
#include "platform/modal_qt.h"
#include "shell/bars/script_list_rules.h"
#include "shell/bars/script_print.h"
#include "shell/bars/script_step_list.h"
#include "shell/bars/script_view_bar.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"
#include "winport/script_view_services.h"

namespace {

// Turns a small construction into a tool whose script has eight rows, then clicks, drags, draws
// and prints those rows and reads the outcome back from the page, the bar or the print layout.
// Engine calls made straight from the tests run under a ScopedCurrentPage. Two ways of counting
// meet here: script rows run from 1 and list items from 0, so item 3 is row 4. The tests at the
// end open no window and feed plain numbers to the height, scrolling and drop rules.
int32_t CountCode(Sketch* page, int32_t code) {
  int32_t n = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) n += o->constructionCode == code;
  return n;
}

class ScriptViewTest : public ShellFixture {
 protected:
  void TearDown() override {
    {
      // The tool, its use and the selection are dropped while the fixture's page still exists, so
      // this block has to come before ShellFixture::TearDown.
      ScopedCurrentPage current(page());
      CancelToolUse();
      SetCurrentTool(nullptr, nullptr);
      DeselectAll();
    }
    // ThreeStepTool clears its driver itself, but a failed ASSERT there returns before it gets
    // that far; clearing it here keeps the driver out of the next test.
    SetModalDriver({});
    ShellFixture::TearDown();
  }

  // The cast is unchecked: it relies on the frame's script bar being a CScriptViewBar.
  CScriptViewBar* bar() { return static_cast<CScriptViewBar*>(frame()->ScriptViewBar()); }

  /*
  ** On the front page: A, B, segment AB, its midpoint M, segment AM made
  ** into a tool (rows "Given:", A, B, a blank row, "Steps:", three steps),
  ** and two new points C, D selected to match the givens.
  */
  void ThreeStepTool() {
    ScopedCurrentPage current(page());
    SketchObject* a = FreePoint(100, 100);
    SketchObject* b = FreePoint(300, 100);
    SketchObject* ab = Construct(kCodeSegment, {a, b});
    SketchObject* m = Construct(kCodeMidpoint, {ab});
    SketchObject* am = Construct(kCodeSegment, {a, m});
    DeselectAll();
    // The whole construction is selected, not just its result. The free points a and b become the
    // two givens, and ab, m and am, which depend on them, become the three steps.
    for (SketchObject* o : {a, b, ab, m, am}) SelectObject(o);
    // Making the tool opens a modal dialog; the driver accepts it with its preset values, since
    // nobody is there to answer it.
    SetModalDriver([](QDialog* d) { d->accept(); });
    ASSERT_EQ(CreateNewCustomTool(), kResultOk);
    SetModalDriver({});
    DeselectAll();
    // C and D lie apart from A and B, and both givens are matched in one call. The tool is then
    // ready to step, but nothing has been built on C and D yet.
    SketchObject* c = FreePoint(100, 400);
    SketchObject* d = FreePoint(400, 450);
    SelectObject(c);
    SelectObject(d);
    MatchSelectionToGivens();
  }

  // Collects the mark of each script row from 1 to StepCount(). The vector counts from 0, so
  // Marks()[7] is the mark of row 8, the last step.
  std::vector<int32_t> Marks() {
    std::vector<int32_t> marks;
    ScopedCurrentPage current(page());
    for (int32_t row = 1; row <= bar()->StepCount(); ++row) {
      // Zeroed afresh for every row, so a mark can't carry over from the row before.
      ScriptRowInfo info{};
      DescribeScriptRow(row, &info, nullptr);
      marks.push_back(info.mark);
    }
    return marks;
  }
};

TEST_F(ScriptViewTest, AThreeStepToolStepsWithNextStepAndThenAllSteps) {
  ASSERT_NE(bar(), nullptr);
  // isVisibleTo asks whether the text would show if the bar did, so the check holds even while the
  // bar itself is hidden.
  EXPECT_TRUE(bar()->HelpText()->isVisibleTo(bar())) << "no tool: the help text";
  ThreeStepTool();
  winport::ShowScriptView(1);
  // Runs the event loop briefly so that pending layout and paint events are handled before the bar
  // is read.
  QTest::qWait(10);
  // One "Given:" row, two givens, the blank row, "Steps:" and three steps: 1 + 2 + 1 + 1 + 3 = 8.
  ASSERT_EQ(bar()->StepCount(), 8);
  EXPECT_EQ(bar()->StepList()->count(), 8);
  EXPECT_FALSE(bar()->HelpText()->isVisibleTo(bar()));
  EXPECT_EQ(bar()->CommentField()->toPlainText(), QStringLiteral("Type your comments here."));
  ASSERT_TRUE(bar()->NextStepButton()->isVisibleTo(bar())) << "the givens are matched: Apply is possible";
  EXPECT_FALSE(bar()->StatusText()->isVisibleTo(bar()));

  bar()->NextStepButton()->click();
  // The page began with two segments, AB and AM. The first step adds CD, which makes three.
  EXPECT_EQ(CountCode(page(), kCodeSegment), 3);
  // Rows 2 and 3 are the matched givens, row 6 is the step just built and row 7 the one to come;
  // headings, the blank row and row 8 carry no mark.
  EXPECT_EQ(Marks(), (std::vector<int32_t>{0, kRowDone, kRowDone, 0, 0, kRowDone, kRowNext, 0}));
  bar()->NextStepButton()->click();
  EXPECT_EQ(CountCode(page(), kCodeMidpoint), 2);
  EXPECT_EQ(Marks()[7], kRowNext);
  bar()->AllStepsButton()->click();
  // Only the last segment was left to build: segments go from 3 to 4 while midpoints stay at 2, so
  // no finished step ran twice.
  EXPECT_EQ(CountCode(page(), kCodeSegment), 4);
  EXPECT_EQ(CountCode(page(), kCodeMidpoint), 2);
  EXPECT_EQ(CurrentToolUse().state, kToolMatching) << "all steps done: the tool matches again";
}

TEST_F(ScriptViewTest, RowsAreMeasuredAtLeast22HighSeparators4AndTheSplitterKeepsItsMinimums) {
  ThreeStepTool();
  winport::ShowScriptView(1);
  QTest::qWait(10);
  EXPECT_EQ(bar()->MeasureRow(3).height(), kScriptSeparatorHeight) << "the solid line above Steps:";
  for (int32_t item : {0, 1, 2}) EXPECT_GE(bar()->MeasureRow(item).height(), kScriptRowMinHeight);
  EXPECT_EQ(bar()->CommentField()->minimumHeight(), kCommentMinHeight);
  EXPECT_EQ(bar()->StepList()->minimumHeight(), kStepListMinHeight);
  QSplitter* splitter = bar()->Splitter();
  QWidget* handle = splitter->handle(1);
  // Drags the handle by dy pixels with a real press, move and release. The positions are local to
  // the handle, and both distances used below are meant to overshoot, so the splitter stops at a
  // pane's minimum height.
  auto drag = [&](int dy) {
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
    QTest::mouseMove(handle, QPoint(5, 1 + dy));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1 + dy));
  };
  drag(-500);
  EXPECT_EQ(splitter->sizes()[0], kCommentMinHeight) << "dragged up: the comment keeps 18 pixels";
  drag(1000);
  EXPECT_EQ(splitter->sizes()[1], kStepListMinHeight) << "dragged down: the list keeps 36 pixels";
}

/* The dark pixels of item `item` drawn as the list draws it, 300 pixels wide at its measured height. */
int32_t InkOfRow(CScriptViewBar* bar, int32_t item) {
  // The picture is exactly as high as the measured row, so text that needed more height would be
  // cut off and lose ink.
  const QSize size(300, bar->MeasureRow(item).height());
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    bar->DrawRow(&painter, QRect(QPoint(0, 0), size), item);
  }
  int32_t ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as dark only when all three channels are below 128, which leaves out the
      // white ground and the light edges of smoothed letters.
      ink += c.red() < 128 && c.green() < 128 && c.blue() < 128;
    }
  }
  return ink;
}

TEST_F(ScriptViewTest, StepRowsAreDrawnWithTheirTextWiderThanTheHeadingAndBoldWhenMarked) {
  ThreeStepTool();
  winport::ShowScriptView(1);
  QTest::qWait(10);
  // Item 4 is row 5, the "Steps:" heading, and items 5 to 7 are the steps. A step that lost its
  // text would be no wider than the heading.
  const int32_t heading = bar()->MeasureRow(4).width();
  for (int32_t item : {5, 6, 7}) {
    EXPECT_GT(bar()->MeasureRow(item).width(), heading) << "step " << item - 4 << " says more than \"Steps:\"";
    EXPECT_GT(InkOfRow(bar(), item), 0) << "step " << item - 4;
  }
  const int32_t plain = InkOfRow(bar(), 6);
  // MarkRow counts from 1 and InkOfRow from 0, so marking row 7 changes item 6. Bold strokes cover
  // more pixels, and taking the mark away must bring back the very same count.
  bar()->MarkRow(7, true);
  EXPECT_GT(InkOfRow(bar(), 6), plain) << "the marked row is bold";
  bar()->MarkRow(7, false);
  EXPECT_EQ(InkOfRow(bar(), 6), plain);
}

TEST_F(ScriptViewTest, ShowingNoToolAfterAToolHidesTheBarAndBeforeAnyOnlyShowsTheHelp) {
  winport::ShowScriptView(1);
  winport::ShowToolInScriptView(0, nullptr);
  EXPECT_TRUE(bar()->isVisible()) << "no tool before: the visibility stays";
  EXPECT_TRUE(bar()->HelpText()->isVisibleTo(bar()));
  // Making the tool doesn't show the bar; it is still visible from the first call. Now that a tool
  // has been shown, the same call with no tool hides it.
  ThreeStepTool();
  EXPECT_TRUE(bar()->isVisible());
  winport::ShowToolInScriptView(0, nullptr);
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(bar()->CommentField()->toPlainText(), QStringLiteral("Create or choose a custom tool."));
}

TEST_F(ScriptViewTest, AGivenDroppedOnAStepRowStaysAndDroppedOnTheOtherGivenMovesOnce) {
  ThreeStepTool();
  winport::ShowScriptView(1);
  QTest::qWait(10);
  CScriptStepListBox* list = bar()->StepList();
  // visualItemRect answers in viewport coordinates, which are what the list's drag methods are
  // given here.
  auto centre = [&](int32_t item) { return list->visualItemRect(list->item(item)).center(); };
  // Returns the object behind row 2, the first given. Comparing this pointer before and after a
  // drop shows whether the order of the givens changed.
  auto givenA = [&] {
    ScopedCurrentPage current(page());
    bool reorderable = false;
    return ScriptRowCanReorder(2, &reorderable);
  };
  SketchObject* first = givenA();
  // The drag is played by calling its stages in order: begin, move over a row, drop. Item 1 is the
  // first given, so the marked row is 2.
  ASSERT_TRUE(list->BeginDrag(centre(1)));
  EXPECT_TRUE(list->DraggingGiven());
  EXPECT_EQ(bar()->MarkedRow(), 2);
  list->Dragging(centre(6));
  EXPECT_EQ(list->viewport()->cursor().shape(), Qt::ForbiddenCursor) << "a step row takes no given";
  list->Dropped(centre(6));
  EXPECT_EQ(givenA(), first) << "dropped there nothing moved";
  EXPECT_EQ(bar()->MarkedRow(), 0);

  ASSERT_TRUE(list->BeginDrag(centre(1)));
  // Item 3 is the blank row just after the second given. Insert index 3 therefore means behind the
  // last given, and the first one moves down one place.
  list->Dragging(centre(3));
  EXPECT_EQ(list->viewport()->cursor().shape(), Qt::SizeVerCursor);
  EXPECT_EQ(list->InsertIndex(), 3);
  list->Dropped(centre(3));
  EXPECT_NE(givenA(), first) << "the given moved below the other";
}

// --- Printing -------------------------------------------------------------------------------------------

/* A PDF printer of the page size in inches at 600 dpi, no margins. */
void PdfPrinter(QPrinter* printer, const QString& path, QSizeF inches) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(path);
  // At 600 dpi one inch is 600 pixels and one point 600 / 72, about 8.33 pixels; the positions
  // expected in the print tests rest on this.
  printer->setResolution(600);
  printer->setPageSize(QPageSize(inches, QPageSize::Inch));
  printer->setPageMargins(QMarginsF(0, 0, 0, 0));
}

TEST_F(ScriptViewTest, TheScriptPrintsOneInchInWithTitleCommentAndRowsSpacedByPoints) {
  ThreeStepTool();
  // Declared before the printer, so the folder is removed only after the printer writing into it
  // has been destroyed.
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(&printer, dir.filePath("script.pdf"), QSizeF(8.5, 11));
  ScriptPrint print;
  print.SetStepCount(8);
  print.SetTitle(QStringLiteral("Square Tool"));
  print.SetComment(QStringLiteral("Two points and their segment"));
  ScopedCurrentPage current(page());
  ASSERT_EQ(print.PrintJob(&printer), 1);
  const std::vector<ScriptPrint::Placed>& placed = print.LastLayout();
  // The title, the comment and eight rows. Row r stands at index r + 1, which puts the blank row 4
  // at index 5.
  ASSERT_EQ(placed.size(), 10u);
  EXPECT_EQ(placed[0].kind, ScriptPrint::kPlacedTitle);
  EXPECT_EQ(placed[0].top, 600);
  EXPECT_EQ(placed[1].kind, ScriptPrint::kPlacedComment);
  EXPECT_EQ(placed[1].top, 600 + placed[0].height + 83) << "10 points at 600 dpi";
  EXPECT_EQ(placed[2].top, placed[1].top + placed[1].height + 100) << "rows begin 12 points lower";
  for (size_t i = 3; i < placed.size(); ++i) {
    // Rows stand 3 points apart, 3 * 600 / 72 = 25 pixels, but nothing is added after a separator,
    // whose own height already makes the space.
    const int32_t gap = placed[i - 1].kind == ScriptPrint::kPlacedSeparator ? 0 : 25;
    EXPECT_EQ(placed[i].top, placed[i - 1].top + placed[i - 1].height + gap) << "row " << placed[i].row;
  }
  EXPECT_EQ(placed[5].kind, ScriptPrint::kPlacedSeparator);
  EXPECT_EQ(placed[5].height, 50) << "6 points";

  // An empty comment takes no place at all, so the first row moves up to index 1.
  print.SetComment(QString());
  print.PrintJob(&printer);
  EXPECT_EQ(print.LastLayout()[1].top, 600 + print.LastLayout()[0].height + 100) << "no comment: rows 12 points below the title";
}

TEST_F(ScriptViewTest, OnASmallPageEveryRowGetsAPageOfItsOwnCutAtTheMarginAndPrintingEnds) {
  ThreeStepTool();
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(&printer, dir.filePath("small.pdf"), QSizeF(4, 2.4));  // 240 pixels between the margins
  ScriptPrint print;
  print.SetStepCount(3);  // "Given:" and the two givens
  print.SetTitle(QStringLiteral("Square Tool"));
  ScopedCurrentPage current(page());
  EXPECT_EQ(print.PrintJob(&printer), 3) << "no row fits below the title: each alone on a page, cut";
  const std::vector<ScriptPrint::Placed>& last = print.LastLayout();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[1].row, 3);
  // The page is 2.4 * 600 = 1440 pixels high, so the cut row has to end at 1440 - 600 = 840.
  EXPECT_EQ(last[1].top + last[1].height, printer.pageLayout().paintRectPixels(600).height() - 600)
      << "cut at the bottom margin";
  // Integer arithmetic makes the limit 8400 / 72 = 116 pixels; 10 points are only about 83.
  EXPECT_LT(last[0].height, 14 * 600 / 72) << "later pages: the title in 10 points";

  // A page printed out of order is laid out from page 1 without drawing the pages before it.
  QPainter painter(&printer);
  // Starts a new run, so that page 3 is the first page asked for and the two before it have to be
  // worked out on the way.
  print.OnPreparePrinting();
  print.OnPrint(&painter, 3, 600, 1440, 1440);
  ASSERT_FALSE(print.LastLayout().empty());
  EXPECT_FALSE(print.LastLayout().front().drawn);
  EXPECT_EQ(print.LastLayout().back().page, 3);
  EXPECT_TRUE(print.LastLayout().back().drawn);
  painter.end();
}

// --- The step list's rules -------------------------------------------------------------------------------

TEST(ScriptListRules, RowHeights) {
  struct Case { int32_t kind, text, height; };
  // Kind 0 takes the text's height but at least 22; kinds 1 and 2 are 4 high whatever the text,
  // even at 40.
  for (Case c : {Case{0, 15, 22}, Case{0, 21, 22}, Case{0, 22, 22}, Case{0, 30, 30}, Case{1, 40, 4}, Case{2, 0, 4}}) {
    EXPECT_EQ(ScriptRowHeight(c.kind, c.text), c.height) << c.kind << " " << c.text;
  }
}

TEST(ScriptListRules, ScrollingAStepIntoViewCentresOrBottomsItWithoutCuttingIt) {
  const std::vector<int32_t> rows(20, 20);  // 20 rows of 20 pixels, a view of 100 pixels (5 rows)
  struct Case { int32_t n, top; bool constructing; int32_t expected; const char* why; };
  const Case cases[] = {
      {3, 1, false, 1, "in view"},
      {5, 1, false, 1, "the last row wholly in view"},
      {6, 1, false, 3, "below: row 6 and the row after it at the bottom"},
      {20, 1, false, 16, "the last row at the bottom"},
      {12, 1, true, 10, "below while constructing: centred"},
      {4, 10, false, 1, "above, rows 1 to 4 fit: row 1 on top"},
      {8, 10, false, 6, "above and far: centred"},
      {0, 4, false, 4, "outside the list"},
      {21, 4, false, 4, "outside the list"},
  };
  // Rows and tops count from 1 and five rows fill the view. Row 6 gives top 3, showing rows 3 to
  // 7; row 12 while constructing gives 10, showing 10 to 14 with 12 in the middle. Numbers outside
  // 1 to 20 leave the top as it was.
  for (const Case& c : cases) EXPECT_EQ(ScrollTopForStep(c.n, c.top, 100, rows, c.constructing), c.expected) << c.why;
  const std::vector<int32_t> tall = {20, 20, 150, 20};
  EXPECT_EQ(ScrollTopForStep(3, 1, 100, tall, true), 3) << "a row taller than the view stands at the top";
}

// Rows of a script: heading, three givens, blank, heading, steps.
ScriptRowRole RoleIn(int32_t row) {
  // The second flag is true for the givens alone, rows 1 to 3 counted from 0; the first is true
  // for the steps as well.
  static const ScriptRowRole kRows[] = {
      {false, false}, {true, true}, {true, true}, {true, true}, {false, false}, {false, false}, {true, false}, {true, false},
  };
  return row >= 0 && row < 8 ? kRows[row] : ScriptRowRole{};
}

TEST(ScriptListRules, TheTargetOfADraggedGivenAndItsMoveCount) {
  struct Case { int32_t under; bool belowTop; int32_t source, target; bool down; int32_t moves; };
  const Case cases[] = {
      {3, true, 1, 3, true, 1},     // first given onto the third: before it, one move (past the second)
      {4, true, 1, 4, true, 2},     // onto the blank row after the givens: two moves
      {6, true, 1, 4, true, 2},     // onto a step: after the last given
      {0, true, 3, 1, false, 2},    // onto the heading: the first given, two moves up
      {-1, true, 2, 4, true, 1},    // below the rows: the last row, taken after the givens
      {-1, false, 2, 1, false, 1},  // above the list: row 0, moved down to the first given
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected direction, so the check fails if ScriptDropTarget
    // never writes it.
    bool down = !c.down;
    const int32_t target = ScriptDropTarget(c.under, c.belowTop, 8, c.source, RoleIn, &down);
    EXPECT_EQ(target, c.target) << c.under;
    EXPECT_EQ(down, c.down) << c.under;
    bool crossing = true;
    // The target of a downward move is the row to insert before, so source 1 and target 4 pass
    // givens 2 and 3: two moves. Upwards the target is the place itself, and 3 to 1 is two moves
    // as well.
    EXPECT_EQ(CountGivenMoves(c.source, target, down, RoleIn, &crossing), c.moves) << c.under;
  }
  EXPECT_EQ(ScriptDropTarget(-1, true, 0, 0, RoleIn, nullptr), -1) << "an empty list has no target";
}

}  // namespace
