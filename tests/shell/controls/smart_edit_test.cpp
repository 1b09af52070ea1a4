// SmartEdit: filtering what is typed, the value shown and evaluated, its
// message on an invalid entry (and when it keeps quiet), Enter showing an
// expression's value first, and the check when the focus leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "platform/control_ids_qt.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "shell/controls/control_host.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dvl_dialog.h"
#include "shell/dialogs/message_dlg.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"

namespace {

class SmartEditTest : public ShellFixture {};

// Beeps are compared as a difference because the counter is shared by the whole process. Of "2x3"
// only the x is refused, so the count rises by exactly one.
TEST_F(SmartEditTest, TypedCharactersOutsideTheSetAreDroppedOneByOneWithOneBeep) {
  SmartEdit edit;
  const int before = PlatformBeepCount();
  QTest::keyClicks(&edit, QStringLiteral("2x3"));
  EXPECT_EQ(edit.text(), QStringLiteral("23"));
  EXPECT_EQ(PlatformBeepCount() - before, 1);
  QTest::keyClicks(&edit, QString::fromUtf8("Ù"));
  EXPECT_EQ(edit.text(), QStringLiteral("23")) << "a typed Ù is dropped, never turned into ^";
  edit.clear();
  const QString pasted = QString(300, QLatin1Char('1')) + QStringLiteral("a");
  // insert() bypasses the key events, so this shows that the filter also covers text put in as a
  // whole: the 300 digits stay, the letter goes, and the cursor ends after the last digit kept.
  edit.insert(pasted);
  EXPECT_EQ(edit.text(), QString(300, QLatin1Char('1'))) << "a long paste is read whole";
  EXPECT_EQ(edit.cursorPosition(), 300);
}

// With no set of characters given, a multiple of pi is written with "p" and other values with up
// to three decimals. A digits-only field cannot hold the separator, so 2.5 is cut to "2" and not
// rounded to 3. A value set by the program does not count as an edit.
TEST_F(SmartEditTest, SetValueShowsTheNumberAndAnIntegerFieldCutsAtTheSeparator) {
  struct Case {
    const char* allowed;
    double value;
    const char* shown;
  } cases[] = {
      {nullptr, 2.5, "2.5"},
      {nullptr, M_PI / 2, "p/2"},
      {nullptr, 1.0 / 3, "0.333"},
      {"0123456789", 2.5, "2"},
      {"0123456789", 0.4, "0"},
  };
  for (const Case& c : cases) {
    SmartEdit edit(nullptr, c.allowed);
    edit.SetValue(c.value);
    EXPECT_EQ(edit.text().toStdString(), c.shown) << c.value;
    EXPECT_FALSE(edit.Edited());
  }
}

TEST_F(SmartEditTest, GetValueEvaluatesWhatWasTypedAndComplainsOnlyWithAnExchange) {
  CDVLDialog dialog(905);
  auto* edit = new SmartEdit(&dialog);
  edit->SetValue(1.25);
  double v = 0;
  EXPECT_TRUE(edit->GetValue(&v, nullptr));
  EXPECT_DOUBLE_EQ(v, 1.25) << "unchanged: the value set";
  // The selection makes the typed expression replace "1.25" instead of being added to it.
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("2*(1+2)"));
  EXPECT_TRUE(edit->GetValue(&v, nullptr));
  EXPECT_DOUBLE_EQ(v, 6.0);
  DialogSteps steps;
  // The star is added at the end, giving "2*(1+2)*", which cannot be evaluated. GetValue must
  // return false in all the cases that follow; what differs is whether a message appears and
  // whether the exchange is marked as failed.
  QTest::keyClicks(edit, QStringLiteral("*"));
  EXPECT_FALSE(edit->GetValue(&v, nullptr));
  EXPECT_TRUE(steps.texts.empty()) << "asked without an exchange: quiet";
  dialog.SetLeaving(true);
  DataExchange leaving(&dialog, true);
  EXPECT_FALSE(edit->GetValue(&v, &leaving));
  EXPECT_FALSE(leaving.Failed()) << "the user leaves the dialog: quiet";
  // The leaving state has to be taken back, or the empty entry below would be passed over quietly
  // as well.
  dialog.SetLeaving(false);
  bool help = false;
  // The message runs inside GetValue, so its Help button is looked at from this step, which then
  // closes it to let GetValue return.
  steps.Add([&](QDialog* d) {
    help = !FindControl<QWidget>(d, kIdHelp)->isHidden();
    d->accept();
  });
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  DataExchange exchange(&dialog, true);
  EXPECT_FALSE(edit->GetValue(&v, &exchange));
  EXPECT_EQ(steps.texts, (std::vector<std::string>{"Please enter a valid expression."}));
  EXPECT_EQ(steps.classes, (std::vector<std::string>{"CMessageDlg"}));
  EXPECT_TRUE(help) << "the message offers Help";
  EXPECT_TRUE(exchange.Failed());
  // The value restored is the one given to SetValue; evaluating 6.0 in between did not replace it.
  // It comes back selected, so typing overwrites it.
  EXPECT_EQ(edit->text(), QStringLiteral("1.25")) << "an empty entry gets its last value back";
  EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(SmartEditTest, EnterShowsAnExpressionsValueFirstAndThenGoesOn) {
  CDVLDialog dialog(906);
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new SmartEdit(&dialog);
  layout->addWidget(edit);
  QPushButton* ok = CDVLDialog::MakeButton(&dialog, kIdOk, QStringLiteral("OK"));
  // The second Enter closes the dialog through the default button, so OK must be the default for
  // RunModal to return kEndOk.
  ok->setDefault(true);
  layout->addWidget(ok);
  bool openAfterFirst = false;
  QString shown;
  DialogSteps steps({[&](QDialog* d) {
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("2*3"));
    // The first Enter is used up by turning "2*3" into "6.0". Both results are noted before the
    // second one, which ends the dialog.
    QTest::keyClick(edit, Qt::Key_Return);
    openAfterFirst = d->isVisible();
    shown = edit->text();
    QTest::keyClick(edit, Qt::Key_Return);
  }});
  EXPECT_EQ(RunModal(&dialog), kEndOk);
  EXPECT_TRUE(openAfterFirst);
  EXPECT_EQ(shown, QStringLiteral("6.0")) << "the value as the number formatter writes it";
}

