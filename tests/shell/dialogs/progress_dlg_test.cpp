// The progress dialog: what the range and the cancel choice show, Cancel
// clearing the operation's go-on flag, and a dialog without a cancel that
// nothing closes.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "shell/dialogs/progress_dlg.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/shell_fixture.h"
#include "winport/progress_dialog_qt.h"

namespace {

// Checks the progress dialog from two sides: built directly through its constructor, and made and
// moved through the winport functions. The dialogs are shown without a modal loop, so a test can
// send keys, events and clicks and read the widgets straight after. The go-on flag is a local
// integer handed over by address, and it has to outlive the dialog that holds it.
class ProgressDlgTest : public ShellFixture {};

TEST_F(ProgressDlgTest, TheRangeAndTheCancelChoiceShapeTheWindow) {
  struct Case {
    int32_t range;
    bool cancel;
    bool bar;
    bool button;
    bool closeBox;
    bool shorter;
  } cases[] = {
      {100, true, true, true, true, false},
      {100, false, true, false, false, true},
      {0, true, false, true, true, false},
      {-5, false, false, false, false, true},
  };
  // A dialog with both bar and button gives the full height, which the rows without a cancel must
  // undercut by exactly kNoCancelShorter.
  const int full = CProgressDlg("m", 1, true, nullptr).height();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    CProgressDlg dialog(QString::fromUtf8("正在打开..."), c.range, c.cancel, nullptr, frame());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("正在打开...")) << "the message is the title";
    EXPECT_EQ(dialog.Bar()->isVisible(), c.bar);
    EXPECT_EQ(dialog.CancelButton()->isVisible(), c.button);
    // Without CustomizeWindowHint the window gets its default decorations, close box included, so
    // the missing hint counts as a close box too.
    EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint) || !dialog.windowFlags().testFlag(Qt::CustomizeWindowHint),
              c.closeBox);
    EXPECT_EQ(dialog.height(), c.shorter ? full - kNoCancelShorter : full);
    if (c.bar) {
      EXPECT_EQ(dialog.Bar()->maximum(), c.range);
    }
    // Of the four rows this is the one with range 0 and a cancel. One pixel of slack covers the
    // rounding of integer centres.
    if (!c.bar && c.button) {
      QRect b = dialog.CancelButton()->geometry();
      EXPECT_LE(std::abs(b.center().x() - dialog.width() / 2), 1) << "Cancel stands centred";
      EXPECT_LE(std::abs(b.center().y() - dialog.height() / 2), 1);
    }
  }
}

TEST_F(ProgressDlgTest, CancelClearsTheGoOnFlagAndWithoutItNothingEndsTheWindow) {
  int32_t goOn = 1;
  {
    CProgressDlg dialog("Saving...", 0, false, &goOn, frame());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    // A fresh QCloseEvent starts out accepted, so a false here means that the dialog itself turned
    // the close down.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(goOn, 1);
  }
  CProgressDlg dialog("Differentiating...", 0, true, &goOn, frame());
  dialog.show();
  dialog.CancelButton()->click();
  EXPECT_EQ(goOn, 0);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 2);
}

TEST_F(ProgressDlgTest, TheWindowSideMakesItAndMovesItsBar) {
  int32_t goOn = 1;
  QDialog* dialog = winport::MakeProgressDialog("Opening...", 40, false, &goOn);
  ASSERT_NE(qobject_cast<CProgressDlg*>(dialog), nullptr);
  EXPECT_EQ(dialog->parentWidget(), static_cast<QWidget*>(frame()));
  winport::SetProgressDialogPosition(dialog, 25);
  EXPECT_EQ(static_cast<CProgressDlg*>(dialog)->Bar()->value(), 25);
  // The side function has to bring 400 down to the maximum of 40 itself: a QProgressBar ignores a
  // value out of its range and would stay at 25.
  winport::SetProgressDialogPosition(dialog, 400);
  EXPECT_EQ(static_cast<CProgressDlg*>(dialog)->Bar()->value(), 40);
  // The frame is the parent and would delete the dialog only with itself, long after goOn has gone
  // out of scope.
  delete dialog;
}

}  // namespace
