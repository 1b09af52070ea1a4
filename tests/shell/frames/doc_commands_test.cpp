// The active document's commands and services: the text style toggles,
// sizes and fonts, the Toolbox tools and the pop-ups of held buttons,
// typed characters, the scroll extent and its deferred update, and the
// services through which the engine reaches the open documents.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <cstring>
#include <vector>

#include "core/base/idle_tasks.h"
#include "core/base/text_style.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "core/services/ui_views.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/document_services.h"
#include "shell/frames/main_frame.h"
#include "shell/frames/toolbox_button.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"
#include "winport/engine_entries.h"
#include "winport/shell_services.h"

namespace {

// What the recording Toolbox and text entries saw and answer.
struct Engine {
  // The style the engine reports as current. Tests set it before a command; the recording
  // ApplyTextStyle never writes back to it, so several commands in a row all start from the same
  // style.
  static inline TextStyle current{};
  static inline bool hasStyle = true;
  // Applied styles in call order, so index k belongs to the k-th command run since the last clear.
  static inline std::vector<TextStyle> applied;
  // The selection reported to the shell. SelectToolboxItem overwrites it, so a repeated request
  // for the same tool finds it already selected.
  static inline int32_t group = 0, item = 3;
  // Each selection request as {group, item}, kept apart from the selection itself so that a test
  // can tell "selected again" from "left alone".
  static inline std::vector<std::pair<int32_t, int32_t>> selected;
  static inline bool customTool = false;
};

// Puts recording functions in the engine's place. They capture nothing and keep their state in
// Engine's statics, which outlive a single test, so SetUp resets every one of them.
class DocCommandsTest : public ShellFixture {
 protected:
  // The base set-up runs first, so nothing it does to the entries can displace the ones installed
  // here. Entries not assigned below stay as the base left them.
  void SetUp() override {
    ShellFixture::SetUp();
    Engine::current = {};
    Engine::hasStyle = true;
    Engine::applied.clear();
    Engine::group = 0;
    Engine::item = 3;
    Engine::selected.clear();
    Engine::customTool = false;
    EngineEntries& e = InstalledEngineEntries();
    e.GetCurrentTextStyle = [](TextStyle* s) {
      *s = Engine::current;
      // The style is written even when this answers false, so a caller has to go by the result and
      // not by the contents of the style.
      return Engine::hasStyle;
    };
    // Stores a copy, because the pointer need not stay valid after the call. The second argument
    // is not recorded.
    e.ApplyTextStyle = [](const TextStyle* s, int32_t) { Engine::applied.push_back(*s); };
    // A Toolbox of the built-in layout's positions: arrows group 1, straightedge group 4.
    e.FindToolboxTool = [](int32_t tool, int32_t* g, int32_t* i) {
      // The comma keeps both assignments under the one condition. Tool 2 gives {1, 2}, tool 7
      // gives {4, 2} since 7 - 5 = 2, and tool 9 falls through to {0, 9}.
      if (tool >= 1 && tool <= 3) *g = 1, *i = tool;
      else if (tool >= 6 && tool <= 8) *g = 4, *i = tool - 5;
      else *g = 0, *i = tool;
      return true;
    };
    e.GetToolboxSelection = [](int32_t* g, int32_t* i) { *g = Engine::group, *i = Engine::item; };
    e.SelectToolboxItem = [](int32_t g, int32_t i) {
      Engine::selected.push_back({g, i});
      Engine::group = g;
      Engine::item = i;
    };
    e.HasCurrentCustomTool = [] { return Engine::customTool; };
  }
  // Sends the command through the main frame and tells whether it was handled. Handled does not
  // mean that anything was applied: a font command past the table also answers true.
  bool Run(int32_t id) { return frame()->OnCommand(id); }
};

TEST_F(DocCommandsTest, BoldItalicAndUnderlineToggleBetweenOnAndPlain) {
  struct Case {
    int16_t before;
    int16_t after;
  };
  // a mixed selection (0) becomes bold; bold and plain swap
  const Case cases[] = {{0, kStyleOn}, {kStyleOn, kStylePlain}, {kStylePlain, kStyleOn}};
  for (const Case& c : cases) {
    // All three fields start alike, so one case covers the three commands.
    Engine::current.bold = Engine::current.italic = Engine::current.underline = c.before;
    Engine::applied.clear();
    // Bold, italic, underline: the ids are not in numeric order, and the indexes into applied
    // below follow this order.
    for (int32_t id : {32882, 32884, 32883}) ASSERT_TRUE(Run(id));
    ASSERT_EQ(Engine::applied.size(), 3u);
    EXPECT_EQ(Engine::applied[0].bold, c.after);
    EXPECT_EQ(Engine::applied[1].italic, c.after);
    EXPECT_EQ(Engine::applied[2].underline, c.after);
    EXPECT_EQ(Engine::applied[0].italic, 0);  // only the field the command changes is applied
    bool enabled = false, checked = false;
    // The state is computed from Engine::current, which the commands above left alone, so the
    // check mark shows the style before the toggle.
    ASSERT_TRUE(doc()->CommandState(32882, &enabled, &checked));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(checked, c.before == kStyleOn);
  }
  Engine::applied.clear();
  // The plain command sets all three fields in a single application, unlike the toggles.
  ASSERT_TRUE(Run(32881));
  ASSERT_EQ(Engine::applied.size(), 1u);
  EXPECT_EQ(Engine::applied[0].bold, kStylePlain);
  EXPECT_EQ(Engine::applied[0].italic, kStylePlain);
  EXPECT_EQ(Engine::applied[0].underline, kStylePlain);
}

TEST_F(DocCommandsTest, SizeCommandsApplyTheirSizesAndStepByOnePoint) {
  const int16_t sizes[] = {9, 10, 12, 14, 18, 24};
  // The ids run on from 32886 in the order of sizes, so 32888 is k = 2, the 12 point command whose
  // check mark is tested below.
  for (int32_t k = 0; k < 6; ++k) ASSERT_TRUE(Run(32886 + k));
  ASSERT_EQ(Engine::applied.size(), 6u);
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Engine::applied[k].size, sizes[k]);
  Engine::current.size = 12;
  bool enabled = false, checked = false;
  ASSERT_TRUE(doc()->CommandState(32888, &enabled, &checked));
  EXPECT_TRUE(checked);
  Engine::applied.clear();
  // Larger, then smaller. Both start from 12 because the first result is only recorded, hence 13
  // and 11 and not 13 and 12.
  Run(32892);
  Run(32893);
  ASSERT_EQ(Engine::applied.size(), 2u);
  EXPECT_EQ(Engine::applied[0].size, 13);
  EXPECT_EQ(Engine::applied[1].size, 11);
  // Without a current text style nothing is applied and the commands are greyed.
  Engine::hasStyle = false;
  Engine::applied.clear();
  Run(32882);
  EXPECT_TRUE(Engine::applied.empty());
  ASSERT_TRUE(doc()->CommandState(32882, &enabled, &checked));
  EXPECT_FALSE(enabled);
}

