// The Iterate dialog over the engine's running Iterate command: its keys
// and menus as the model's commands, OK as the default button only while
// the iteration can be made, and the dialog grown to the table it shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "kinds/iteration/iterate_command.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/popup_menu_button.h"
#include "shell/dialogs/transforms/iterate_dlg.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"

namespace {

// Builds the segment from (100, 100) to (300, 100) with its midpoint, and selects the two ends for
// the command to iterate. A test queues its step in a DialogSteps before it calls IterateCommand,
// because the step runs while the command's dialog is open and must also close it.
class IterateDialogTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Opened after the base SetUp, which provides the page, and before the first construction.
    current_ = std::make_unique<ScopedCurrentPage>(page());
    a_ = FreePoint(100, 100);
    d_ = FreePoint(300, 100);
    m_ = Construct(kCodeMidpoint, {Construct(kCodeSegment, {a_, d_})});
    // Clears whatever the constructions left selected, so that the command finds a_ and then d_
    // and nothing else.
    DeselectAll();
    SelectObject(a_);
    SelectObject(d_);
  }
  void TearDown() override {
    // An empty driver here keeps one test's popup choice from reaching the next.
    SetPopupDriver({});
    current_.reset();
    ShellFixture::TearDown();
  }
  static IterateCommandState* State(CIterateDlg* d) {
    return static_cast<IterateCommandState*>(d->Fields()[kIterateFieldState].value.pointer);
  }
  static int32_t Depth(CIterateDlg* d) { return d->Fields()[kIterateFieldDepth].value.integer; }
  // Walks the page's objects in order and adds 1 for each iteration rule, which tells a cancelled
  // dialog (0) from an accepted one (1).
  int32_t RuleCount() {
    int32_t rules = 0;
    for (SketchObject* o = page()->firstObject; o; o = o->orderNext) rules += o->kind == kKindIterationRule;
    return rules;
  }

  // Held by pointer so that TearDown can end the scope before the base fixture's TearDown; a plain
  // member would last until the destructor.
  std::unique_ptr<ScopedCurrentPage> current_;
  SketchObject* a_;
  SketchObject* d_;
  SketchObject* m_;
};

/* The menu's items as text, "[x] " before a checked one, "(...)" round a grey one, "-" a separator. */
std::vector<std::string> Items(QMenu* menu) {
  std::vector<std::string> items;
  for (QAction* action : menu->actions()) {
    std::string text = action->isSeparator() ? "-" : action->text().toStdString();
    // Added before the brackets, so a checked grey item reads "([x] text)".
    if (action->isChecked()) text = "[x] " + text;
    if (!action->isEnabled() && !action->isSeparator()) text = "(" + text + ")";
    items.push_back(text);
  }
  return items;
}

