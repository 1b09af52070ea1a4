// The user-interface services on the window side (offscreen): dialogs by
// kind and the New Tool dialog through the modal runner, message boxes and
// their button words, the idle step and its deferred tasks, input polls and
// the key map, links and help, the documents' services and the File
// command slots.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/commands/status_line.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "platform/idle_pump.h"
#include "platform/input_state.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "platform/virtual_keys_qt.h"
#include "tests/support/recording_ui.h"
#include "winport/engine_entries.h"
#include "winport/file_commands.h"
#include "winport/idle_update.h"
#include "winport/input_polling.h"
#include "winport/link_opening.h"
#include "winport/menu_builder_qt.h"
#include "winport/script_view_services.h"
#include "winport/shell_services.h"
#include "winport/toolbox_bar.h"
#include "winport/ui_dialogs_qt.h"
#include "winport/view_registry.h"

namespace {

// Installs a modal driver for the test's scope and puts the old one back.
struct ScopedModalDriver {
  // SetModalDriver hands back the driver it replaces, and that one is kept here. Nested scopes
  // therefore unwind in reverse order, and an inner scope can swap in its own driver for a few
  // lines.
  explicit ScopedModalDriver(ModalDriver driver) : previous(SetModalDriver(std::move(driver))) {}
  ~ScopedModalDriver() { SetModalDriver(previous); }
  ModalDriver previous;
};

// A shell of the test: two documents, the frame commands and status texts it was given, menus built.
struct TestShell {
  // The callbacks below capture nothing, so what they record has to live in statics. These outlast
  // a test, which is why the constructor clears them.
  static inline std::vector<int32_t> commands;
  static inline std::string status;
  static inline std::vector<std::pair<int32_t, int32_t>> toolbox;
  // Zero-initialised, so slots the constructor leaves alone stay null. The shell is installed by
  // address, and a test may fill further slots later, as the Script View test does with the bar
  // callbacks.
  winport::ShellServices services{};
  TestShell() {
    commands.clear();
    status.clear();
    toolbox.clear();
    services.setStatusText = [](const char* text) { status = text; };
    services.menusReady = [] { return true; };
    services.runFrameCommand = [](int32_t id) {
      commands.push_back(id);
      return true;
    };
    services.showToolboxTool = [](int32_t button, int32_t image) { toolbox.push_back({button, image}); };
    winport::InstallShellServices(&services);
  }
  // Uninstalls before the services member is destroyed, since the installed pointer refers into
  // this object.
  ~TestShell() { winport::InstallShellServices(nullptr); }
};

// The URLs handed to the desktop.
std::vector<std::string> g_opened;
// Stands in for the desktop's opener: it records the URL and reports success, so a test can tell a
// link that was opened from one that was refused earlier, and nothing is really launched.
bool RecordOpen(const std::string& url) {
  g_opened.push_back(url);
  return true;
}

// Common state for the tests that need services: the recording user interface, the test shell and
// the recording URL opener. The constructor and destructor bracket process-wide settings, so one
// test's settings do not reach the next.
class UiServicesTest : public ::testing::Test {
 protected:
  UiServicesTest() {
    g_opened.clear();
    ClearStaleCommandGroups();  // a refresh other tests queued would take the idle passes first
    previousOpener_ = winport::SetUrlOpener(RecordOpen);
  }
  // This body runs before the members are destroyed, so the shell and the recording services are
  // still installed while the settings are put back.
  ~UiServicesTest() override {
    winport::SetUrlOpener(previousOpener_);
    // The located help folder is remembered for the whole run. Left in place, it would let a later
    // test skip the folder dialog.
    winport::ForgetHelpFolder();
    ClearInputOverrides();
    // Empty entries drop the key command handler a test may have installed.
    InstallEngineEntries({});
  }