TEST_F(DocCommandsTest, FontCommandsApplyOnlyFontsTheTableHas) {
  FontEntry fonts[3] = {};
  // The global table borrows this local array and does not outlast it: it is emptied again at the
  // end of the test.
  g_fontTable = {fonts, 3};
  ASSERT_TRUE(Run(32901));  // table entry 2, font number 3
  ASSERT_EQ(Engine::applied.size(), 1u);
  EXPECT_EQ(Engine::applied[0].font, 3);
  // Font numbers count from one and table entries from zero, so number 3 leads back to fonts[2].
  EXPECT_EQ(FontEntryOfNumber(Engine::applied[0].font), &fonts[2]);
  EXPECT_EQ(Engine::applied[0].size, 0);
  ASSERT_TRUE(Run(32902));  // entry 3 is past the table
  // A command far past the table is handled and ignored as well; the count below is still the one
  // from the valid font.
  ASSERT_TRUE(Run(33900));
  EXPECT_EQ(Engine::applied.size(), 1u);
  g_fontTable = {nullptr, 0};
}

TEST_F(DocCommandsTest, ToolCommandsSetTheToolAndTheFamilysButton) {
  QAction* arrow = nullptr;
  for (QAction* a : frame()->Toolbox()->actions()) {
    // The bar also holds actions without a drop button; for those the cast gives null and they are
    // passed over.
    if (auto* b = qobject_cast<ToolboxDropButton*>(frame()->Toolbox()->widgetForAction(a))) {
      if (b->CommandId() == kCmdArrowTool) arrow = b->defaultAction();
    }
  }
  ASSERT_NE(arrow, nullptr);
  // The cache key changes when the button is given another icon, which shows the new variant's
  // picture without comparing pixels.
  qint64 image = arrow->icon().cacheKey();
  ASSERT_TRUE(Run(32772));  // the rotation arrow
  // Slot 0 holds the current tool, slot 1 the arrow family's last variant and slot 2 the
  // straightedge family's.
  EXPECT_EQ(frame()->ToolboxTools()[0], 1);
  EXPECT_EQ(frame()->ToolboxTools()[1], 1);
  EXPECT_NE(arrow->icon().cacheKey(), image);
  ASSERT_EQ(Engine::selected.size(), 1u);
  // The shell counts the rotation arrow as tool 1, from zero; the item within the group counts
  // from one, so it is 2.
  EXPECT_EQ(Engine::selected[0], std::make_pair(1, 2));
  ASSERT_TRUE(Run(32772));  // already the selection: nothing is selected again
  EXPECT_EQ(Engine::selected.size(), 1u);
  ASSERT_TRUE(Run(32777));  // the ray
  EXPECT_EQ(frame()->ToolboxTools()[2], 6);
  ASSERT_TRUE(Run(kCmdPointTool));
  EXPECT_EQ(frame()->ToolboxTools()[0], 3);
  // Check marks are brought up to date by this pass, so it has to come before isChecked is read.
  frame()->UpdateDocumentCommandUI();
  EXPECT_FALSE(arrow->isChecked());
  // The arrow button's click makes its variant current again.
  ASSERT_TRUE(Run(kCmdArrowTool));
  // Slot 1 still holds 1 from the rotation arrow, although the ray and the point were chosen in
  // between.
  EXPECT_EQ(frame()->ToolboxTools()[0], 1);
  frame()->UpdateDocumentCommandUI();
  EXPECT_TRUE(arrow->isChecked());
}

