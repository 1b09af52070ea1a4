// The Toolbox's pop-out palette: its rectangle in the three directions
// (a column moved up into the work area), the cell under the pointer, and
// the window chosen from by a key, a release, or nothing off the strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "shell/bars/tool_popout_wnd.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/shell_fixture.h"

namespace {

// The expected numbers fit cells 28 pixels apart in a row: four cells, 0 to 3, make 3 * 28 + 35 =
// 119 wide. To the left the strip starts 84 (3 * 28) further left, at 19, so that cell 0 stays
// beside the anchor. A column steps by 29, giving 3 * 29 + 36 = 123 high.
TEST(PopoutGeometry, RowsAndColumnsBesideTheAnchorAColumnKeptInTheWorkArea) {
  const QRect work(0, 0, 1000, 700);
  EXPECT_EQ(PopoutGeometry(kPopoutRight, 3, QPoint(100, 50), work, 3, 3), QRect(100 + 1 + 2, 50, 119, 36));
  EXPECT_EQ(PopoutGeometry(kPopoutLeft, 3, QPoint(100, 50), work, 3, 3), QRect(101 - 84 + 2, 50, 119, 36));
  EXPECT_EQ(PopoutGeometry(kPopoutDown, 3, QPoint(100, 50), work, 3, 3), QRect(103, 51, 35, 123));
  // The anchor is at y 649, so 123 pixels would run past the bottom, 699; the column has to start
  // at 577 instead, with its full height kept.
  const QRect low = PopoutGeometry(kPopoutDown, 3, QPoint(100, work.bottom() - 50), work, 3, 3);
  EXPECT_EQ(low.height(), 3 * 29 + 36);
  EXPECT_EQ(low.bottom(), work.bottom()) << "moved up to end at the work area's bottom";
}

TEST(PopoutGeometry, TheCellUnderThePointer) {
  struct Case { int32_t direction, x, y, cell; };
  // In a row x 60 lies in cell 60 / 28 = 2, while 115 / 28 = 4 is past the last cell and gives -1.
  // To the left the order is mirrored, so x 10 is cell 3. A point a little before the first cell
  // (x -10) still counts as cell 0, but one off the strip sideways gives -1.
  const Case cases[] = {
      {kPopoutRight, 10, 10, 0},  {kPopoutRight, 60, 10, 2},  {kPopoutRight, 90, 10, 3},
      {kPopoutRight, 115, 10, -1}, {kPopoutRight, 60, 31, -1}, {kPopoutRight, -10, 10, 0},
      {kPopoutLeft, 10, 10, 3},   {kPopoutLeft, 90, 10, 0},   {kPopoutLeft, 60, -1, -1},
      {kPopoutDown, 10, 58, 2},   {kPopoutDown, 33, 58, -1},  {kPopoutDown, 31, 100, 3},
      {kPopoutDown, 10, 130, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopoutCellAt(c.direction, 3, QPoint(c.x, c.y)), c.cell) << c.direction << " " << c.x << "," << c.y;
  }
  EXPECT_EQ(PopoutCellOrigin(kPopoutLeft, 3, 0), QPoint(85, 0)) << "to the left cell 0 stands last";
  EXPECT_EQ(PopoutCellOrigin(kPopoutDown, 3, 2), QPoint(1, 58));
}

class ToolPopoutTest : public ShellFixture {
 protected:
  void TearDown() override {
    // The driver is static and the tests' lambdas hold references to their locals, so it is
    // cleared before the next test can run it.
    CToolPopoutWnd::SetDriver({});
    ShellFixture::TearDown();
  }
  /* The pointer moves to a client point of the palette. */
  static void MoveTo(CToolPopoutWnd* popout, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, popout->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popout, &move);
  }
  // Runs a fresh palette to its end and returns the chosen cell, or -1. The driver must be set
  // beforehand, because RunPopout hands it the open palette.
  int32_t Run(int32_t direction) {
    CToolPopoutWnd popout(frame());
    popout.Setup(1, QPoint(200, 200), direction, {2, 1, 2, 3}, {});
    return popout.RunPopout();
  }
};

TEST_F(ToolPopoutTest, AKeyOrAReleaseChoosesTheHoveredCellAndAPressOffTheStripNothing) {
  QRect shown;
  CToolPopoutWnd::SetDriver([&](CToolPopoutWnd* popout) {
    shown = popout->geometry();
    EXPECT_EQ(popout->Hovered(), 0) << "the group's own button at first";
    // The point (60, 10) moves the hover from cell 0 to cell 2, which is the result Run must
    // return once the key has closed the palette.
    MoveTo(popout, QPoint(60, 10));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(popout, &key);
    EXPECT_FALSE(popout->isVisible());
  });
  EXPECT_EQ(Run(kPopoutRight), 2);
  EXPECT_EQ(shown, QRect(203, 200, 119, 36));

  CToolPopoutWnd::SetDriver([](CToolPopoutWnd* popout) {
    // In a column y 30 lies in cell 30 / 29 = 1.
    MoveTo(popout, QPoint(10, 30));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 30), QPointF(10, 30), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(popout, &release);
  });
  EXPECT_EQ(Run(kPopoutDown), 1);

  CToolPopoutWnd::SetDriver([](CToolPopoutWnd* popout) {
    // The row is only 36 high, so y 80 is below it and the press ends the run without a choice.
    MoveTo(popout, QPoint(60, 80));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 80), QPointF(60, 80), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(popout, &press);
  });
  EXPECT_EQ(Run(kPopoutRight), -1);
}

}  // namespace