  RecordingUi ui_;
  TestShell shell_;
  winport::UrlOpener previousOpener_ = nullptr;
};

// --- Dialogs ---------------------------------------------------------------------------

QDialog* g_made = nullptr;
// An empty dialog that ignores its arguments, so the answer of a run depends only on what the
// modal driver does with it.
QDialog* MakeDialog(void*, FieldChangeCallback, int32_t, QWidget* parent) { return g_made = new QDialog(parent); }

// Registers a factory for each kind first, so that a 0 from kinds 3, 8 and 17 comes from the kind
// itself and not from a lacking factory. The driver then plays the user, and its counter shows
// whether a dialog came up at all.
TEST_F(UiServicesTest, DialogKindsThatShowNothingAnswerFalseAndOthersAnswerTheirButton) {
  for (int32_t kind = 0; kind < kDialogKindCount; ++kind) winport::RegisterDialogFactory(kind, MakeDialog);
  int shown = 0;
  QVariant topic;
  ScopedModalDriver driver([&](QDialog* d) {
    ++shown;
    // Read here because the dialog exists only during the run. Each run overwrites the value, so
    // the topic 2 of kind 0 cannot linger and hide the missing topic of kind 4.
    topic = d->property(winport::kHelpTopicProperty);
    d->accept();
  });
  for (int32_t kind : {3, 8, 17, -1, 100}) EXPECT_EQ(winport::RunModalDialog(kind, nullptr, nullptr, 2, 0), 0) << kind;
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(winport::RunModalDialog(0, nullptr, nullptr, 2, 1), 1);
  EXPECT_EQ(topic.toInt(), 2);
  EXPECT_EQ(winport::RunModalDialog(4, nullptr, nullptr, 6, 1), 1);
  EXPECT_FALSE(topic.isValid()) << "the properties sheet takes no topic from here";
  {
    // Replaces the accepting driver for this block only, so the same kind of run now ends in a
    // cancel and answers 0.
    ScopedModalDriver cancel([](QDialog* d) { d->reject(); });
    EXPECT_EQ(winport::RunModalDialog(13, nullptr, nullptr, 41, 1), 0);
  }
  // A null factory unregisters the kind. The run then answers 0, the same value as a cancel.
  winport::RegisterDialogFactory(9, nullptr);
  EXPECT_EQ(winport::RunModalDialog(9, nullptr, nullptr, 37, 0), 0) << "a dialog that cannot be made";
  // The factories are process-wide, so they are all taken out again.
  for (int32_t kind = 0; kind < kDialogKindCount; ++kind) winport::RegisterDialogFactory(kind, nullptr);
}

// The driver is entered twice. Its first call, for the outer dialog, runs a second dialog, which
// calls the driver again at depth 2. That inner call samples whether the outer dialog is enabled,
// then both are accepted from the inside out.
TEST_F(UiServicesTest, ADialogOpenedFromADialogKeepsTheOuterOneDisabledWhileItRuns) {
  winport::RegisterDialogFactory(0, MakeDialog);
  QDialog outer;
  // Starts as true, so the test also fails if the inner dialog is not reached.
  bool outerEnabledInside = true;
  int depth = 0;
  ScopedModalDriver driver([&](QDialog* d) {
    if (++depth == 1) {
      EXPECT_EQ(winport::RunModalDialog(0, nullptr, nullptr, 2, 0), 1);
      d->accept();
      return;
    }
    outerEnabledInside = outer.isEnabled();
    d->accept();
  });
  outer.setModal(true);
  EXPECT_EQ(RunModal(&outer), QDialog::Accepted);
  EXPECT_FALSE(outerEnabledInside);
  EXPECT_TRUE(outer.isEnabled());
  winport::RegisterDialogFactory(0, nullptr);
}

// A New Tool dialog of the test: a line edit whose text is the name.
class NameDialog : public QDialog, public winport::NewToolNameSource {
 public:
  // The line edit is a child of the dialog, so Qt deletes it together with the dialog.
  NameDialog(const char* name, QWidget* parent) : QDialog(parent), field(new QLineEdit(QString::fromUtf8(name), this)) {}
  QString ToolName() const override { return field->text(); }
  QLineEdit* field;
};

QDialog* MakeNameDialog(const char* name, QWidget* parent) { return new NameDialog(name, parent); }

// The name buffer goes both ways: its text fills the dialog's field, and the field's text is
// written back whatever the answer. The return value alone tells accept from cancel.
TEST_F(UiServicesTest, TheNewToolDialogCopiesItsNameBackAlsoWhenCancelled) {
  char name[64] = "工具 #1";
  // Without a factory the call answers false and leaves the buffer as it was, unlike a cancelled
  // dialog, which does write back.
  EXPECT_FALSE(winport::RunNewToolDialog(name, sizeof name)) << "no dialog registered";
  EXPECT_STREQ(name, "工具 #1");
  winport::RegisterNewToolFactory(MakeNameDialog);
  std::string proposed;
  {
    ScopedModalDriver driver([&](QDialog* d) {
      // The cast holds because MakeNameDialog is the factory registered for this run.
      auto* dialog = static_cast<NameDialog*>(d);
      proposed = dialog->field->text().toStdString();
      dialog->field->setText(QStringLiteral("Midpoints"));
      d->accept();
    });
    EXPECT_TRUE(winport::RunNewToolDialog(name, sizeof name));
  }
  EXPECT_EQ(proposed, "工具 #1");
  EXPECT_STREQ(name, "Midpoints");
  // Cancelled, the name shown is copied back, cut to the buffer on a character.
  ScopedModalDriver cancel([](QDialog* d) {
    static_cast<NameDialog*>(d)->field->setText(QString::fromUtf8("正方形"));
    d->reject();
  });
  // The size passed is 8, less than the real buffer, to force a cut. Each of the three characters
  // takes 3 bytes in UTF-8, 9 in all, but only 7 fit before the terminating null. Two characters
  // use 6 and the third would be split, so it is dropped whole.
  EXPECT_FALSE(winport::RunNewToolDialog(name, 8));
  EXPECT_STREQ(name, "正方");
  winport::RegisterNewToolFactory(nullptr);
}

// --- Messages ----------------------------------------------------------------------------

TEST(MessageButtonsTest, TheWordChoosesTheButtons) {
  // The word is matched as a whole value and not by its bits: 13 contains all the bits of 12, yet
  // gives a lone OK where 12 gives Yes and No. Words outside the known ones fall back to OK as
  // well.
  struct Case {
    int32_t word;
    int buttons;
  } cases[] = {
      {0, kButtonsOk},  {1, kButtonsOk},    {3, kButtonsOkCancel},       {4, kButtonsOk},
      {12, kButtonsYesNo}, {13, kButtonsOk}, {14, kButtonsYesNoCancel}, {8, kButtonsOk},
  };
  for (const Case& c : cases) EXPECT_EQ(winport::DecodeMessageButtons(c.word), c.buttons) << c.word;
}

// Clicks a real button in each box, so the answer passes through the message box's own result
// handling. The idle state is sampled while the box is up and again after it closes, to show that
// the suspension ends with the box.
TEST_F(UiServicesTest, AMessageBoxAnswersTrueForOkOrYesAndHoldsTheIdleWorkBack) {
  struct Press {
    int32_t word;
    QMessageBox::StandardButton button;
    size_t buttons;
    bool answer;
  } presses[] = {
      {12, QMessageBox::Yes, 2, true},   {12, QMessageBox::No, 2, false}, {3, QMessageBox::Ok, 2, true},
      {3, QMessageBox::Cancel, 2, false}, {14, QMessageBox::Yes, 3, true}, {0, QMessageBox::Ok, 1, true},
  };
  for (const Press& p : presses) {
    size_t count = 0;
    bool heldBack = false;
    ScopedModalDriver driver([&](QDialog* d) {
      auto* box = qobject_cast<QMessageBox*>(d);
      // A failed ASSERT leaves only this lambda, not the test. The count then stays 0 and the
      // checks after the call report the failure.
      ASSERT_NE(box, nullptr);
      // Counting the buttons catches a wrong set even where the pressed button happens to be in
      // it, such as Yes in both the two-button and the three-button box.
      count = box->buttons().size();
      heldBack = winport::IdleSuspended();
      box->button(p.button)->click();
    });
    EXPECT_EQ(winport::ShowMessageBox("Caption", "Text", p.word, 0), p.answer) << p.word;
    EXPECT_EQ(count, p.buttons) << p.word;
    EXPECT_TRUE(heldBack);
    EXPECT_FALSE(winport::IdleSuspended());
  }
  // Starts as true, so the check passes only if the driver ran and found the idle work going. The
  // last argument of 1 asks for that, where the loop above passes 0.
  bool heldBack = true;
  ScopedModalDriver driver([&](QDialog* d) {
    heldBack = winport::IdleSuspended();
    d->accept();
  });
  winport::ShowMessageBox("Caption", "Text", 0, 1);
  EXPECT_FALSE(heldBack) << "the caller keeps the idle work going";
}

// --- The idle step ------------------------------------------------------------------------

IdleTask g_countTask = {};
int g_taskRuns = 0;
bool g_nestedAnswer = false;

// A queued task calls the idle step from within itself, which makes the guard against re-entry
// visible in the run count. The same step is then used to show the suspension and the way the
// command mode follows the Shift key.
TEST_F(UiServicesTest, TheIdleStepRunsTheQueueOnceAndANestedStepDoesNothing) {
  Sketch* page = NewSketch(0, nullptr);
  ScopedCurrentPage current(page);
  ActivateCurrentPage();
  g_taskRuns = 0;
  AddIdleTask(&g_countTask, [](IdleTask*, int32_t) -> int32_t {
    ++g_taskRuns;
    // If the nested step ran the queue, this task would start itself again and the count would
    // pass 1. The step answers true here without running anything.
    g_nestedAnswer = winport::IdleUpdate(0);
    return 1;
  }, 50);  // above the command-state refresh that activating the page queued
  EXPECT_TRUE(winport::IdleUpdate(0));
  EXPECT_EQ(g_taskRuns, 1) << "the nested step ran nothing";
  EXPECT_TRUE(g_nestedAnswer);
  {
    // While this object lives a step leaves the queue alone, so the count must stay at 1.
    winport::ScopedIdleSuspension held(false);
    winport::IdleUpdate(0);
    EXPECT_EQ(g_taskRuns, 1);
  }
  // The step reads the key state and sets the command mode from it: 1 with Shift down, 0 with no
  // key. A change of keys shows only after the next step, hence one call after each override.
  OverrideKeysDown(kKeyShift);
  winport::IdleUpdate(0);
  EXPECT_EQ(CommandMode(), 1);
  OverrideKeysDown(0);
  winport::IdleUpdate(0);
  EXPECT_EQ(CommandMode(), 0);
  RemoveIdleTask(&g_countTask);
  // The page is taken out as the current one and that change is activated before the page is
  // disposed of, so the engine does not keep a freed page as current.
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
  DisposeSketch(page);
}

TEST_F(UiServicesTest, TheStatusLineShowsTheProvidersTextLaterOrAtOnce) {
  // The provider returns its text through the pointer as a block from the engine's allocator. The
  // test releases it at the end with FreeStatusText.
  static StatusProvider provider = {[](char** text, StatusProvider*) {
                                      *text = static_cast<char*>(EngineAlloc(8, kAllocZeroFill));
                                      // Copies 6 bytes, the five letters and the terminating null,
                                      // into a block of 8. If the allocation fails the text stays
                                      // null.
                                      if (*text) std::memcpy(*text, "Ready", 6);
                                    },
                                    7};
  SetStatusProvider(&provider, 2);  // the recording services take this call
  // With 0 the update is only queued, so the status is still empty until the idle tick runs it.
  winport::ScheduleStatusLineUpdate(0);
  EXPECT_EQ(TestShell::status, "");
  IdleTick();
  EXPECT_EQ(TestShell::status, "Ready");
  TestShell::status.clear();
  winport::ScheduleStatusLineUpdate(0);
  // With 1 the text appears within the call. No idle tick follows, so the text found next cannot
  // come from the update queued just before.
  winport::ScheduleStatusLineUpdate(1);
  EXPECT_EQ(TestShell::status, "Ready");
  // Passes the same 2 the provider was set with.
  ClearStatusProvider(2);
  FreeStatusText();
}

// --- Input ---------------------------------------------------------------------------

// A window that counts the keys and presses it receives.
struct KeyWindow : QWidget {
  std::vector<int> keys;
  int presses = 0;
  // Only presses are recorded, so a posted press and release leave one entry.
  void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Posting puts the events in Qt's queue instead of delivering them, so a poll can find them there
// before the window does. The queue owns and deletes the events.
void PostKey(QWidget* w, int key) {
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// The release names no button as still held, as it is for a real click with one button.
void PostClick(QWidget* w) {
  QPointF at(5, 5);
  QCoreApplication::postEvent(
      w, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      w, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Each step posts input, polls for one kind of interrupt, and then lets Qt deliver what is left.
// The window's records show which events the poll took and which it left.
TEST_F(UiServicesTest, APollTakesWhatItLooksForAndLeavesOtherKeysForTheirWindow) {
  KeyWindow window;
  PostKey(&window, Qt::Key_A);
  // The poll sees the A, which is not what it looks for, and must keep it in the queue rather than
  // drop it or deliver it.
  EXPECT_FALSE(winport::PollUserInterrupt(winport::kInterruptEscape));
  EXPECT_TRUE(window.keys.empty()) << "not delivered during the poll";
  QCoreApplication::processEvents();
  EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_A})) << "but afterwards";
  window.keys.clear();
  PostKey(&window, Qt::Key_Escape);
  EXPECT_TRUE(winport::PollUserInterrupt(winport::kInterruptEscape));
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.keys.empty()) << "the Escape is taken with its release";
  PostKey(&window, Qt::Key_B);
  PostClick(&window);
  // The B lies ahead of the click in the queue, so the poll has to look past it. The click is
  // taken and the B still reaches the window.
  EXPECT_TRUE(winport::PollUserInterrupt(winport::kInterruptClick));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.presses, 0);
  EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_B})) << "a click poll removes no key";
  window.keys.clear();
  PostKey(&window, Qt::Key_C);
  EXPECT_TRUE(winport::PollUserInterrupt(winport::kInterruptAnyKey));
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.keys.empty());
  // A press whose release never comes is given up after the bounded wait.
  QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier));
  // The first poll answers true for the press even though it waits in vain for the release. The
  // second answers false, which shows that the press was removed and is not counted again.
  EXPECT_TRUE(winport::PollUserInterrupt(winport::kInterruptAnyKey));
  EXPECT_FALSE(winport::PollUserInterrupt(winport::kInterruptAnyKey));
}