TEST_F(DocCommandsTest, TheToolTheEngineChoosesIsTheCheckedOne) {
  // Finds a tool's action in either form: a drop button is matched by its command id, a plain
  // action by the number in its data. Null if neither fits.
  auto action = [this](int32_t command) -> QAction* {
    for (QAction* a : frame()->Toolbox()->actions()) {
      if (auto* b = qobject_cast<ToolboxDropButton*>(frame()->Toolbox()->widgetForAction(a))) {
        if (b->CommandId() == command) return b->defaultAction();
      } else if (a->data().toInt() == command) {
        return a;
      }
    }
    return nullptr;
  };
  ASSERT_TRUE(Run(kCmdCompassTool));
  frame()->UpdateDocumentCommandUI();
  QAction* compass = action(kCmdCompassTool);
  QAction* arrow = action(kCmdArrowTool);
  ASSERT_TRUE(compass && arrow);
  EXPECT_TRUE(compass->isChecked());
  frame()->ShowToolboxTool(0, 0);  // Escape chose the translation arrow
  frame()->UpdateDocumentCommandUI();
  EXPECT_TRUE(arrow->isChecked());
  EXPECT_FALSE(compass->isChecked()) << "the idle pass keeps the engine's tool";
  frame()->ShowToolboxTool(3, 7);  // Shift with an arrow stepped to the line
  // A tool shown by the engine is also remembered as its family's variant, just as if its command
  // had been run.
  EXPECT_EQ(frame()->ToolboxTools()[2], 7);
  frame()->UpdateDocumentCommandUI();
  EXPECT_TRUE(action(kCmdStraightedgeTool)->isChecked());
}

TEST_F(DocCommandsTest, HeldButtonsOpenAtOnceForTheirOwnFamilyElseAfterAWait) {
  // Group 1 is the arrows' group, so only the arrow button belongs to the current family; the
  // straightedge is in group 4 and waits.
  Engine::group = 1;
  EXPECT_EQ(doc()->DropDownDelay(kCmdArrowTool), 0);
  EXPECT_EQ(doc()->DropDownDelay(kCmdStraightedgeTool), 400);
  EXPECT_EQ(doc()->DropDownDelay(kCmdCustomTool), 0);  // no custom tool
  Engine::customTool = true;
  EXPECT_EQ(doc()->DropDownDelay(kCmdCustomTool), 400);
}

