/*
 * Brings up the engine, the main frame and one new document for each test, and takes them down
 * again afterwards. The frame's input goes to recording entries that append to a shared call list
 * or reply from a shared set of answers, so tests can check what the shell passed on without the
 * real handlers. SetUp installs the services before it starts the engine, puts the recording
 * entries in before it creates the frame, and empties the list last. TearDown deletes the frame
 * first and only then clears the entries, drivers and other global state.
 */
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QTest>
#include <ostream>

#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/commands/engine_startup.h"
#include "core/document/document_commands.h"
#include "core/model/motion_state.h"
#include "core/model/sketch.h"
#include "core/services/host_settings.h"
#include "core/services/number_format.h"
#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "platform/input_events_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "text/install_text.h"
#include "winport/engine_entries.h"
#include "winport/install_renderers.h"
#include "winport/ui_services_qt.h"

// Static because the recording lambdas capture nothing and have no fixture object to reach. Being
// shared by all tests, both are reset in SetUp.
EntryAnswers ShellFixture::answers;
std::vector<EntryCall> ShellFixture::calls;

// Lets gtest print a call readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const EntryCall& c) {
  return os << c.name << "(" << c.flags << ", " << c.x << ", " << c.y << ")";
}

namespace {

// All entries share one record shape. Those without a point put their second argument in x:
// EditorKey with code 8 and shift 1 becomes ("EditorKey", 8, 1, 0).
void Record(const char* name, int32_t flags, PointerPoint p = {0, 0}) {
  ShellFixture::calls.push_back({name, flags, p.x, p.y});
}

EngineEntries RecordingEntries() {
  // Value-initialized, so an entry not set below is null and not garbage.
  EngineEntries e{};
  e.CanvasMouseDown = [](int32_t f, PointerPoint p) { Record("CanvasMouseDown", f, p); };
  e.CanvasMouseMove = [](int32_t f, PointerPoint p) { Record("CanvasMouseMove", f, p); };
  e.CanvasMouseUp = [](int32_t f, PointerPoint p) { Record("CanvasMouseUp", f, p); };
  e.CanvasDoubleClick = [](int32_t f, PointerPoint p) { Record("CanvasDoubleClick", f, p); };
  e.RefreshConstructionFeedback = [](int32_t f, PointerPoint p) { Record("RefreshConstructionFeedback", f, p); };
  e.SketchKeyCommand = [](int32_t code, int32_t m) {
    Record("SketchKeyCommand", code, {static_cast<int16_t>(m), 0});
    return 1;
  };
  e.SketchKeyChar = [](int32_t c) {
    Record("SketchKeyChar", c);
    return 1;
  };
  // Questions such as this one only reply from the answers and leave no record, so they do not
  // show up among the calls a test compares.
  e.PointerCursorState = [] { return ShellFixture::answers.hoverCursor; };
  e.SelectToolboxItem = [](int32_t group, int32_t item) { Record("SelectToolboxItem", group, {static_cast<int16_t>(item), 0}); };
  e.MapKeyToCommand = [](int32_t key) {
    Record("MapKeyToCommand", key);
    return ShellFixture::answers.mapKeys;
  };
  e.EditorKey = [](MarkupEditor*, int32_t code, int32_t shift) {
    Record("EditorKey", code, {static_cast<int16_t>(shift), 0});
    return 1;
  };
  e.ToggleTextStyleField = [](MarkupEditor*, int32_t field, int32_t value, int32_t) {
    // The value is recorded as the flags and the field as x, the reverse of the argument order:
    // field 2 with value 1 is kept as (1, 2, 0).
    Record("ToggleTextStyleField", value, {static_cast<int16_t>(field), 0});
  };
  e.ApplyTextStyle = [](const TextStyle*, int32_t scope) { Record("ApplyTextStyle", scope); };
  e.ComputePrintBounds = [](int32_t) { return ShellFixture::answers.printable; };
  e.PrintPageCount = [](Sketch*, const PrintSettings*) { return ShellFixture::answers.printPages; };
  e.PrintPage = [](DrawPort*, Sketch*, PrintSettings* s) { Record("PrintPage", s->pageNumber); };
  return e;
}

}  // namespace

void ShellFixture::SetUp() {
  calls.clear();
  answers = {};
  ForgetReceivedInput();  // keys or a pointer an earlier test left are not this test's
  // Set before EngineInit, so that preferences are kept in the fixture's own directory from the
  // start.
  SetPreferencesPath(dir_.filePath("Dravelin Preferences.dat").toStdString());
  InstallPlatformUiServices();
  InstallConstructionKinds();
  InstallTextEngine();
  InstallInteraction();
  winport::InstallRenderers();
  // If an assertion fails here, gtest skips the test body but still runs TearDown.
  ASSERT_TRUE(EngineInit());
  ASSERT_TRUE(InitNumberLocale());
  // In place before the frame exists, so even its first events reach the recorder.
  InstallEngineEntries(RecordingEntries());
  frame_ = new CMainFrame;
  ASSERT_TRUE(frame_->OnCreate());
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
  InstallDocumentCommandStates();
  CScribbleDoc* document = DocManager().OnFileNew();
  ASSERT_NE(document, nullptr);
  view_ = document->GetActiveView();
  ASSERT_NE(view_, nullptr);
  ASSERT_FALSE(frame_->ShowsFrameMenu());
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  // Without events of its own a test would read the modifiers the last event
  // of an earlier one carried (the offscreen platform keeps them): none held.
  QTest::keyRelease(frame_->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
  // Showing and activating the window and the key release above may have recorded calls; the test
  // starts with an empty list.
  calls.clear();
}

void ShellFixture::TearDown() {
  // Goes first because closing the document still needs the engine entries and the command tables
  // that are reset below.
  delete frame_;  // closes the document and shuts the engine down
  frame_ = nullptr;
  InstallEngineEntries({});
  ClearInputOverrides();
  // Drivers may hold references to locals of the finished test, so none is left installed.
  SetModalDriver({});
  SetPopupDriver({});
  g_runningModes = 0;
  ClearExitRequest();
  ResetCommandTables();
}

// Asked from the view each time, so it follows the view to another page.
Sketch* ShellFixture::page() { return view_->GetViewPage(); }
CScribbleDoc* ShellFixture::doc() { return view_->Doc(); }

std::vector<EntryCall> ShellFixture::Take() {
  std::vector<EntryCall> taken;
  // The swap hands over the calls and leaves the list empty, so the next Take returns only what
  // came after this one.
  taken.swap(calls);
  return taken;
}

// Copies the matching calls in their order and leaves the list as it is, unlike Take.
std::vector<EntryCall> ShellFixture::CallsOf(const std::string& name) {
  std::vector<EntryCall> out;
  for (const EntryCall& c : calls) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}