// Follows the held arrows through presses, repeats and releases. The last argument of
// TrackArrowKey marks an event made by the keyboard's repeat.
TEST_F(UiServicesTest, ArrowKeysHeldAndReleasedGiveTheNudgesSteps) {
  winport::ClearHeldArrows();
  int16_t dx = 0, dy = 0;
  EXPECT_FALSE(winport::PollArrowKeys(&dx, &dy));
  winport::TrackArrowKey(Qt::Key_Right, true, false);
  winport::TrackArrowKey(Qt::Key_Up, true, false);
  EXPECT_TRUE(winport::PollArrowKeys(&dx, &dy));
  EXPECT_EQ(dx, 1);
  // The y axis points down, so Up gives a negative step.
  EXPECT_EQ(dy, -1);
  // The keyboard's repeat sends releases and presses of its own: they change nothing.
  winport::TrackArrowKey(Qt::Key_Right, false, true);
  EXPECT_TRUE(winport::PollArrowKeys(&dx, &dy));
  EXPECT_EQ(dx, 1);
  winport::TrackArrowKey(Qt::Key_Right, false, false);
  winport::TrackArrowKey(Qt::Key_Up, false, false);
  EXPECT_FALSE(winport::PollArrowKeys(&dx, &dy));
  // With nothing held the poll also resets the steps to 0, so a caller does not go on with the 1
  // from the poll before.
  EXPECT_EQ(dx, 0);
  // A tap between two polls still counts once.
  winport::TrackArrowKey(Qt::Key_Left, true, false);
  winport::TrackArrowKey(Qt::Key_Left, false, false);
  // The press is remembered until a poll has seen it, even though the key is already up. That poll
  // uses it up, so the next one finds nothing.
  EXPECT_TRUE(winport::PollArrowKeys(&dx, &dy));
  EXPECT_FALSE(winport::PollArrowKeys(&dx, &dy));
}