TEST_F(DocCommandsTest, ThePalettesChoiceSelectsTheVariantAndSendsItsCommand) {
  std::vector<int> cells;
  // Stands in for the user: the action returned is the one picked, and null means the menu was
  // dismissed. It refers to the local cells, so it is removed before the test ends.
  SetPopupDriver([&cells](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions()) cells.push_back(a->data().toInt());
    return menu->actions().at(1);  // the rotation arrow
  });
  QRect button(0, 0, 27, 27);
  EXPECT_TRUE(doc()->OpenDropDown(kCmdArrowTool, button, frame()->Toolbox()));
  EXPECT_EQ(cells, (std::vector<int>{1, 2, 3}));
  ASSERT_FALSE(Engine::selected.empty());
  EXPECT_EQ(Engine::selected.back(), std::make_pair(1, 2));
  // The event loop has to run before the posted command can change the tools checked below.
  QTest::qWait(10);  // the variant's command is posted
  EXPECT_EQ(frame()->ToolboxTools()[1], 1);
  EXPECT_EQ(frame()->ToolboxTools()[0], 1);
  SetPopupDriver([](QMenu*) -> QAction* { return nullptr; });
  EXPECT_FALSE(doc()->OpenDropDown(kCmdStraightedgeTool, button, frame()->Toolbox()));
  SetPopupDriver({});
}

