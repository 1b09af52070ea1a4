// Picking in the sketch while a dialog is open: the dialog runs without
// blocking the sketch; a click on an object in the active view goes to the
// engine's picking and its follow-up runs on the dialog's field block,
// while a click on the main window's menu bar and keys to the main window
// are swallowed, the click with one beep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "interact/tools/dialog_pick.h"
#include "kinds/geometry/points.h"
#include "platform/control_ids_qt.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "shell/controls/control_host.h"
#include "shell/dialogs/dvl_dialog.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"

namespace {

struct Picks {
  std::vector<SketchObject*> picked;
  std::vector<void*> applied;  // the field blocks the follow-up ran on
};
Picks g_picks;

int AcceptAnything(SketchObject* object, void*) { return object != nullptr; }

int ApplyPicked(void* block) {
  g_picks.applied.push_back(block);
  return 0;
}

void Picked(SketchObject* object, void*, void** followUp) {
  g_picks.picked.push_back(object);
  *followUp = reinterpret_cast<void*>(&ApplyPicked);
}

class PickingDialog : public CDVLDialog {
 public:
  explicit PickingDialog(void* block) : CDVLDialog(903, block, nullptr, true) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeButton(this, kIdOk, QStringLiteral("OK")));
  }
};

class DialogPickingTest : public ShellFixture {
 protected:
  void TearDown() override {
    EndDialogPick();
    g_picks = {};
    SetPopupOpen(false);
    ShellFixture::TearDown();
  }

  SketchObject* PointUnderClient(int x, int y) {
    ScopedCurrentPage current(page());
    PointerPoint p = view()->ClientToSketch(x, y);
    int32_t status = 0;
    SketchObject* point = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
    SetPointValue(point, p.x, p.y, 1, nullptr, 0);
    RecomputeObject(point, nullptr, true);
    return point;
  }

  /* A press and release at a point of a widget of the main window, as the window system delivers them. */
  void ClickOnFrame(QWidget* widget, QPoint at) {
    QWindow* window = frame()->windowHandle();
    QPoint p = widget->mapTo(frame(), at);
    QTest::mouseMove(window, p + QPoint(3, 3));
    QTest::mouseMove(window, p);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
};

TEST_F(DialogPickingTest, AClickInTheSketchPicksAndAClickOnTheMenuBarIsSwallowedWithOneBeep) {
  SketchObject* point = PointUnderClient(60, 40);
  int block = 0;
  PickingDialog dialog(&block);
  BeginDialogPick(AcceptAnything, Picked, nullptr, nullptr);
  int beeps = 0;
  bool menuOpened = true, hovered = false, keysReachedTheFrame = true;
  DialogSteps steps({[&](QDialog* d) {
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the sketch is not blocked";
    const int before = PlatformBeepCount();
    ClickOnFrame(view()->viewport(), QPoint(60, 40));
    hovered = (point->drawFlags & 1) != 0;
    QMenuBar* bar = frame()->menuBar();
    ClickOnFrame(bar, bar->actionGeometry(bar->actions().first()).center());
    menuOpened = QApplication::activePopupWidget() != nullptr;
    calls.clear();
    QTest::keyClick(frame()->windowHandle(), Qt::Key_Delete);
    keysReachedTheFrame = !calls.empty();
    beeps = PlatformBeepCount() - before;
    QTest::mouseClick(FindControl<QPushButton>(d, kIdOk), Qt::LeftButton);  // the dialog's own: passes
  }});
  EXPECT_EQ(RunModal(&dialog), kEndOk);
  EXPECT_EQ(g_picks.picked, (std::vector<SketchObject*>{point}));
  EXPECT_EQ(g_picks.applied, (std::vector<void*>{&block})) << "the pick's follow-up ran on the field block";
  EXPECT_TRUE(hovered) << "the object under the pointer was highlighted";
  EXPECT_FALSE(menuOpened);
  EXPECT_FALSE(keysReachedTheFrame);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(CallsOf("CanvasMouseDown").empty()) << "the view itself got nothing";
}

TEST_F(DialogPickingTest, APressWhileAPopupIsOpenOrOutsideTheActiveViewIsNotPicked) {
  PointUnderClient(60, 40);
  int block = 0;
  PickingDialog dialog(&block);
  BeginDialogPick(AcceptAnything, Picked, nullptr, nullptr);
  int beeps = 0;
  bool viewGotIt = false;
  DialogSteps steps({[&](QDialog* d) {
    const int before = PlatformBeepCount();
    SetPopupOpen(true);  // a pop-up button's menu or command runs: the mouse is left alone
    ClickOnFrame(view()->viewport(), QPoint(60, 40));
    SetPopupOpen(false);
    viewGotIt = !CallsOf("CanvasMouseDown").empty();
    ClickOnFrame(view()->horizontalScrollBar(), QPoint(20, 5));  // the view's frame, not its client
    beeps = PlatformBeepCount() - before;
    d->reject();
  }});
  EXPECT_EQ(RunModal(&dialog), kEndCancel);
  EXPECT_TRUE(g_picks.picked.empty());
  EXPECT_TRUE(viewGotIt);
  EXPECT_EQ(beeps, 1) << "only the press the dialog swallowed beeps";
}

}  // namespace