TEST(KeyMapTest, KeysBecomeTheSketchsKeyCommands) {
  // Alt adds 10 to an arrow's code: Left goes from 2 to 12 and Down from 5 to 15. A code of 0
  // means no command, as for Alt with Return or Control with Left. Shift alone does not change the
  // code, so Shift with Escape still gives 1.
  struct Case {
    int32_t key;
    uint32_t keys;
    int32_t code;
  } cases[] = {
      {kVkEscape, 0, 1},          {kVkLeft, 0, 2},        {kVkRight, 0, 3},  {kVkUp, 0, 4},
      {kVkDown, 0, 5},            {kVkLeft, kKeyAlt, 12}, {kVkDown, kKeyAlt, 15}, {kVkBack, 0, 6},
      {kVkDelete, 0, 7},          {kVkReturn, 0, 8},      {kVkHome, 0, 10},  {kVkEnd, 0, 11},
      {kVkReturn, kKeyAlt, 0},    {kVkLeft, kKeyControl, 0}, {kVkEscape, kKeyControl | kKeyShift, 0},
      {kVkF1 + 4, 0, 0},          {kVkEscape, kKeyShift, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(winport::SketchKeyCodeOf(c.key, c.keys), c.code) << c.key << " " << c.keys;
}

std::vector<std::pair<int32_t, int32_t>> g_keyCommands;

// Sends two keys through the mapping to a recording engine entry. Right with Shift arrives as code
// 3 with modifiers 1. Right with Control has no code, so the call answers false and the entry is
// not reached, leaving one record.
TEST_F(UiServicesTest, AMappedKeyRunsItsCommandWithTheShiftState) {
  EngineEntries entries{};
  entries.SketchKeyCommand = [](int32_t code, int32_t modifiers) -> int32_t {
    g_keyCommands.push_back({code, modifiers});
    return 1;
  };
  InstallEngineEntries(entries);
  g_keyCommands.clear();
  OverrideKeysDown(kKeyShift);
  EXPECT_TRUE(winport::MapKeyToCommand(kVkRight));
  // An override replaces the one before it, so Shift is no longer down here.
  OverrideKeysDown(kKeyControl);
  EXPECT_FALSE(winport::MapKeyToCommand(kVkRight));
  EXPECT_EQ(g_keyCommands, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}}));
}