TEST_F(SmartEditTest, LeavingTheFieldChecksIt) {
  CDVLDialog dialog(907);
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new SmartEdit(&dialog);
  auto* other = new QLineEdit(&dialog);
  layout->addWidget(edit);
  layout->addWidget(other);
  // Starting at -1 tells a step that never ran from one that saw no message.
  int messages = -1;
  bool backInTheField = false;
  // The step refers to steps inside its own initializer; this works because it runs only later,
  // within RunModal.
  DialogSteps steps({[&](QDialog* d) {
    QWindow* window = d->windowHandle();
    // The clicks go to the window and not to the controls, so that Qt finds the control under the
    // point and moves the focus as it does for a user.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, edit->mapTo(d, QPoint(4, 4)));
    QTest::keyClicks(edit, QStringLiteral("3/"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, other->mapTo(d, QPoint(4, 4)));
    // Events still waiting are handled before the messages are counted and the focus is read.
    QApplication::processEvents();
    messages = static_cast<int>(steps.texts.size());
    backInTheField = d->focusWidget() == edit;
    d->reject();
  }});
  RunModal(&dialog);
  EXPECT_EQ(messages, 1) << "the invalid entry is shown as the focus leaves";
  EXPECT_TRUE(backInTheField);
  // Once the message is closed, no field may remain noted as its owner.
  EXPECT_EQ(SmartEdit::MessageOwner(), nullptr);
}

TEST_F(SmartEditTest, SelectAllOnClickSelectsTheWholeText) {
  SmartEdit edit;
  edit.SetSelectAllOnClick(true);
  edit.SetValue(12.5);
  edit.show();
  // A click would normally just place the cursor; events are processed before the selection is
  // checked, so that a selection made after the click is seen too.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QApplication::processEvents();
  EXPECT_EQ(edit.selectedText(), QStringLiteral("12.5"));
}

}  // namespace
