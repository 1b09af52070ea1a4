// The calculator over the engine's calculator model, run by the New
// Calculation command: typed keys, keypad clicks and a length picked in the
// sketch build the expression, the display shows its value, OK makes the
// calculation; an expression the model does not accept keeps the dialog
// open; the keys of a plain calculation; the prompt in place of an empty
// display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <vector>

#include "core/base/list_pool.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/geometry/points.h"
#include "kinds/values/calc_editor.h"
#include "kinds/values/measurements.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/expression_display.h"
#include "shell/dialogs/calc_dialog.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "winport/resource_strings.h"

namespace {

constexpr int32_t kNewCalculationHandler = 39;
constexpr int32_t kTimesKey = kCalcFirstOperatorKey + 2;

class CalcDialogTest : public ShellFixture {
 protected:
  SketchObject* Make(int32_t code, std::initializer_list<SketchObject*> parents) {
    HandleList list = 0;
    for (SketchObject* p : parents) EXPECT_TRUE(ListAppendObject(&list, p));
    int32_t status = 0;
    SketchObject* o = CreateObjectByCode(code, nullptr, list, 0, true, false, &status);
    if (o) RecomputeObject(o, nullptr, true);
    return o;
  }
  SketchObject* PointAtClient(int x, int y) {
    PointerPoint p = view()->ClientToSketch(x, y);
    SketchObject* point = Make(kCodeIndependent, {});
    SetPointValue(point, p.x, p.y, 1, nullptr, 0);
    RecomputeObject(point, nullptr, true);
    return point;
  }
  /* A segment's length, measured, with its text laid out where it sits in the view. */
  SketchObject* MeasuredLength() {
    ScopedCurrentPage current(page());
    SketchObject* segment = Make(kCodeSegment, {PointAtClient(40, 160), PointAtClient(200, 160)});
    SketchObject* length = Make(kCodeMeasureLength, {segment});
    view()->viewport()->repaint();
    return length;
  }
  /* The new calculations of the page. */
  std::vector<SketchObject*> Calculations() {
    std::vector<SketchObject*> made;
    for (SketchObject* o = page()->firstObject; o; o = o->orderNext) {
      if (o->constructionCode == kCodeCalculation) made.push_back(o);
    }
    return made;
  }
  int32_t RunNewCalculation() {
    ScopedCurrentPage current(page());
    return GetCommandHandler(kNewCalculationHandler)(0);
  }
  static QPushButton* Key(QDialog* d, int32_t id) { return FindControl<QPushButton>(d, id); }
  static void Type(CCalcDialog* d, const char* keys) {
    QTest::keyClicks(d->ExpressionArea(), QString::fromUtf8(keys));
  }
  /* A press and release on the view, as the window system delivers them to the main window. */
  void ClickInView(QPoint at) {
    QWindow* window = frame()->windowHandle();
    const QPoint p = view()->viewport()->mapTo(frame(), at);
    QTest::mouseMove(window, p + QPoint(3, 3));
    QTest::mouseMove(window, p);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  static bool OkEnabled(QDialog* d) { return Key(d, kIdOk)->isEnabled(); }
};

TEST_F(CalcDialogTest, TypedClickedAndPickedTheExpressionBecomesTheNewCalculation) {
  SketchObject* length = MeasuredLength();
  const Rect16 b = length->bounds;
  bool prompted = false, shown = false, okWhileIncomplete = true;
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = qobject_cast<CCalcDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle().toStdString(), "New Calculation");
    prompted = d->Message()->isVisible() && !d->Display()->isVisible() &&
               d->Message()->text() == QString::fromUtf8(winport::ResourceString(winport::kStringCalcPrompt));
    Type(d, "2");
    QTest::mouseClick(Key(d, kTimesKey), Qt::LeftButton);
    Type(d, "sin30");
    QTest::keyClick(d->ExpressionArea(), Qt::Key_End);
    QTest::mouseClick(Key(d, kCalcFirstOperatorKey), Qt::LeftButton);  // +
    okWhileIncomplete = OkEnabled(d);
    ClickInView(QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    shown = d->Display()->isVisible() && d->Display()->Expression() != nullptr && !d->Message()->isVisible();
    QTest::keyClick(d->ExpressionArea(), Qt::Key_Return);  // Enter is OK, the focus in the expression
  }});
  EXPECT_EQ(RunNewCalculation(), 1);
  EXPECT_TRUE(prompted) << "nothing entered: the prompt in place of the display";
  EXPECT_FALSE(okWhileIncomplete);
  EXPECT_TRUE(shown);
  ScopedCurrentPage current(page());
  const std::vector<SketchObject*> made = Calculations();
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(ListCount(made[0]->parents), 1u);
  EXPECT_EQ(ObjectAt(made[0]->parents, 0), length) << "the picked length is the calculation's parent";
  const double expected = 2 * std::sin(30 * M_PI / 180) + ValueDataOf(length)->value;
  EXPECT_NEAR(ValueDataOf(made[0])->value, expected, 1e-9);
}