TEST_F(DocCommandsTest, AHeldButtonReleasedQuicklyIsAClick) {
  ToolboxDropButton* arrow = nullptr;
  for (QAction* a : frame()->Toolbox()->actions()) {
    auto* b = qobject_cast<ToolboxDropButton*>(frame()->Toolbox()->widgetForAction(a));
    if (b && b->CommandId() == kCmdArrowTool) arrow = b;
  }
  ASSERT_NE(arrow, nullptr);
  // The current tool and the arrow variant differ, so the 2 expected after the click can only come
  // from the family's slot.
  frame()->SetToolboxTool(0, 3);
  frame()->SetToolboxTool(1, 2);
  int popups = 0;
  SetPopupDriver([&popups](QMenu*) -> QAction* {
    ++popups;
    return nullptr;
  });
  QTest::mousePress(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(arrow->Waiting());  // another tool is current: 400 ms
  QTest::mouseRelease(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(arrow->Waiting());
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(frame()->ToolboxTools()[0], 2);  // the family's variant is current
  Engine::group = 1;  // the arrows are the current group: the palette opens at once
  QTest::mousePress(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // Far shorter than the 400 ms wait, so a pop-up seen by now was opened without delay.
  QTest::qWait(20);
  EXPECT_EQ(popups, 1);
  QTest::mouseRelease(arrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  SetPopupDriver({});
}

TEST_F(DocCommandsTest, TypedCharactersGoToTheEngineOrTheKeyMap) {
  // Static so that the entries can reach it without capturing; cleared because it would keep its
  // contents if the test ran again in the same process.
  static std::vector<std::string> order;
  order.clear();
  EngineEntries& e = InstalledEngineEntries();
  e.IdleUpdate = [](int32_t count) {
    order.push_back("IdleUpdate " + std::to_string(count));
    return 0;
  };
  e.SketchKeyChar = [](int32_t c) {
    order.push_back("SketchKeyChar " + std::to_string(c));
    return 1;
  };
  e.MapKeyToCommand = [](int32_t key) {
    order.push_back("MapKeyToCommand " + std::to_string(key));
    return 1;
  };
  EXPECT_TRUE(doc()->HandleTypedChar('a'));
  EXPECT_TRUE(doc()->HandleTypedChar(8));
  // 'a' is 97 and goes to the sketch, followed by an idle update. Backspace, 8, goes to the key
  // map alone.
  EXPECT_EQ(order, (std::vector<std::string>{"SketchKeyChar 97", "IdleUpdate 0", "MapKeyToCommand 8"}));
}

TEST_F(DocCommandsTest, TheScrollExtentIsThePageWithFivePixelsAround) {
  ScopedCurrentPage current(page());
  page()->extent = {0, 0, 100, 50};
  doc()->UpdateScrollExtent();
  DcRect e = doc()->ExtentRect();
  EXPECT_EQ(e.left, -5);
  EXPECT_EQ(e.top, -5);
  EXPECT_EQ(e.right, 105);
  EXPECT_EQ(e.bottom, 55);
  page()->extent = {10, 10, 0, 0};  // empty: the client rectangle
  doc()->UpdateScrollExtent();
  e = doc()->ExtentRect();
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.right, view()->viewport()->width());
  EXPECT_EQ(e.bottom, view()->viewport()->height());
  // A new size gives an empty page the new client rectangle: nothing to scroll.
  doc()->FrameOf(view())->resize(doc()->FrameOf(view())->size() - QSize(40, 30));
  // The test does not ask for an update here; handling the resize has to bring the extent up to
  // date.
  QTest::qWait(10);
  EXPECT_EQ(doc()->ExtentRect().bottom, view()->viewport()->height());
  EXPECT_EQ(view()->verticalScrollBar()->maximum(), view()->verticalScrollBar()->minimum());
}

TEST_F(DocCommandsTest, ManyExtentRequestsMakeOneUpdateAfterTheirDelay) {
  ScopedCurrentPage current(page());
  page()->extent = {0, 0, 300, 200};
  for (int i = 0; i < 10; ++i) ScheduleExtentUpdate();  // through the engine's service
  EXPECT_NE(doc()->ExtentRect().right, 305);
  int queued = 0;
  // Adds one for each queued task of priority 10, the extent update's, so ten requests must leave
  // a sum of 1.
  for (const IdleTask* t = FirstIdleTask(); t; t = t->next) queued += t->priority == 10;
  EXPECT_EQ(queued, 1);
  QTest::qWait(600);
  // The wait lets the delay run out and the task is then run by hand: 300 plus the margin of 5
  // gives 305.
  RunIdleTasks();
  EXPECT_EQ(doc()->ExtentRect().right, 305);
}

TEST_F(DocCommandsTest, TheEnginesDocumentServicesSeeTheOpenDocuments) {
  CScribbleDoc* other = DocManager().OnFileNew();
  ASSERT_NE(other, nullptr);
  other->SetTitle(QStringLiteral("untitled 1"));
  doc()->SetPathName(QStringLiteral("/tmp/Area.dvl"), false);
  EXPECT_FALSE(shell::IsDocumentNameFree("/tmp/Area.dvl"));
  EXPECT_TRUE(shell::IsDocumentNameFree("/tmp/area.dvl"));  // another file here
  EXPECT_FALSE(shell::IsDocumentNameFree("UNTITLED 1"));    // titles by any case
  EXPECT_FALSE(shell::IsDocumentNameFree("Area.dvl"));
  char title[4];
  winport::GetDocumentTitle(other->EngineDocument(), title, sizeof title);
  // Four bytes hold three characters and the terminator, so the title is cut to fit. It also comes
  // back with a capital first letter.
  EXPECT_STREQ(title, "Unt");
  std::vector<SketchDocument*> seen;
  // The callback captures nothing; the list it fills travels through the data pointer. Documents
  // arrive in the order they were opened.
  ForEachDocument([](SketchDocument* d, Sketch* page, void* data) {
    EXPECT_EQ(page, d->currentPage);
    static_cast<std::vector<SketchDocument*>*>(data)->push_back(d);
  }, &seen);
  EXPECT_EQ(seen, (std::vector<SketchDocument*>{doc()->EngineDocument(), other->EngineDocument()}));
  {
    ScopedCurrentPage current(page());
    // The document already has a path, yet that is not enough: the answer turns on hasWritableFile
    // of the document whose page is current.
    EXPECT_FALSE(CanSaveWithoutPrompt());
    doc()->hasWritableFile = true;
    EXPECT_TRUE(CanSaveWithoutPrompt());
  }
}

}  // namespace

namespace {

TEST_F(DocCommandsTest, TheViewServicesReachOnlyTheDocumentsOwnViews) {
  CScribbleDoc* other = DocManager().OnFileNew();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(frame()->ActiveDocument(), other);
  // Activation: the document's page becomes the active page; off, none is.
  doc()->FrameOf(nullptr)->BringToFront();
  doc()->Activate(true);
  EXPECT_EQ(frame()->ActiveDocument(), doc());
  EXPECT_EQ(FrontPage(), page());
  doc()->Activate(false);
  EXPECT_EQ(frame()->ActiveDocument(), nullptr);
  EXPECT_EQ(FrontPage(), nullptr);
  doc()->Activate(true);

  // The active view is one of the document's own.
  EXPECT_EQ(doc()->GetActiveView(), view());
  // A view of another document is ignored and the active view stays as it was.
  doc()->SetActiveView(other->Views().front());
  EXPECT_EQ(doc()->GetActiveView(), view());
  DrawPort* port = nullptr;
  ASSERT_TRUE(doc()->GetActiveViewContext(&port));
  EXPECT_EQ(port, view()->Port());
  EXPECT_NE(port->windowDc, nullptr);
  CScribbleDoc bare;  // no views, no engine document
  EXPECT_FALSE(bare.GetActiveViewContext(&port));
  // On failure the port is set to null, so the one obtained from the first call does not linger.
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(shell::GetDocCurrentPage(&bare), nullptr);
  EXPECT_EQ(shell::GetDocCurrentPage(doc()), page());

  struct Seen {
    SketchDocument* document = nullptr;
    Sketch* page = nullptr;
  } seen;
  doc()->CallWithSketch([](SketchDocument* d, Sketch* p, void* data) { *static_cast<Seen*>(data) = {d, p}; }, &seen);
  EXPECT_EQ(seen.document, doc()->EngineDocument());
  EXPECT_EQ(seen.page, page());

  // Invalidating marks a repaint as pending; the buffers a paint made can be given back once.
  doc()->repaintPending = false;
  doc()->InvalidateViews(false, true, true);
  EXPECT_TRUE(doc()->repaintPending);
  // Paints at once, which creates the buffers. The first release finds them and answers true; the
  // second has nothing left to release.
  view()->repaint();
  EXPECT_TRUE(doc()->ReleaseViewBuffers(nullptr, true));
  EXPECT_FALSE(doc()->ReleaseViewBuffers(nullptr, true));
}

}  // namespace

namespace {

TEST_F(DocCommandsTest, CtrlBackslashStopsEveryMotionAndTheStyleCommandOpensItsDialog) {
  static int stops = 0, dialogs = 0;
  // The counters are static for the sake of the captureless entries, so they are set back on every
  // run.
  stops = dialogs = 0;
  EngineEntries& e = InstalledEngineEntries();
  e.StopAllDocumentsMotion = [] { ++stops; };
  e.ChooseTextStyleCommand = [](int32_t) { ++dialogs; };
  frame()->activateWindow();
  QTest::keyClick(view()->viewport(), Qt::Key_Backslash, Qt::ControlModifier);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(Run(32894));
  EXPECT_EQ(dialogs, 1);
}

// A value dragged into text drops where the cursor is: in the sketch's
// coordinates over the view, in the expression's while the calculator is
// the active window.
TEST_F(DocCommandsTest, AValueDropPointIsTheCursorInWhatLiesUnderIt) {
  // Clears the cursor override however the test ends, including a return from a failed ASSERT, so
  // later tests do not inherit it.
  struct ClearOverrides {
    ~ClearOverrides() { ClearInputOverrides(); }
  } clear;
  ScopedCurrentPage current(page());
  // The override takes screen coordinates, so the point in the view is converted first.
  const QPoint inView = view()->viewport()->mapToGlobal(QPoint(30, 40));
  OverrideCursorPosition({inView.x(), inView.y()});
  int16_t x = 0, y = 0;
  GetValueDropPoint(&x, &y);
  // Converted by the view itself, so the expectation holds wherever the view is scrolled.
  PointerPoint expected = view()->ClientToSketch(30, 40);
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);

  QDialog calculator(frame());
  auto* expression = new QLineEdit(&calculator);
  SetControlId(expression, 1155);
  expression->move(10, 20);
  calculator.show();
  QApplication::setActiveWindow(&calculator);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&calculator));
  const QPoint inExpression = expression->mapToGlobal(QPoint(5, 6));
  OverrideCursorPosition({inExpression.x(), inExpression.y()});
  GetValueDropPoint(&x, &y);
  // The point is now relative to the expression's own corner; neither its position in the dialog,
  // (10, 20), nor the sketch's coordinates enter into it.
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

}  // namespace