// --- Links and help -------------------------------------------------------------------------

TEST_F(UiServicesTest, OnlyHarmlessLinksOpenWithoutAsking) {
  QTemporaryDir dir;
  QString page = dir.filePath(QStringLiteral("page.htm")), program = dir.filePath(QStringLiteral("run.sh"));
  for (const QString& name : {page, program}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Both files exist, but only this one gets the execute permission. The two links below therefore
  // differ in what they point to, not in whether the target is there.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  std::string base = "file://" + dir.path().toStdString();
  // The folder "sub" does not exist. The path is reduced before it is handed on, so the opener
  // receives the direct path to the page.
  EXPECT_EQ(winport::OpenUrl(base + "/sub/../page.htm"), kResultOk);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], "file://" + page.toStdString());
  EXPECT_EQ(winport::OpenUrl(base + "/run.sh"), winport::kResultLinkFailed) << "no program is started";
  EXPECT_EQ(winport::OpenUrl("ms-its:help.chm::/a.htm"), winport::kResultLinkFailed);
  EXPECT_EQ(winport::OpenUrl("https://example.org/x"), kResultOk);
  EXPECT_EQ(winport::OpenUrl("mailto:someone@example.org"), kResultOk);
  int asked = 0;
  {
    ScopedModalDriver no([&](QDialog* d) {
      ++asked;
      qobject_cast<QMessageBox*>(d)->button(QMessageBox::No)->click();
    });
    // This scheme is neither opened nor refused outright: the user is asked. No gives the same
    // result code as a refused link, and Yes passes the URL on unchanged.
    EXPECT_EQ(winport::OpenUrl("smb://server/share"), winport::kResultLinkFailed);
  }
  {
    ScopedModalDriver yes([&](QDialog* d) {
      ++asked;
      qobject_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(winport::OpenUrl("smb://server/share"), kResultOk);
  }
  EXPECT_EQ(asked, 2);
  // Four links reached the opener: the page, the https link, the mail link and the share after
  // Yes. The refused ones left no record.
  EXPECT_EQ(g_opened.size(), 4u);
  EXPECT_EQ(g_opened.back(), "smb://server/share");
}

// Covers the link forms that need a base folder, a plain web link, a link opened from idle work,
// and the folder path that document links build on.
TEST_F(UiServicesTest, LinkTextsAreResolvedBeforeTheyOpen) {
  EXPECT_EQ(winport::OpenLinkTarget("sketchdoc://notes.htm"), 406) << "the document was never saved";
  EXPECT_EQ(winport::OpenLinkTarget("sketchapp://../../etc/passwd"), winport::kResultLinkFailed);
  // The sequence %2e is an encoded dot, so the path reads a/../../x: one step down and two up,
  // which ends above the starting folder. It is refused just like the plainly written form.
  EXPECT_EQ(winport::OpenLinkTarget("SketchApp://a/%2e%2e/%2e%2e/x"), winport::kResultLinkFailed);
  EXPECT_EQ(winport::OpenLinkTarget("http://example.org/a"), kResultOk);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"http://example.org/a"}));
  // Starts as success, so the refusal checked below must have come from the callback.
  ResultCode fromIdleWork = kResultOk;
  StartIdlePump([&](int32_t) {
    fromIdleWork = winport::OpenLinkTarget("http://example.org/b");
    return false;
  });
  EXPECT_TRUE(RunIdlePass());
  StopIdlePump();
  EXPECT_EQ(fromIdleWork, winport::kResultLinkFailed) << "no link opens without the user";
  EXPECT_EQ(g_opened.size(), 1u);
  // The path comes back in a block from the engine's allocator that the caller must free, so it is
  // copied to a string first. With no document it still yields a folder, ending in a slash.
  char* folder = winport::GetDocumentUrlPath(nullptr, true);
  ASSERT_NE(folder, nullptr);
  std::string text(folder);
  EngineFree(folder);
  EXPECT_EQ(text.back(), '/');
  EXPECT_NE(text.front(), '/') << "\"file:///\" goes before it";
}

