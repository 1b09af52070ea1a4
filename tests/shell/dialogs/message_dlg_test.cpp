// The message dialog: its buttons and end codes, Help, the text laid out
// to fit (long words broken, never cut), and the engine's alerts shown
// through it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "core/services/engine_alerts.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/wrapped_label.h"
#include "shell/dialogs/message_dlg.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "winport/link_opening.h"
#include "winport/ui_dialogs_qt.h"

namespace {

// Long enough to need several lines and written without spaces, so wrapping has to break between
// characters.
constexpr const char* kPresentationAlert =
    "演示按钮只能在顺序演示的最后演示链接按钮，因为链接会离开当前页面而其后的按钮将不再运行。";

// Lists the visible buttons in the fixed order of the loop, not in their order on screen, so the
// expected lists in the tests must follow it. It has to run while the dialog is shown, since
// isVisible() is false before and after.
std::vector<int32_t> ShownButtons(QDialog* dialog) {
  std::vector<int32_t> ids;
  for (int32_t id : {int32_t{kIdOk}, int32_t{kIdCancel}, int32_t{kIdYes}, int32_t{kIdNo}, int32_t{kIdHelp}}) {
    auto* b = FindControl<QAbstractButton>(dialog, id);
    if (b && b->isVisible()) ids.push_back(id);
  }
  return ids;
}

class MessageDlgTest : public ShellFixture {};

TEST_F(MessageDlgTest, TheFlagsChooseTheButtonsAndEachAnswersItsFlag) {
  // The flags are bits: 1 for OK, 2 for Cancel, 4 for Yes and 8 for No. The end code is the bit of
  // the pressed button, so 0xC shows Yes and No and ends with 4 or 8, and 0xE adds Cancel.
  struct Case {
    int32_t flags;
    std::vector<int32_t> shown;
    int32_t pressed;
    int32_t end;
  } cases[] = {
      {0x1, {kIdOk}, kIdOk, 1},
      {0x2, {kIdCancel}, kIdCancel, 2},
      {0x3, {kIdOk, kIdCancel}, kIdCancel, 2},
      {0xC, {kIdYes, kIdNo}, kIdYes, 4},
      {0xC, {kIdYes, kIdNo}, kIdNo, 8},
      {0xE, {kIdCancel, kIdYes, kIdNo}, kIdCancel, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CMessageDlg dialog(nullptr, "Caption", "Text", c.flags, 0);
    std::vector<int32_t> shown;
    DialogSteps steps({[&](QDialog* d) {
      // Stored in an outer variable because the dialog closes with the click on the next line,
      // after which no button counts as visible.
      shown = ShownButtons(d);
      FindControl<QAbstractButton>(d, c.pressed)->click();
    }});
    EXPECT_EQ(RunModal(&dialog), c.end);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MessageDlgTest, ALoneCancelTakesOksPlaceAndEscapeAnswersCancel) {
  QRect ok, cancel;
  for (int32_t flags : {0x1, 0x2}) {
    CMessageDlg dialog(nullptr, "Caption", "Text", flags, 0);
    DialogSteps steps({[&](QDialog* d) {
      // The geometry is taken during the run, when the layout has placed the buttons. Escape then
      // ends both dialogs with 2, even the one that offers only OK.
      auto* b = FindControl<QAbstractButton>(d, flags == 1 ? kIdOk : kIdCancel);
      (flags == 1 ? ok : cancel) = b->geometry();
      QTest::keyClick(d, Qt::Key_Escape);
    }});
    EXPECT_EQ(RunModal(&dialog), 2);
  }
  // Compares right edges alone, so the two buttons may differ in width.
  EXPECT_EQ(cancel.right(), ok.right());
}

TEST_F(MessageDlgTest, HelpOpensTheTopicAndLeavesTheDialogOpen) {
  {
    CMessageDlg none(nullptr, "Caption", "Text", 0x1, 0);
    std::vector<int32_t> shown;
    DialogSteps steps({[&](QDialog* d) {
      shown = ShownButtons(d);
      d->accept();
    }});
    RunModal(&none);
    EXPECT_EQ(shown, (std::vector<int32_t>{kIdOk})) << "no topic, no Help";
  }
  QTemporaryDir help;
  // The file that topic 16 is expected to open. It only has to exist, so it is created and closed
  // empty.
  QFile topic(QDir(help.path()).filePath("hPresentProps.htm"));
  ASSERT_TRUE(topic.open(QIODevice::WriteOnly));
  topic.close();
  // Static so that the opener below can reach it without a capture. It outlives the test body,
  // hence the clear before use.
  static std::vector<std::string> opened;
  opened.clear();
  // Replaces the process-wide opener so that no browser starts. The previous one is kept and put
  // back at the end.
  winport::UrlOpener previous = winport::SetUrlOpener([](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  CMessageDlg dialog(nullptr, "Caption", "Text", 0x1, 16);
  bool open = false;
  // The steps are nested: clicking Help opens a file dialog that asks for the help folder, the
  // second step answers it, and only then does the first step go on to check that the message is
  // still open and press OK.
  DialogSteps steps({[&](QDialog* d) {
                       FindControl<QAbstractButton>(d, kIdHelp)->click();
                       open = d->isVisible();
                       FindControl<QAbstractButton>(d, kIdOk)->click();
                     },
                     [&](QDialog* d) {
                       auto* files = qobject_cast<QFileDialog*>(d);
                       files->setDirectory(help.path());
                       files->selectFile(help.path());
                       // accept() is protected in QFileDialog but public in QDialog, so the call
                       // goes through the base class; being virtual, it still runs the file
                       // dialog's own version.
                       static_cast<QDialog*>(files)->accept();
                     }});
  EXPECT_EQ(RunModal(&dialog), 1);
  EXPECT_TRUE(open);
  EXPECT_EQ(opened, (std::vector<std::string>{"file://" + QDir(help.path()).filePath("hPresentProps.htm").toStdString()}));
  winport::SetUrlOpener(previous);
  // The chosen folder is temporary and is deleted with this test, so it must not be remembered for
  // later Help requests.
  winport::ForgetHelpFolder();
}

/* The dialog's text control while it is shown: its width and the lines it takes there. */
struct TextLayout {
  int width = 0;
  int lines = 0;
  int limit = 0;
  int dialogWidth = 0;
};

// Measures inside the run because the label gets its final size only once the dialog is laid out
// and shown. Accepting then ends the run, and the numbers are returned by value.
TextLayout ShowAndMeasure(const QString& text) {
  CMessageDlg dialog(nullptr, "Caption", text, 0x1, 0);
  TextLayout out;
  DialogSteps steps({[&](QDialog* d) {
    auto* label = FindControl<WrappedLabel>(d, kMessageTextId);
    out.width = label->width();
    // Counts lines at the width the label really has, which may be less than the limit.
    out.lines = label->LineCount(label->width());
    out.limit = dialog.TextWidthLimit();
    out.dialogWidth = d->width();
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no line is cut off";
    d->accept();
  }});
  RunModal(&dialog);
  return out;
}

TEST_F(MessageDlgTest, TheTextFitsNarrowTextsShrinkLongOnesGrowAndLongWordsBreak) {
  TextLayout shortText = ShowAndMeasure("OK?");
  EXPECT_EQ(shortText.lines, 1);
  EXPECT_LT(shortText.dialogWidth, shortText.limit) << "a short text makes the dialog narrower";
  TextLayout chinese = ShowAndMeasure(QString::fromUtf8(kPresentationAlert));
  EXPECT_GT(chinese.lines, 1) << "grows downward";
  // The label may exceed the limit by up to 40 pixels before this fails.
  EXPECT_LE(chinese.width, chinese.limit + 40);
  // 120 letters with no space offer no ordinary place to break, so more than one line means the
  // word itself was split.
  TextLayout word = ShowAndMeasure(QString(120, QLatin1Char('W')));
  EXPECT_GT(word.lines, 1) << "one word too long for a line is broken inside, not cut";
}

TEST_F(MessageDlgTest, EngineAlertsAreTheMessageDialogAndAnswerTrueForOkOrYes) {
  // Styles here are not the button flags of the first test: 0 and 45 both give a lone OK, 3 gives
  // OK and Cancel, and 46 gives Cancel, Yes and No. The answer is reduced to 1 for OK or Yes and 0
  // for the others.
  struct Case {
    int32_t style;
    std::vector<int32_t> shown;
    int32_t pressed;
    int answer;
  } cases[] = {
      {0, {kIdOk}, kIdOk, 1},
      {45, {kIdOk}, kIdOk, 1},
      {3, {kIdOk, kIdCancel}, kIdCancel, 0},
      {46, {kIdCancel, kIdYes, kIdNo}, kIdYes, 1},
      {46, {kIdCancel, kIdYes, kIdNo}, kIdNo, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::vector<int32_t> shown;
    std::string title;
    DialogSteps steps({[&](QDialog* d) {
      shown = ShownButtons(d);
      title = d->windowTitle().toStdString();
      FindControl<QAbstractButton>(d, c.pressed)->click();
    }});
    EXPECT_EQ(winport::ShowMessageDialog("展示按钮", kPresentationAlert, 148, c.style, 0, 0), c.answer);
    EXPECT_EQ(steps.classes, (std::vector<std::string>{"CMessageDlg"}));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(title, "展示按钮");
  }
  DialogSteps steps({Press(kIdOk)});
  // Here the alert is given by number alone and its text is looked up, whereas the calls above
  // pass their own text along with 148.
  ShowEngineAlert(148, 0);
  EXPECT_EQ(steps.texts, (std::vector<std::string>{
                             "Link action buttons can only be presented at the end of a sequential presentation."}));
}

TEST_F(MessageDlgTest, BeforeTheMainWindowIsShownAPlainBoxStandsIn) {
  // With the main window hidden the request goes to a QMessageBox instead. The end codes stay the
  // same, so Yes still gives 4 and callers need not know which box was shown.
  frame()->hide();
  DialogSteps steps({[](QDialog* d) { qobject_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click(); }});
  EXPECT_EQ(winport::RunMessageDialog("Caption", "Text", 0xC, 0, false), 4);
  EXPECT_EQ(steps.classes, (std::vector<std::string>{"QMessageBox"}));
  frame()->show();
}

}  // namespace
