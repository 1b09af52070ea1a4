// The dialog base: the update cycle with the engine's change callback, the
// run through RunModalDialog, where dialogs open, the leaving flag that
// lets Cancel pass an invalid number, and help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <vector>

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_position.h"
#include "shell/dialogs/dvl_dialog.h"
#include "shell/dialogs/field_exchange.h"
#include "shell/dialogs/layout_table.h"
#include "shell/frames/main_frame.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "winport/link_opening.h"
#include "winport/ui_dialogs_qt.h"

namespace {

constexpr int32_t kEditId = 560;

// A dialog over one integer field in an edit and one number field.
class OneFieldDialog : public CDVLDialog {
 public:
  // Edit 550 shows the first record and the number field the second, so the block must hold at
  // least two. Button 777 has no role of its own; it stands for "any other control" when the focus
  // leaves a field.
  OneFieldDialog(FieldRecord* fields, FieldChangeCallback onChange) : CDVLDialog(902, fields, onChange, false) {
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    SetControlId(edit, 550);
    smart = new SmartEdit(this);
    SetControlId(smart, kEditId);
    layout->addWidget(edit);
    layout->addWidget(smart);
    layout->addWidget(MakeButton(this, kIdOk, QStringLiteral("OK")));
    layout->addWidget(MakeButton(this, kIdCancel, QStringLiteral("Cancel")));
    layout->addWidget(MakeButton(this, kIdHelp, QStringLiteral("Help")));
    layout->addWidget(MakeButton(this, 777, QStringLiteral("Other")));
  }
  // Serves both directions: the same two calls load the controls from the records or save them
  // back, depending on exchange->Saving().
  void DoDataExchange(DataExchange* exchange) override {
    auto* f = static_cast<FieldRecord*>(FieldBlock());
    ExchangeFieldRecord(this, 550, &f[0], !exchange->Saving(), false, exchange);
    ExchangeFieldRecord(this, kEditId, &f[1], !exchange->Saving(), false, exchange);
  }
  QLineEdit* edit;
  SmartEdit* smart;
};

// Accepts 0 to 10; a larger entry is refused and the record is left at 10.
FieldRecord IntegerField(int32_t value) {
  FieldRecord r = {kFieldInteger, kFieldEnabled | kFieldVisible, {}, 10, 0};
  r.value.integer = value;
  return r;
}

FieldRecord RealField(double value) {
  FieldRecord r = {kFieldReal, kFieldEnabled | kFieldVisible, {}, 0, 0};
  r.value.real = value;
  return r;
}

// What the change callback saw.
std::vector<int32_t> g_seen;
// Set by a test that wants DoubleIt to call back into its dialog; null means no re-entry.
OneFieldDialog* g_dialog = nullptr;
bool g_nested = false;

// Plays the engine: notes the value it was handed, doubles it while it is below 5, and answers 1
// to say that the block changed and must be reloaded. From 5 upward it changes nothing and answers
// 0.
int DoubleIt(void* data) {
  auto* f = static_cast<FieldRecord*>(data);
  g_seen.push_back(f[0].value.integer);
  // If the nested update ran the whole cycle, it would call this function again without end.
  if (g_dialog) g_nested = g_dialog->UpdateFields(true);  // re-entered: answered at once
  if (f[0].value.integer >= 5) return 0;
  f[0].value.integer *= 2;
  return 1;
}

class DVLDialogTest : public ShellFixture {
 protected:
  // The dialog is a local of the test body and is gone by now, so the pointer to it must not reach
  // the next test.
  void TearDown() override {
    g_seen.clear();
    g_dialog = nullptr;
    ShellFixture::TearDown();
  }
};

TEST_F(DVLDialogTest, ASaveRunsTheCallbackAndReloadsWhatTheEngineChanged) {
  FieldRecord fields[2] = {IntegerField(1), RealField(0)};
  OneFieldDialog dialog(fields, DoubleIt);
  g_dialog = &dialog;
  // Loads the controls first, so that the number field holds a valid text when the save below
  // reads both fields.
  dialog.UpdateFields(false);
  dialog.edit->setText(QStringLiteral("2"));
  EXPECT_TRUE(dialog.UpdateFields(true));
  // One entry only: neither the nested update nor the reload after the change called the callback
  // again. The 2 was handed over, doubled to 4 and shown.
  EXPECT_EQ(g_seen, (std::vector<int32_t>{2}));
  EXPECT_TRUE(g_nested);
  EXPECT_EQ(dialog.edit->text(), QStringLiteral("4")) << "the engine's change is shown";
  // At 5 the callback answers 0, so the text stays as it was typed.
  dialog.edit->setText(QStringLiteral("5"));
  EXPECT_TRUE(dialog.UpdateFields(true));
  EXPECT_EQ(dialog.edit->text(), QStringLiteral("5"));
  g_seen.clear();
  // Without steps, the message of the refused entry is noted and then rejected, so the test does
  // not wait for a user.
  DialogSteps steps;
  // Above the upper bound of 10 that IntegerField sets.
  dialog.edit->setText(QStringLiteral("30"));
  EXPECT_FALSE(dialog.UpdateFields(true));
  EXPECT_EQ(steps.texts.size(), 1u);
  EXPECT_TRUE(g_seen.empty()) << "a refused entry is not handed to the engine";
  EXPECT_EQ(fields[0].value.integer, 10) << "though the record holds the bound";
}

// Answers 0, so no reload is asked for and the text being typed is left alone.
int CountIt(void* data) {
  g_seen.push_back(static_cast<FieldRecord*>(data)[0].value.integer);
  return 0;
}

TEST_F(DVLDialogTest, TypingInANumberFieldNotifiesTheDialogQuietly) {
  FieldRecord fields[2] = {IntegerField(1), RealField(0)};
  OneFieldDialog dialog(fields, CountIt);
  dialog.UpdateFields(false);
  DialogSteps steps;
  // Selects the loaded value, so the first key replaces it instead of being added to it.
  dialog.smart->selectAll();
  QTest::keyClicks(dialog.smart, QStringLiteral("2"));
  EXPECT_DOUBLE_EQ(fields[1].value.real, 2.0);
  QTest::keyClicks(dialog.smart, QStringLiteral("*"));
  EXPECT_DOUBLE_EQ(fields[1].value.real, 0.0) << "half an expression: the value the field was given";
  QTest::keyClicks(dialog.smart, QStringLiteral("3"));
  EXPECT_DOUBLE_EQ(fields[1].value.real, 6.0);
  // The unfinished "2*" counts too: it is saved as 0 and handed over like the two valid texts.
  EXPECT_EQ(g_seen.size(), 3u) << "each change saved and handed to the engine";
  EXPECT_TRUE(steps.texts.empty()) << "no message while typing";
  EXPECT_EQ(dialog.smart->text(), QStringLiteral("2*3")) << "nothing selected or changed under the typing";
}

// The dialog of kind 0 for RunModalDialog.
QDialog* MakeFieldDialog(void* data, FieldChangeCallback onChange, int32_t, QWidget*) {
  // The data pointer given to RunModalDialog becomes the dialog's field block; the kind and the
  // parent are not used.
  return new OneFieldDialog(static_cast<FieldRecord*>(data), onChange);
}

TEST_F(DVLDialogTest, WithoutAVisibleMainWindowADialogAnswersCancelAndShowsNothing) {
  FieldRecord fields[2] = {IntegerField(3), RealField(0)};
  // The previous factory for kind 0 is kept and registered again at the end, because the
  // registration outlives the test.
  winport::DialogFactory previous = winport::RegisterDialogFactory(0, MakeFieldDialog);
  bool shown = false, painted = false;
  ScopedCurrentPage current(page());  // as in an engine command
  // Both flags are read when the step runs, which is the moment the dialog's loop would start.
  // Read after the run, they would say nothing about the order.
  DialogSteps steps({[&](QDialog* d) {
    shown = d->isVisible();
    painted = IsEmptyRect(page()->invalidRect);
    Press(kIdOk)(d);
  }});
  // With the main window hidden the run answers 0 at once; the empty class list tells this apart
  // from a dialog that was opened and cancelled.
  frame()->hide();
  EXPECT_EQ(winport::RunModalDialog(0, fields, nullptr, 2, 0), 0);
  EXPECT_TRUE(steps.classes.empty()) << "the dialog never ran";
  frame()->show();
  QApplication::processEvents();
  // Set after the events were processed, or the repaint of the window just shown could already
  // have emptied it.
  page()->invalidRect = {10, 10, 60, 40};
  EXPECT_EQ(winport::RunModalDialog(0, fields, nullptr, 2, 0), 1);
  // OneFieldDialog declares no Q_OBJECT, so its meta-object reports the name of the base class.
  EXPECT_EQ(steps.classes, (std::vector<std::string>{"CDVLDialog"}));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(painted) << "the sketch's pending repaint is done before the dialog's loop";
  winport::RegisterDialogFactory(0, previous);
}

TEST_F(DVLDialogTest, ADialogReopensWhereItWasLeftKeptOnTheScreen) {
  FieldRecord fields[2] = {IntegerField(3), RealField(0)};
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QSize size;
  {
    // The inner scope destroys the first dialog before the second is made, so the place can only
    // come from what was remembered.
    OneFieldDialog first(fields, nullptr);
    DialogSteps steps({[&](QDialog* d) {
      size = d->frameGeometry().size();
      // Leaves about 100 pixels of the dialog on the screen each way, so reopening at the same
      // place would run past the right and bottom edges.
      d->move(screen.right() - 100, screen.bottom() - 100);
      d->reject();
    }});
    RunModal(&first);
  }
  OneFieldDialog second(fields, nullptr);
  QRect placed;
  DialogSteps steps({[&](QDialog* d) {
    placed = d->frameGeometry();
    d->reject();
  }});
  RunModal(&second);
  EXPECT_LE(placed.right(), screen.right());
  EXPECT_LE(placed.bottom(), screen.bottom());
  // QRect::right is the last column inside the rectangle, so a window flush with the edge starts
  // at right + 1 - width; the same holds for the bottom.
  EXPECT_EQ(placed.topLeft(), QPoint(screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height()))
      << "as near to where it was left as the screen allows";
}

TEST(DialogPositionTest, TheDefaultIsCentredAcrossAndAThirdDownTheMainWindow) {
  // Across (0 + 800 - 200) / 2 = 300, and down (0 + 600 - 90) / 3 = 170.
  EXPECT_EQ(DefaultDialogPosition(QRect(0, 0, 800, 600), QSize(200, 90)), QPoint(300, 170));
  // The edges are added before dividing: down, (10 + 310 - 20) / 3 = 100, where a third of the
  // free height added to the top would give 103.
  EXPECT_EQ(DefaultDialogPosition(QRect(-100, 10, 301, 300), QSize(100, 20)), QPoint(0, 100))
      << "(-100 + 201 - 100) / 2 truncates toward zero";
}

TEST(DialogPositionTest, AWindowIsKeptOnTheDesktop) {
  const QRect desktop(0, 0, 800, 600);
  // A wanted place, the window's size and the place it must get. In the second case 700 + 200
  // passes 800 by 100, so the left edge goes back to 600, and 500 + 150 passes 600 by 50, so the
  // top goes to 450.
  struct Case {
    QPoint at;
    QSize size;
    QPoint placed;
  } cases[] = {
      {{100, 100}, {200, 100}, {100, 100}},  // inside: unchanged
      {{700, 500}, {200, 150}, {600, 450}},  // past the right and bottom: moved back
      {{-50, -20}, {200, 150}, {0, 0}},      // before the left and top: moved on
      {{100, 100}, {900, 700}, {0, 0}},      // larger than the desktop: the top-left stays on it
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOnDesktop(desktop, c.size, c.at), c.placed) << c.at.x();
}

TEST(DialogPositionTest, AClassPairRemembersOnlyOnceSaved) {
  RememberedPosition pair;
  QPoint p(5, 6);
  // With false the call reads, and a pair that was not yet saved answers false; with true it
  // stores the point.
  EXPECT_FALSE(RememberDialogPosition(false, &p, &pair));
  p = QPoint(40, 50);
  EXPECT_TRUE(RememberDialogPosition(true, &p, &pair));
  QPoint out;
  EXPECT_TRUE(RememberDialogPosition(false, &out, &pair));
  EXPECT_EQ(out, QPoint(40, 50));
}

TEST(LayoutTableTest, EdgesFollowTheSizeChangeByTheirFlags) {
  // An entry holds a control id, its flags and a minimum height, and id 0 ends the table. The
  // rectangles are matched to the entries by position, and their last member says whether the
  // control exists.
  const LayoutEntry table[] = {
      {1, kLayoutGrowRight, 0},
      {2, kLayoutMoveRight | kLayoutMoveDown, 0},
      {3, kLayoutHalfRight | kLayoutHalfDown, 0},
      {4, kLayoutGrowDown | kLayoutUpperGroup, 50},  // 40 high, at least 50: the group grows by 10
      {5, kLayoutUpperGroup, 0},                     // its bottom follows the upper group
      {6, kLayoutMoveDown | kLayoutLowerGroup, 0},   // below: moves with A, grows by B
      {7, 0, 0},                                     // no such control
      {0, 0, 0},
  };
  LayoutRect rects[8] = {
      {10, 10, 100, 30, true},   {200, 200, 250, 220, true}, {100, 100, 120, 110, true},
      {10, 40, 100, 80, true},   {110, 40, 150, 60, true},   {10, 130, 100, 140, true},
      {5, 5, 6, 6, false},       {},
  };
  int32_t width = 300, height = 250;
  // Width and height go in as the old size and come back as the new one.
  LayoutResizableDialog(table, rects, &width, &height, 331, 230);  // dx 31 to an odd width, dy -20
  EXPECT_EQ(width, 331);
  EXPECT_EQ(height, 230);
  EXPECT_EQ(rects[0].right, 131);
  EXPECT_EQ(rects[1].left, 231);
  EXPECT_EQ(rects[1].top, 180);
  EXPECT_EQ(rects[2].left, 115) << "half of 31, truncated, no correction toward an odd width";
  EXPECT_EQ(rects[2].top, 90);
  // The shrink by 20 would leave it 20 high, so the minimum of 50 sets the bottom to 40 + 50 = 90.
  // The upper group thus changes by A = +10 although the dialog gets smaller.
  EXPECT_EQ(rects[3].bottom, 90) << "the minimum height wins over the shrink";
  EXPECT_EQ(rects[4].bottom, 70);
  EXPECT_EQ(rects[5].top, 140);
  // With A = 10 and dy = -20 the rest is B = -30, so the bottom goes from 140 to 140 + 10 - 30 =
  // 120.
  EXPECT_EQ(rects[5].bottom, 120) << "the lower group takes the rest: A + B = dy";
  // A control marked as absent keeps its rectangle.
  EXPECT_EQ(rects[6].left, 5);
  int32_t w = 101, h = 100;
  LayoutRect half[1] = {{10, 10, 20, 20, true}};
  const LayoutEntry one[] = {{3, kLayoutHalfRight, 0}};
  LayoutResizableDialog(one, half, &w, &h, 104, 100);  // dx 3 to an even width: one more
  // Half of 3 truncates to 1, and the even new width adds one more: 10 + 2 = 12.
  EXPECT_EQ(half[0].left, 12);
}

// --- The leaving flag and help ---------------------------------------------------------------------

/* A press and release on the button through the dialog's window, as the window system sends them. */
void PressThroughWindow(QWidget* button) {
  // Sent to the native window and not to the widget, so Qt finds the target and moves the focus
  // itself. The dialog must already be shown, since a window has no handle before it is created.
  QWindow* window = button->window()->windowHandle();
  QPoint at = button->mapTo(button->window(), button->rect().center());
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(DVLDialogTest, CancelPassesAnInvalidNumberSilentlyWhileOkAndOtherControlsComplain) {
  // The expected result is cancel in every row, because a dialog still open at the end of the step
  // is rejected there; the rows differ in the number of messages.
  struct Case {
    int32_t pressed;
    bool skipListed;
    size_t messages;
    int result;
  } cases[] = {
      {kIdCancel, false, 0, kEndCancel},
      {777, true, 0, kEndCancel},     // a control of the skip list
      {777, false, 1, kEndCancel},    // any other control: the entry is checked on leaving
      {kIdOk, false, 1, kEndCancel},  // OK: the final exchange refuses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressed);
    FieldRecord fields[2] = {IntegerField(3), RealField(1)};
    OneFieldDialog dialog(fields, nullptr);
    // The list of ids ends with 0.
    const int32_t skip[] = {777, 0};
    if (c.skipListed) dialog.SetValidationSkipIds(skip);
    // There is a single step, so a validation message finds none left: it is noted in texts and
    // rejected at once.
    DialogSteps steps({[&](QDialog*) {
      PressThroughWindow(dialog.smart);  // the dialog active, the field focused
      dialog.smart->selectAll();
      QTest::keyClick(dialog.smart, Qt::Key_Backspace);  // empty: no value
      PressThroughWindow(FindControl<QWidget>(&dialog, c.pressed));
      QApplication::processEvents();  // the check made when the focus has left
      // Cancel has already closed the dialog; after the other buttons it is still open and would
      // keep the run from ending.
      if (dialog.isVisible()) dialog.reject();
    }});
    EXPECT_EQ(RunModal(&dialog), c.result);
    EXPECT_EQ(steps.texts.size(), c.messages);
  }
}

bool g_opened = false;
std::string g_url;
// Takes the place of the real opener so that no browser starts; it keeps the address and answers
// true, as for a link that opened.
bool RecordUrl(const std::string& url) {
  g_url = url;
  return g_opened = true;
}

TEST_F(DVLDialogTest, HelpAndF1OpenTheDialogsTopicAndLeaveItOpen) {
  QTemporaryDir help;
  QFile topic(QDir(help.path()).filePath("hTranslate.htm"));
  // The file only has to exist under the topic's name; its contents are not read here.
  ASSERT_TRUE(topic.open(QIODevice::WriteOnly));
  topic.close();
  winport::UrlOpener previous = winport::SetUrlOpener(RecordUrl);
  FieldRecord fields[2] = {IntegerField(3), RealField(1)};
  OneFieldDialog dialog(fields, nullptr);
  dialog.SetHelpTopic(2);
  bool open = false;
  std::string first;
  // The Help press opens the folder dialog inside this step, and the second step answers it before
  // the press returns. F1 then has to use the remembered folder.
  DialogSteps steps({[&](QDialog*) {
                       PressThroughWindow(FindControl<QWidget>(&dialog, kIdHelp));
                       first = g_url;
                       // Cleared so that the same address found again at the end can only come
                       // from F1.
                       g_url.clear();
                       QTest::keyClick(dialog.edit, Qt::Key_F1);  // no control takes it: the dialog does
                       open = dialog.isVisible();
                       dialog.reject();
                     },
                     [&](QDialog* d) {  // the help folder is asked for once
                       auto* files = qobject_cast<QFileDialog*>(d);
                       files->setDirectory(help.path());
                       files->selectFile(help.path());
                       // QFileDialog makes accept protected, while QDialog has it public, so it is
                       // called through the base class.
                       static_cast<QDialog*>(files)->accept();
                     }});
  RunModal(&dialog);
  EXPECT_TRUE(open);
  EXPECT_EQ(first, "file://" + QDir(help.path()).filePath("hTranslate.htm").toStdString());
  EXPECT_EQ(g_url, first);
  winport::SetUrlOpener(previous);
  // The remembered folder is the temporary one, which is deleted when the test ends, so it must
  // not be kept for later tests.
  winport::ForgetHelpFolder();
}

}  // namespace