TEST_F(UiServicesTest, AHelpTopicOpensInTheFolderTheUserLocated) {
  QTemporaryDir dir;
  for (const char* name : {"hPresentProps.htm", "hTranslate.htm"}) {
    QFile topic(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(topic.open(QIODevice::WriteOnly));
  }
  // Puts the real folder lookup in place of the recording one, so that showing a topic goes
  // through the folder dialog.
  ui_.Services().GetHelpFolderUrl = winport::GetHelpFolderUrl;
  int asked = 0;
  ScopedModalDriver locate([&](QDialog* d) {
    ++asked;
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    files->setDirectory(dir.path());
    files->selectFile(dir.path());
    // The accept of QFileDialog is protected while that of QDialog is public. The call through the
    // base class compiles and, being virtual, still runs the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
  });
  winport::ShowHelpTopic(16);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], "file://" + dir.filePath(QStringLiteral("hPresentProps.htm")).toStdString());
  // The second topic opens from the remembered folder: one more URL, but no second dialog.
  winport::ShowHelpTopic(2);
  EXPECT_EQ(asked, 1) << "the folder is asked for once in a run";
  EXPECT_EQ(g_opened.size(), 2u);
}

// A symbolic link ending in .lnk plays the shortcut. The path asked for says "Docs" without the
// ending, so the resolver has to find "Docs.lnk" for a missing folder and carry on with the rest
// of the path inside its target.
TEST(ShortcutTest, FoldersAreFoundThroughShortcuts) {
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  fs::path root = dir.path().toStdString();
  fs::create_directories(root / "real" / "Help");
  fs::create_directory_symlink(root / "real", root / "Docs.lnk");
  std::string resolved;
  ASSERT_TRUE(winport::ResolvePathShortcuts((root / "Docs" / "Help").string() + "/", &resolved));
  // The expected path is made canonical because the temporary folder may itself lie behind a
  // symbolic link. The trailing slash of the input is kept.
  EXPECT_EQ(resolved, (fs::canonical(root / "real") / "Help").string() + "/");
  EXPECT_FALSE(winport::ResolvePathShortcuts((root / "Missing" / "Help").string(), &resolved));
  std::string target;
  EXPECT_TRUE(winport::ResolveShortcut((root / "Docs.lnk").string(), &target));
  EXPECT_FALSE(winport::ResolveShortcut((root / "real").string(), &target)) << "a folder is no shortcut";
}

// --- Documents, commands and the Toolbox ------------------------------------------------------

TEST_F(UiServicesTest, TheCommandSlotsOpenAtSevenAndMakeANewDocumentAtTwelve) {
  // The command tables are process-wide, so they are reset before the installation and again at
  // the end.
  ResetCommandTables();
  winport::InstallFileCommands();
  // Slot 8 serves two commands and tells them apart by its parameter: 17 saves and 18 saves under
  // another name. The other slots are called with 0.
  struct Case {
    int32_t slot;
    uint32_t parameter;
    int32_t command;
  } cases[] = {
      {7, 0, winport::kFileOpen},       {12, 0, winport::kFileNew},     {8, 17, winport::kFileSave},
      {8, 18, winport::kFileSaveAs},    {45, 0, winport::kFileClose},   {56, 0, winport::kFilePrint},
      {57, 0, winport::kFilePrintPreview}, {58, 0, winport::kFilePrintSetup},
  };
  for (const Case& c : cases) {
    TestShell::commands.clear();
    ASSERT_NE(GetCommandHandler(c.slot), nullptr) << c.slot;
    // The handler reaches the frame through the shell service that TestShell installed, which
    // records the command's number.
    GetCommandHandler(c.slot)(c.parameter);
    EXPECT_EQ(TestShell::commands, (std::vector<int32_t>{c.command})) << c.slot;
  }
  EXPECT_EQ(GetCommandHandler(kHandlerOpen), GetCommandHandler(7));
  ResetCommandTables();
}

