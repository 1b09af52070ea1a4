// How the sketch view's mouse events can reach the engine's picking while a
// dialog is open. The events go in as the window system hands them to Qt
// (through the main frame's window, QTest's QWindow path), and an
// application event filter of the kind a picking dialog installs hands
// those over the view to DialogPickHover and DialogPickClick. Shown
// application-modal, the dialog blocks them before any filter sees them;
// shown without modality over a main frame disabled by hand, they reach the
// filter, and the disabled view itself does nothing with them.
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "interact/tools/dialog_pick.h"
#include "kinds/geometry/points.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"

namespace {

// What the picking saw.
struct Picking {
  int32_t hovers = 0;
  int32_t clicks = 0;
  std::vector<SketchObject*> picked;
};

int AcceptAnything(SketchObject* object, void*) { return object != nullptr; }

void Picked(SketchObject* object, void* data, void**) { static_cast<Picking*>(data)->picked.push_back(object); }

/* Mouse events over the view's viewport go to the engine's picking, with the view's page current. */
class PickFilter : public QObject {
 public:
  PickFilter(CDVLView* view, Picking* picking) : view_(view), picking_(picking) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    bool move = event->type() == QEvent::MouseMove, press = event->type() == QEvent::MouseButtonPress;
    if ((!move && !press) || receiver != view_->viewport()) return false;
    QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    PointerPoint point = view_->ClientToSketch(at.x(), at.y());
    ScopedCurrentPage page(view_->GetViewPage());
    if (move) {
      ++picking_->hovers;
      DialogPickHover(point);
    } else {
      ++picking_->clicks;
      void* result = nullptr;
      DialogPickClick(point, &result);
    }
    return true;
  }

 private:
  CDVLView* view_;
  Picking* picking_;
};

class DialogPickRoutingTest : public ShellFixture {
 protected:
  /* A free point on the view's page at the sketch point of client (60, 40). */
  SketchObject* PointUnderClient() {
    ScopedCurrentPage current(page());
    PointerPoint p = view()->ClientToSketch(60, 40);
    int32_t status = 0;
    SketchObject* point = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
    SetPointValue(point, p.x, p.y, 1, nullptr, 0);
    RecomputeObject(point, nullptr, true);
    return point;
  }

  /* A move and a press and release over client (60, 40) of the view, as the window system delivers them. */
  void PointAndClick() {
    QWindow* window = frame()->windowHandle();
    QPoint at = view()->viewport()->mapTo(frame(), QPoint(60, 40));
    // Qt drops a move to where the pointer already is: come from elsewhere.
    QTest::mouseMove(window, view()->viewport()->mapTo(frame(), QPoint(5, 5)));
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }

  /* Runs the picking with the dialog shown as set up, then takes everything down again. */
  Picking PickWith(QDialog* dialog) {
    Picking picking;
    PickFilter filter(view(), &picking);
    BeginDialogPick(AcceptAnything, Picked, nullptr, &picking);
    qApp->installEventFilter(&filter);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    calls.clear();
    PointAndClick();
    qApp->removeEventFilter(&filter);
    EndDialogPick();
    dialog->hide();
    return picking;
  }
};

TEST_F(DialogPickRoutingTest, AnApplicationModalDialogBlocksTheViewsEventsBeforeAnyFilter) {
  PointUnderClient();
  QDialog dialog(frame());
  dialog.setWindowModality(Qt::ApplicationModal);
  Picking picking = PickWith(&dialog);
  EXPECT_EQ(picking.hovers, 0);
  EXPECT_EQ(picking.clicks, 0);
  EXPECT_TRUE(picking.picked.empty());
  EXPECT_TRUE(CallsOf("CanvasMouseDown").empty());
}

TEST_F(DialogPickRoutingTest, ANonModalDialogOverADisabledMainFrameLetsThePickingSeeThem) {
  SketchObject* point = PointUnderClient();
  QDialog dialog(frame());
  dialog.setWindowModality(Qt::NonModal);
  frame()->setEnabled(false);
  Picking picking = PickWith(&dialog);
  frame()->setEnabled(true);
  EXPECT_EQ(picking.hovers, 2);
  EXPECT_EQ(picking.clicks, 1);
  EXPECT_EQ(picking.picked, (std::vector<SketchObject*>{point}));
  EXPECT_TRUE(CallsOf("CanvasMouseDown").empty()) << "the disabled view itself does nothing with them";
  EXPECT_TRUE(CallsOf("CanvasMouseMove").empty());
}

}  // namespace