TEST_F(IterateDialogTest, KeysAndMenusAreTheModelsCommandsAndOKIsTheDefaultOnceUsable) {
  // These start as the opposite of what is expected, so a step that never runs fails the checks
  // below.
  bool okAtFirst = true, okAfterPick = false, cancelDefaultAtFirst = false;
  std::vector<int32_t> depths;
  std::vector<std::string> display, displayAtMax, structure;
  int32_t maps = 0, rowAfterDown = -1;
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = qobject_cast<CIterateDlg*>(dialog);
    ASSERT_NE(d, nullptr);
    auto* ok = FindControl<QPushButton>(d, kIdOk);
    okAtFirst = ok->isEnabled() && ok->isDefault();
    cancelDefaultAtFirst = FindControl<QPushButton>(d, kIdCancel)->isDefault();
    // The first image picked in the sketch makes the iteration possible.
    IteratePicked(m_, d->Fields(), nullptr);
    // The pick changed only the records; the buttons are brought up to date here before OK is read
    // again.
    d->UpdateFields(true);
    okAfterPick = ok->isEnabled() && ok->isDefault();

    // The keys go to the active dialog (the main window's shortcuts stay there).
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A adds to the one map present, giving 2. Down then moves to row 1, the second row
    // counted from 0.
    maps = State(d)->mapCount;
    QTest::keyClick(d, Qt::Key_Down);
    rowAfterDown = State(d)->currentRow;
    // The caller owns the built menu. Items copies its texts, so they outlast the later resets.
    std::unique_ptr<QMenu> menu(d->BuildStructureMenu());
    structure = Items(menu.get());

    // From a starting depth n the list becomes n, n+1, n+2, n+1, and last the excess over the
    // maximum.
    depths.push_back(Depth(d));
    QTest::keyClick(d, Qt::Key_Plus, Qt::KeypadModifier);  // one command, not two
    depths.push_back(Depth(d));
    QTest::keyClick(d, '+');
    depths.push_back(Depth(d));
    QTest::keyClick(d, Qt::Key_Minus);
    depths.push_back(Depth(d));
    menu.reset(d->BuildDisplayMenu());
    display = Items(menu.get());
    // At the maximum the item is grey and "+" leaves the number.
    FieldRecord& depth = d->Fields()[kIterateFieldDepth];
    // Written straight into the dialog's record, which saves pressing "+" all the way up.
    depth.value.integer = depth.max;
    QTest::keyClick(d, '+');
    depths.push_back(Depth(d) - depth.max);
    menu.reset(d->BuildDisplayMenu());
    displayAtMax = Items(menu.get());
    d->reject();
  }});
  IterateCommand(0);
  EXPECT_EQ(steps.classes, std::vector<std::string>{"CIterateDlg"});
  EXPECT_FALSE(okAtFirst);
  EXPECT_TRUE(cancelDefaultAtFirst);
  EXPECT_TRUE(okAfterPick);
  // Stops here if the step ended early, since the lines below index all five entries.
  ASSERT_EQ(depths.size(), 5u);
  EXPECT_EQ(depths[1], depths[0] + 1);
  EXPECT_EQ(depths[2], depths[0] + 2);
  EXPECT_EQ(depths[3], depths[0] + 1);
  EXPECT_EQ(depths[4], 0);
  EXPECT_EQ(display, (std::vector<std::string>{"(-- 迭代 --)", "增加迭代(&I)\t+", "减少迭代(&D)\t-", "-",
                                               "(-- 显示为 --)", "[x] 全部轨迹(所有迭代)(&U)", "仅最终迭代(&N)"}));
  EXPECT_EQ(displayAtMax[1], "(增加迭代(&I)\t+)");
  EXPECT_EQ(maps, 2);
  EXPECT_EQ(rowAfterDown, 1);
  ASSERT_EQ(structure.size(), 13u);
  // A second map, still empty, can have no third yet; with two maps points get no images.
  EXPECT_EQ(structure[1], "(添加新的映射(&A)\tCtrl+A)");
  EXPECT_EQ(structure[6], "[x] 仅没有点图像(&N)");
  EXPECT_EQ(RuleCount(), 0) << "Cancel leaves no iteration";
}

TEST_F(IterateDialogTest, TheMenuChoiceReachesTheModel) {
  int32_t finalOnly = -1;
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = static_cast<CIterateDlg*>(dialog);
    IteratePicked(m_, d->Fields(), nullptr);
    d->UpdateFields(true);
    // Must be in place before Press opens the popup. It returns the action to choose, or null when
    // no text matches, and the test then fails on finalOnly.
    SetPopupDriver([](QMenu* popup) {
      for (QAction* action : popup->actions()) {
        if (action->text() == QString::fromUtf8("仅最终迭代(&N)")) return action;
      }
      return static_cast<QAction*>(nullptr);
    });
    FindControl<CPopupMenuButton>(d, kIdDisplayMenu)->Press();
    SetPopupDriver({});
    finalOnly = d->Fields()[kIterateFieldFinalOnly].value.integer;
    // A disabled button ignores click(), so this also depends on the pick having enabled OK.
    FindControl<QPushButton>(d, kIdOk)->click();
  }});
  IterateCommand(0);
  EXPECT_EQ(finalOnly, 1);
  EXPECT_EQ(RuleCount(), 1) << "OK makes the iteration";
}

// FitToTable takes the size the table wants. A smaller one returns false and changes nothing; one
// 37 wider returns true and widens the dialog by just 37, leaving its height.
TEST_F(IterateDialogTest, TheDialogGrowsByWhatTheTableLacksAndNeverShrinks) {
  DialogSteps steps({[&](QDialog* dialog) {
    auto* d = static_cast<CIterateDlg*>(dialog);
    QWidget* table = FindControl<QWidget>(d, kIdMappingTable);
    const QSize before = d->size();
    EXPECT_FALSE(d->FitToTable(table->width() - 40, table->height() - 10));
    EXPECT_EQ(d->size(), before);
    EXPECT_TRUE(d->FitToTable(table->width() + 37, table->height()));
    EXPECT_EQ(d->width(), before.width() + 37);
    EXPECT_EQ(d->height(), before.height());
    d->reject();
  }});
  IterateCommand(0);
  // Shows that the step ran; otherwise its checks would have been skipped unnoticed.
  EXPECT_EQ(steps.Left(), 0u);
}

}  // namespace