TEST(ToolboxBarTest, APositionShowsItsButtonAndPicture) {
  // In group 0 the button is the item less one, so item 5 gives button 4, while the picture is
  // looked up separately. In group 1 the button stays 0 and the item picks the picture: item 3
  // gives picture 2, and item 7 gives -1.
  struct Case {
    int32_t group, item;
    bool shown;
    int32_t button, image;
  } cases[] = {
      {0, 2, true, 1, 3},  {0, 3, true, 2, 4},  {0, 5, true, 4, 9}, {0, 6, true, 5, 10}, {0, 1, false, 0, 0},
      {1, 1, true, 0, 0},  {1, 3, true, 0, 2},  {1, 7, true, 0, -1}, {4, 2, true, 3, 6}, {4, 3, true, 3, 7},
      {2, 1, false, 0, 0}, {-1, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    winport::ToolboxVariant v{};
    ASSERT_EQ(winport::ToolboxVariantOf(c.group, c.item, &v), c.shown) << c.group << "," << c.item;
    // For a position that is not shown the zeros in the table are only fillers, so they are not
    // compared.
    if (!c.shown) continue;
    EXPECT_EQ(v.button, c.button) << c.group << "," << c.item;
    EXPECT_EQ(v.image, c.image) << c.group << "," << c.item;
  }
}

}  // namespace

namespace {

// --- The Script View, the views' windows and the remaining command slots -----------------

QWidget* g_scriptBar = nullptr;
// Counts the calls that reach the shell, which is how a suppressed second show can be noticed.
int32_t g_barShows = 0;

// The bar's operations as the services call them.
struct TestScriptHost : winport::ScriptViewHost {
  // The step count is shared by three methods: this one and SetStepCount write it, and StepCount
  // gives it back to the services, which need it to judge whether a step lies in the list.
  void ShowTool(int32_t count, const char* text) override {
    steps = count;
    comment = text;
  }
  void UpdateStepButtons() override { ++statusRefreshes; }
  void SetStepCount(int32_t count) override { steps = count; }
  int32_t StepCount() const override { return steps; }
  void ScrollToStep(int32_t n) override { shownStep = n; }
  void RepaintList() override { ++listRefreshes; }
  std::string Comment() const override { return comment; }
  int32_t steps = 0, shownStep = 0, statusRefreshes = 0, listRefreshes = 0;
  std::string comment;
};

// First runs the services with a host but no bar, where nothing may reach the host. It then
// supplies a bar through the shell's slots and checks that the same services now drive both the
// host and the widget.
TEST_F(UiServicesTest, TheScriptViewServicesDriveTheBarsHostAndDoNothingWithoutTheBar) {
  TestScriptHost host;
  winport::SetScriptViewHost(&host);
  winport::SetScriptViewTitle("gone");
  winport::ShowToolInScriptView(3, "lost");
  winport::RefreshScriptViewStatus();
  EXPECT_EQ(winport::GetScriptViewBar(), nullptr);
  EXPECT_EQ(winport::GetScriptViewComment(), nullptr);
  EXPECT_FALSE(winport::IsScriptViewVisible());
  EXPECT_EQ(host.steps, 0) << "no bar: the host is not asked";
  EXPECT_EQ(host.statusRefreshes, 0);

  QWidget bar;
  // Must be set before the bar callbacks below are used, because apart from barWidget they use the
  // pointer without a check.
  g_scriptBar = &bar;
  g_barShows = 0;
  shell_.services.barWidget = [](winport::ShellBar which) -> void* {
    return which == winport::kBarScriptView ? g_scriptBar : nullptr;
  };
  shell_.services.setBarTitle = [](winport::ShellBar, const char* text) {
    g_scriptBar->setWindowTitle(QString::fromUtf8(text));
  };
  shell_.services.isBarVisible = [](winport::ShellBar) { return g_scriptBar->isVisible(); };
  shell_.services.showBar = [](winport::ShellBar, bool show) {
    ++g_barShows;
    // The old visibility is read before the change, as it is what the callback returns.
    bool was = g_scriptBar->isVisible();
    g_scriptBar->setVisible(show);
    return was;
  };
  EXPECT_EQ(winport::GetScriptViewBar(), &bar);
  winport::SetScriptViewTitle("工具 #1");
  EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("工具 #1"));
  winport::ShowToolInScriptView(3, "Two points and their segment");
  // The comment is a copy from the engine's allocator, so the caller frees it. Without a bar the
  // same call gave null.
  char* comment = winport::GetScriptViewComment();
  ASSERT_NE(comment, nullptr);
  EXPECT_STREQ(comment, "Two points and their segment");
  EngineFree(comment);
  // The first argument is a new row count and the second a step to show, with 0 leaving either
  // alone. This call keeps the 3 rows and scrolls to step 2. The next sets 5 rows without
  // scrolling, and the last names step 9 of 5 and is ignored, though the list is repainted each
  // time.
  winport::RefreshScriptViewList(0, 2);
  EXPECT_EQ(host.steps, 3);
  EXPECT_EQ(host.shownStep, 2);
  winport::RefreshScriptViewList(5, 0);
  winport::RefreshScriptViewList(0, 9);
  EXPECT_EQ(host.steps, 5) << "a count resets the rows";
  EXPECT_EQ(host.shownStep, 2) << "a step outside the list is not shown";
  EXPECT_EQ(host.listRefreshes, 3);
  winport::RefreshScriptViewStatus();
  EXPECT_EQ(host.statusRefreshes, 1);
  winport::ShowScriptView(1);
  winport::ShowScriptView(1);
  EXPECT_TRUE(winport::IsScriptViewVisible());
  EXPECT_EQ(g_barShows, 1) << "showing a shown bar does nothing";
  winport::ShowScriptView(0);
  EXPECT_FALSE(winport::IsScriptViewVisible());
  // The bar and the host are locals of this test, so both pointers are cleared before they go out
  // of scope.
  g_scriptBar = nullptr;
  winport::SetScriptViewHost(nullptr);
}