TEST_F(CalcDialogTest, AnExpressionTheModelRefusesKeepsTheDialogOpen) {
  bool stayed = false, okEnabled = true;
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = qobject_cast<CCalcDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    Type(d, "2+");
    okEnabled = OkEnabled(d);
    QTest::keyClick(d->ExpressionArea(), Qt::Key_Return);
    d->accept();  // also when asked directly
    stayed = d->isVisible() && d->Display()->isVisible();
    QTest::keyClick(d->ExpressionArea(), Qt::Key_Escape);  // Escape is Cancel
  }});
  EXPECT_EQ(RunNewCalculation(), 0);
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(Calculations().empty());
}

TEST_F(CalcDialogTest, APlainCalculationHasNoVariableKeyAndAWideZero) {
  DialogSteps steps({[&](QDialog* d) {
    QApplication::processEvents();
    EXPECT_FALSE(Key(d, kCalcVariableKey)->isVisible());
    EXPECT_FALSE(FindControl<QWidget>(d, kCalcEquationButton)->isVisible());
    // The point key where the variable key was (under "3"), the "0" key reaching as far as the point key did (under "2").
    const QRect point = Key(d, kCalcPointKey)->geometry();
    const QRect zero = Key(d, kCalcFirstKey)->geometry();
    EXPECT_EQ(point.left(), Key(d, kCalcFirstKey + 3)->geometry().left());
    EXPECT_EQ(zero.right(), Key(d, kCalcFirstKey + 2)->geometry().right());
    EXPECT_EQ(zero.left(), Key(d, kCalcFirstKey + 1)->geometry().left());
    d->reject();
  }});
  EXPECT_EQ(RunNewCalculation(), 0);
}

TEST_F(CalcDialogTest, TheDividerLeavesEachPaneItsMinimum) {
  std::vector<int> upper, lower;
  DialogSteps steps({[&](QDialog* dialog) {
    QSplitter* divider = qobject_cast<CCalcDialog*>(dialog)->Divider();
    const int total = divider->widget(0)->height() + divider->widget(1)->height();
    for (QList<int> sizes : {QList<int>{0, total}, QList<int>{total, 0}}) {
      divider->setSizes(sizes);
      QApplication::processEvents();
      upper.push_back(divider->widget(0)->height());
      lower.push_back(divider->widget(1)->height());
    }
    dialog->reject();
  }});
  RunNewCalculation();
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_EQ(upper[0], kCalcPaneMinimum) << "the display pane dragged to the top";
  EXPECT_GT(lower[0], kCalcPaneMinimum);
  EXPECT_EQ(lower[1], kCalcPaneMinimum) << "the expression dragged to the bottom";
  EXPECT_GT(upper[1], kCalcPaneMinimum);
}

TEST_F(CalcDialogTest, EditingKeysBackspaceSpaceAndSelectAllGoToTheModel) {
  std::vector<CalcToken> afterBackspace, afterHome;
  int32_t selectionStart = -1, selectionEnd = -1, allStart = -1, allEnd = -1;
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = qobject_cast<CCalcDialog*>(dialog);
    // The dialog's window active, as the window system leaves it: the main window's shortcuts
    // (Backspace clears the selection there) are not the calculator's keys.
    d->activateWindow();
    QApplication::processEvents();
    d->ExpressionArea()->setFocus();
    Type(d, "12 3");  // the space is swallowed
    CalcToken tokens[8];
    QTest::keyClick(d->ExpressionArea(), Qt::Key_Backspace);
    afterBackspace.assign(tokens, tokens + GetCalcEditorTokens(tokens, 8));
    QTest::keyClick(d->ExpressionArea(), Qt::Key_Home);
    QTest::mouseClick(Key(d, kCalcFirstKey + 7), Qt::LeftButton);
    afterHome.assign(tokens, tokens + GetCalcEditorTokens(tokens, 8));
    GetCalcSelection(&selectionStart, &selectionEnd);
    QTest::keyClick(d->ExpressionArea(), Qt::Key_A, Qt::ControlModifier);  // the menus' Select All shortcut
    GetCalcSelection(&allStart, &allEnd);
    d->reject();
  }});
  RunNewCalculation();
  EXPECT_EQ(afterBackspace, (std::vector<CalcToken>{1, 2}));
  EXPECT_EQ(afterHome, (std::vector<CalcToken>{7, 1, 2})) << "Home, then the 7 key at the start";
  EXPECT_EQ(selectionStart, 1);
  EXPECT_EQ(selectionEnd, 1);
  EXPECT_EQ(allStart, 0) << "Ctrl+A selects the whole expression";
  EXPECT_EQ(allEnd, 3);
}

}  // namespace