// A view of the test: its window, its page and what it was asked to repaint.
struct TestView : winport::SketchViewHost {
  // The view is in the registry for exactly as long as it exists, so a lookup by page cannot
  // return a destroyed view.
  explicit TestView(Sketch* page) : page(page) { winport::RegisterSketchView(this); }
  ~TestView() override { winport::UnregisterSketchView(this); }
  DrawPort* Port() override { return nullptr; }
  Sketch* Page() override { return page; }
  SketchDocument* Document() override { return document; }
  bool IsActive() override { return true; }
  void ScrollToOrigin() override { ++scrolls; }
  // A null rectangle stands for the whole view, so the first value records that and not the
  // rectangle.
  void Invalidate(const Rect16* rect, bool now) override { repaints.push_back({rect == nullptr, now}); }
  void* Window() override { return &window; }
  Sketch* page;
  SketchDocument* document = nullptr;
  int32_t scrolls = 0;
  QWidget window;
  std::vector<std::pair<bool, bool>> repaints;  // {whole view, at once}
};

// Checks the lookup of a view's window by its page, and then what a repaint of the current views
// does to the view, to the page's trace area and to the view images.
TEST_F(UiServicesTest, TheCurrentViewsRepaintAtOnceAndTheirWindowIsTheActiveViews) {
  SketchDocument* document = nullptr;
  ASSERT_EQ(NewSketchDocument(&document, nullptr), kResultOk);
  Sketch* page = nullptr;
  ASSERT_EQ(AddPage(document, &page, 1), kResultOk);
  {
    TestView view(page);
    view.document = document;
    EXPECT_EQ(winport::GetSketchViewWindow(page), &view.window);
    // Declared inside the block, so the former current page is back before the document is freed
    // below.
    ScopedCurrentPage current(page);
    // A non-empty area, so that its emptying can be seen. Afterwards the left edge must not lie
    // before the right one.
    page->traceArea = {10, 10, 50, 50};
    winport::InvalidateCurrentViews();
    EXPECT_EQ(view.repaints, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_GE(page->traceArea.left, page->traceArea.right) << "the page's views are reset: no traces";
    EXPECT_EQ(ui_.CallsNamed("ResetViewImages").size(), 1u);
  }
  // The view unregistered itself at the end of the block, so the page has no window any more.
  EXPECT_EQ(winport::GetSketchViewWindow(page), nullptr);
  FreeSketchDocument(document);
}

uint32_t g_recipe = 0;

TEST_F(UiServicesTest, TheArcInteriorSlotBuildsTheChosenVariantAndSlot31Repaints) {
  ResetCommandTables();
  winport::InstallFileCommands();
  // Registered after the file commands, so that this recorder is the handler in place when the arc
  // interior slot passes on its recipe.
  RegisterCommandHandler(kHandlerConstructByRecipe, [](uint32_t recipe) -> int32_t {
    g_recipe = recipe;
    return 1;
  });
  // The chosen variant is process-wide, so it is saved here and put back once both variants have
  // been tried. Variant 1 gives recipe 123 and variant 0 gives 126.
  int32_t variant = winport::ArcInteriorVariant();
  winport::SetArcInteriorVariant(1);
  GetCommandHandler(51)(0);
  EXPECT_EQ(g_recipe, 123u);
  winport::SetArcInteriorVariant(0);
  GetCommandHandler(51)(0);
  EXPECT_EQ(g_recipe, 126u);
  winport::SetArcInteriorVariant(variant);
  // Slot 31 goes through the user-interface services, so the recording ones see the repaint call
  // and no view is needed.
  GetCommandHandler(31)(0);
  EXPECT_EQ(ui_.CallsNamed("InvalidateCurrentViews").size(), 1u);
  ResetCommandTables();
}

}  // namespace

