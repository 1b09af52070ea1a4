// The main frame, shown, with one document and the engine's menus: its bars,
// command routing, the close box, status texts, keyboard routing, the menus
// opening (construction ended, font checks), the notation commands and the
// text colour popup.
#include "shell/frames/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "core/base/string_lists.h"
#include "core/base/text_style.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/commands/engine_startup.h"
#include "core/model/motion_state.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "platform/control_ids_qt.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "platform/virtual_keys_qt.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/toolbox_button.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"
#include "winport/engine_entries.h"
#include "winport/input_polling.h"
#include "winport/link_opening.h"
#include "winport/menu_builder_qt.h"

namespace {

// The handler every program row runs in these tests, and its calls.
std::vector<uint32_t> g_ran;
int32_t RecordingHandler(uint32_t parameter) {
  g_ran.push_back(parameter);
  return 1;
}
int32_t EnabledProgramRow(int32_t, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                          uint32_t* parameter) {
  *text = GetCommandRow(argument)->defaultText;
  *marks = 0;
  *handler = kHandlerConstructByRecipe;
  *parameter = static_cast<uint32_t>(argument);
  return 1;
}

class MainFrameTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    g_ran.clear();
    RegisterCommandStateFunction(kStateProgram, EnabledProgramRow);
    RegisterCommandHandler(kHandlerConstructByRecipe, RecordingHandler);
    MarkCommandStateStale(1);
    FlushCommandState();
  }
  int32_t IdOfRow(int32_t row) {
    int32_t entry = -1;
    EXPECT_TRUE(FindMenuEntry(row, &entry)) << row;
    return kFirstMenuCommandId + entry;
  }
  QMenu* TopMenu(int item) {
    for (QAction* a : frame()->menuBar()->actions()) {
      if (a->text().toStdString() == std::string(ListString(2, item))) return a->menu();
    }
    return nullptr;
  }
  // The action a Toolbox command's button shows, found on the bar as a person sees it.
  QAction* ToolboxButton(int32_t command) {
    for (QAction* a : frame()->Toolbox()->actions()) {
      if (a->data().toInt() != command) continue;
      if (auto* drop = qobject_cast<QToolButton*>(frame()->Toolbox()->widgetForAction(a))) return drop->defaultAction();
      return a;
    }
    return nullptr;
  }
  bool Route(QWidget* to, QEvent* e) { return frame()->PreTranslateMessage(to, e); }
  bool RouteKey(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    return Route(to, &e);
  }
};

TEST_F(MainFrameTest, TheBarsAreMadeWithTheirCommandsAndTitles) {
  QToolBar* toolbox = frame()->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  EXPECT_EQ(ControlId(toolbox), kToolboxBarId);
  std::vector<int> ids, dropDowns;
  for (QAction* a : toolbox->actions()) {
    if (a->isSeparator()) continue;
    ids.push_back(a->data().toInt());
    if (auto* button = qobject_cast<ToolboxDropButton*>(toolbox->widgetForAction(a))) {
      dropDowns.push_back(button->CommandId());
    }
  }
  EXPECT_EQ(ids, (std::vector<int>{32782, 32774, 32775, 32783, 32779, 32781}));
  EXPECT_EQ(dropDowns, (std::vector<int>{32782, 32783, 32781}));
  EXPECT_TRUE(toolbox->isVisible());
  EXPECT_EQ(frame()->toolBarArea(toolbox), Qt::LeftToolBarArea);
  struct Bar {
    QWidget* bar;
    const char* title;
  };
  const Bar bars[] = {{frame()->TextPalette(), "文本栏"},
                      {frame()->MotionBar(), "运动控制台"},
                      {frame()->NotationBar(), "符号"},
                      {frame()->ScriptViewBar(), "脚本视图"}};
  for (const Bar& b : bars) {
    ASSERT_NE(b.bar, nullptr) << b.title;
    EXPECT_FALSE(b.bar->isVisible()) << b.title;
    EXPECT_EQ(b.bar->windowTitle().toStdString(), b.title);
  }
  EXPECT_EQ(frame()->ScriptViewBar()->allowedAreas(), Qt::NoDockWidgetArea);
  EXPECT_TRUE(frame()->StatusReady());
  EXPECT_EQ(frame()->ToolboxTools()[2], 5);
  EXPECT_EQ(frame()->objectName().toStdString(), "DVL4MainWin");
}

TEST_F(MainFrameTest, AMenuModelCommandRunsItsEntryOnce) {
  int32_t id = IdOfRow(kRowMidpoint);
  g_ran.clear();
  ASSERT_TRUE(frame()->OnCommand(id));
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{kRowMidpoint}));
  g_ran.clear();
  winport::FindMenuCommand(IdOfRow(kRowSegment))->trigger();  // the item itself
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{kRowSegment}));
  g_ran.clear();
  EXPECT_TRUE(frame()->OnCommand(kFirstMenuCommandId + 8000));  // an entry bound to nothing
  EXPECT_TRUE(g_ran.empty());
  EXPECT_FALSE(frame()->OnCommand(12345));
}

std::vector<std::string> g_openedUrls;
bool RecordUrl(const std::string& url) {
  g_openedUrls.push_back(url);
  return true;
}

TEST_F(MainFrameTest, HelpTopicsOpensTheHelpsFirstTopic) {
  // The help folder is not beside the test program: the user is asked for it once.
  QTemporaryDir help;
  char topic[256] = "";
  winport::LoadHelpTopic(1, topic, sizeof topic);
  ASSERT_GT(std::string(topic).size(), 7u);
  {
    // The topic's page is there (only a file that exists goes to the browser).
    const std::string page = std::string(topic).substr(7);
    QFile file(help.filePath(QString::fromStdString(page.substr(0, page.find('#')))));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
  }
  winport::ForgetHelpFolder();
  g_openedUrls.clear();
  winport::UrlOpener previous = winport::SetUrlOpener(RecordUrl);
  int asked = 0;
  ModalDriver before = SetModalDriver([&](QDialog* d) {
    ++asked;
    if (auto* files = qobject_cast<QFileDialog*>(d)) {
      files->setDirectory(help.path());
      files->selectFile(help.path());
    }
    d->accept();
  });
  EXPECT_TRUE(frame()->OnCommand(kCmdHelpTopics));
  SetModalDriver(before);
  winport::SetUrlOpener(previous);
  winport::ForgetHelpFolder();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(g_openedUrls.size(), 1u);
  EXPECT_NE(g_openedUrls[0].find(help.path().toStdString()), std::string::npos) << g_openedUrls[0];
  EXPECT_NE(g_openedUrls[0].find(std::string(topic).substr(7)), std::string::npos) << topic;
}

TEST_F(MainFrameTest, TheCloseBoxRunsQuitAndTheWindowStays) {
  frame()->close();
  EXPECT_TRUE(frame()->isVisible());
  int32_t code = 0, value = 0;
  EXPECT_TRUE(TakeExitRequest(&code, &value));
  EXPECT_EQ(code, 1);
  ClearExitRequest();
  // With the frame's own menu (no document open) Quit's item is gone, and the close box still runs it.
  frame()->ShowFrameMenu();
  frame()->close();
  EXPECT_TRUE(frame()->isVisible());
  EXPECT_TRUE(TakeExitRequest(&code, &value));
  EXPECT_EQ(code, 1);
  ClearExitRequest();
}

TEST_F(MainFrameTest, StatusTextsOfCommands) {
  EXPECT_EQ(frame()->GetMessageString(IdOfRow(kRowCalculate)), std::string(ListString(4, kRowCalculate)));
  EXPECT_EQ(frame()->GetMessageString(45060), std::string(ListString(23, 1)));
  EXPECT_EQ(frame()->GetMessageString(1280), "从选种对象新建一个自定义工具");
  EXPECT_EQ(frame()->GetMessageString(1282), "以脚本方式显示当前选中工具");
  EXPECT_EQ(frame()->GetMessageString(1300), "选择这个工具用于画板");
  EXPECT_EQ(frame()->GetMessageString(kFirstMenuCommandId + 8000), "");
  frame()->SetStatusText("ready");
  EXPECT_EQ(frame()->StatusText().toStdString(), "ready");
}

TEST_F(MainFrameTest, KeysFindTheMenuModelsShortcutsAndTheKeyCommands) {
  QWidget* to = view()->viewport();
  // Shift+Ctrl+F has no accelerator: the routing finds Mark Centre.
  OverrideKeysDown(kKeyShift | kKeyControl);
  g_ran.clear();
  EXPECT_TRUE(RouteKey(to, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{kRowMarkCentre}));
  // Alt and "=": Calculate.
  OverrideKeysDown(kKeyAlt);
  g_ran.clear();
  EXPECT_TRUE(RouteKey(to, Qt::Key_Equal, Qt::AltModifier, "="));
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{kRowCalculate}));
  ClearInputOverrides();
  // A key of the engine's key map.
  Take();
  EXPECT_TRUE(RouteKey(to, Qt::Key_Left, Qt::NoModifier));
  EXPECT_EQ(Take(), (std::vector<EntryCall>{{"MapKeyToCommand", kVkLeft, 0, 0}}));
  answers.mapKeys = 0;
  EXPECT_FALSE(RouteKey(to, Qt::Key_Escape, Qt::NoModifier));  // not mapped: not eaten
  // In a text field the keys stay with the field.
  auto* field = new QLineEdit(frame()->TextPalette());
  frame()->TextPalette()->addWidget(field);
  frame()->TextPalette()->show();
  field->setFocus();
  Take();
  EXPECT_FALSE(RouteKey(field, Qt::Key_Delete, Qt::NoModifier));
  EXPECT_TRUE(Take().empty());
  // A dialog's keys are not the frame's.
  QDialog dialog(frame());
  EXPECT_FALSE(RouteKey(&dialog, Qt::Key_Left, Qt::NoModifier));
}

TEST_F(MainFrameTest, TheMiddleButtonStepsTheToolboxWhileItShows) {
  QPointF at(10, 10);
  QMouseEvent press(QEvent::MouseButtonPress, at, view()->viewport()->mapToGlobal(at), Qt::MiddleButton,
                    Qt::MiddleButton, Qt::NoModifier);
  EXPECT_TRUE(Route(view()->viewport(), &press));
  EXPECT_EQ(Take(), (std::vector<EntryCall>{{"SketchKeyCommand", kKeyRight, 1, 0}}));
  frame()->Toolbox()->hide();
  EXPECT_FALSE(Route(view()->viewport(), &press));
}

// The frame's filter acts on four event types only (it lets every other
// through before looking at the receiver): the arrows' press and release are
// tracked, a deactivation forgets them, and the others change nothing.
TEST_F(MainFrameTest, TheFrameTracksTheArrowsPressedReleasedAndDeactivated) {
  QWidget* vp = view()->viewport();
  int16_t dx = 0, dy = 0;
  winport::ClearHeldArrows();
  winport::PollArrowKeys(&dx, &dy);  // a press left from before
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  Route(vp, &right);
  EXPECT_TRUE(winport::PollArrowKeys(&dx, &dy));
  EXPECT_EQ(dx, 1);
  QEvent deactivate(QEvent::WindowDeactivate);
  EXPECT_FALSE(Route(frame(), &deactivate));
  EXPECT_FALSE(winport::PollArrowKeys(&dx, &dy));
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  Route(vp, &up);
  // Events of other types, the pointer's and the window's, leave the held arrow alone.
  QPointF at(10, 10);
  QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QEvent activate(QEvent::WindowActivate), paint(QEvent::UpdateRequest);
  for (QEvent* other : {static_cast<QEvent*>(&move), &activate, &paint}) EXPECT_FALSE(Route(vp, other));
  EXPECT_TRUE(winport::PollArrowKeys(&dx, &dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, -1);
  QKeyEvent released(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  EXPECT_FALSE(Route(vp, &released));
  EXPECT_FALSE(winport::PollArrowKeys(&dx, &dy));
  Take();
}

TEST_F(MainFrameTest, OpeningAMenuEndsAConstructionFirst) {
  g_runningModes |= kModeConstruction;
  QMenu* file = TopMenu(0);
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  EXPECT_EQ(g_runningModes & kModeConstruction, 0);
  // Motion keeps running.
  g_runningModes = kModeMotion;
  emit file->aboutToShow();
  EXPECT_EQ(g_runningModes, kModeMotion);
  g_runningModes = 0;
  emit file->aboutToHide();
  EXPECT_TRUE(doc()->menuJustLeft);
}

TEST_F(MainFrameTest, TheFontMenuChecksTheCurrentFontOnly) {
  FontEntry fonts[4] = {};
  const char* names[] = {"Default", "Arial", "arial", "宋体"};
  for (int i = 0; i < 4; ++i) fonts[i].faceName = names[i];
  g_fontTable = {fonts, 4};
  ASSERT_TRUE(frame()->ShowDocumentMenus());
  InstalledEngineEntries().GetCurrentTextStyle = [](TextStyle* style) {
    *style = {};
    style->font = 2;  // table entry 1, "Arial"
    return true;
  };
  QMenu* text = winport::FontMenu().menu;
  ASSERT_NE(text, nullptr);
  emit text->aboutToShow();
  std::vector<std::string> checked;
  for (QAction* a : text->actions()) {
    if (a->isChecked()) checked.push_back(a->text().toStdString());
  }
  EXPECT_EQ(checked, (std::vector<std::string>{"Arial"}));
  g_fontTable = {nullptr, 0};
}

TEST_F(MainFrameTest, NotationCommandsActOnTheOpenEditorOnly) {
  frame()->RunNotationCommand(32804);
  EXPECT_TRUE(Take().empty());  // no editor: nothing
  int editorStandIn = 0;
  page()->activeEditor = reinterpret_cast<MarkupEditor*>(&editorStandIn);
  ASSERT_EQ(FrontPage(), page());
  frame()->RunNotationCommand(32804);  // fraction
  frame()->RunNotationCommand(32813);  // pi: symbol 112
  frame()->RunNotationCommand(32801);  // the ray overbar
  SetModalDriver([](QDialog* popup) {
    FindControl<QToolButton>(popup, kFirstSymbolItem + 94)->click();
  });
  frame()->RunNotationCommand(kCmdSymbol);
  SetModalDriver({});
  std::vector<EntryCall> expected = {{"EditorKey", 16, 0, 0},
                                     {"EditorKey", 0x870, 0, 0},
                                     {"ToggleTextStyleField", 3, 5, 0},
                                     {"EditorKey", 94 | 0x800, 0, 0}};
  EXPECT_EQ(Take(), expected);
  page()->activeEditor = nullptr;
}

TEST_F(MainFrameTest, NotationButtonsFollowTheOpenEditor) {
  frame()->UpdateNotationCommands();
  QAction* fraction = FindControl<QAction>(frame()->NotationBar(), 32804);
  QAction* segment = FindControl<QAction>(frame()->NotationBar(), 32800);
  ASSERT_NE(fraction, nullptr);
  EXPECT_FALSE(fraction->isEnabled());
  int editorStandIn = 0;
  page()->activeEditor = reinterpret_cast<MarkupEditor*>(&editorStandIn);
  InstalledEngineEntries().EditorHasSelection = [](const MarkupEditor*) { return true; };
  InstalledEngineEntries().EditorOverbar = [](const MarkupEditor*) { return 2; };
  frame()->UpdateNotationCommands();
  EXPECT_TRUE(fraction->isEnabled());
  EXPECT_TRUE(segment->isEnabled());
  EXPECT_TRUE(segment->isChecked());  // the typing style has the segment overbar
  EXPECT_FALSE(FindControl<QAction>(frame()->NotationBar(), 32801)->isChecked());
  page()->activeEditor = nullptr;
}

TEST_F(MainFrameTest, TheTextColourChooserStartsOnTheStylesColour) {
  TextStyle style{};
  ColorToTriple(Rgb(10, 20, 30), &style);
  QColor shown;
  SetModalDriver([&](QDialog* d) {
    auto* chooser = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(chooser, nullptr);
    shown = chooser->currentColor();
    chooser->setCurrentColor(QColor(200, 100, 50));
    chooser->accept();
  });
  ColorRef chosen = kNoColour;
  EXPECT_TRUE(CMainFrame::ChooseTextColor(&style, &chosen));
  EXPECT_EQ(shown, QColor(10, 20, 30));
  EXPECT_EQ(chosen, Rgb(200, 100, 50));
  SetModalDriver([](QDialog* d) { d->reject(); });
  ColorRef kept = kBlack;
  EXPECT_FALSE(CMainFrame::ChooseTextColor(&style, &kept));
  EXPECT_EQ(kept, kBlack);
}

TEST_F(MainFrameTest, TheSymbolPopupHoldsThirtyOneCellsEightToAColumn) {
  int cells = 0;
  bool ninthStartsColumnTwo = false;
  SetModalDriver([&](QDialog* popup) {
    cells = static_cast<int>(popup->findChildren<QToolButton*>().size());
    QToolButton* first = FindControl<QToolButton>(popup, kFirstSymbolItem + 258);
    QToolButton* ninth = FindControl<QToolButton>(popup, kFirstSymbolItem + 185);
    ninthStartsColumnTwo = first && ninth && ninth->x() > first->x() && ninth->y() == first->y();
    popup->reject();
  });
  EXPECT_EQ(frame()->TrackSymbolPopup(), -1);
  EXPECT_EQ(cells, 31);
  EXPECT_TRUE(ninthStartsColumnTwo);
}

TEST_F(MainFrameTest, SymbolicNotationShowsAndHidesTheNotationBar) {
  EXPECT_FALSE(frame()->NotationBar()->isVisible());
  frame()->OnCommand(kCmdSymbolicNotation);
  EXPECT_TRUE(frame()->NotationBar()->isVisible());
  frame()->OnCommand(kCmdSymbolicNotation);
  EXPECT_FALSE(frame()->NotationBar()->isVisible());
}

TEST_F(MainFrameTest, TheTextColourPopupAppliesTheChosenCustomColour) {
  ASSERT_NE(winport::GetColorPopupMenu(), nullptr);
  SetPopupDriver([](QMenu* menu) { return menu->actions().at(3); });
  frame()->ShowTextColorPopup();
  EXPECT_EQ(CallsOf("ApplyTextStyle").size(), 1u);
}

TEST_F(MainFrameTest, AnUnusableToolboxLayoutIsReportedBeforeTheProgramEnds) {
  for (int32_t code : {300, 35}) {
    static int32_t answer;
    answer = code;
    InstalledEngineEntries().InstallToolboxLayout = [](void*, void** previous) {
      if (previous) *previous = nullptr;
      return answer;
    };
    int boxes = 0;
    SetModalDriver([&](QDialog* d) {
      ++boxes;
      d->accept();
    });
    {
      CMainFrame second;
      EXPECT_TRUE(second.OnCreate());
    }
    SetModalDriver({});
    EXPECT_EQ(boxes, 1) << code;  // the alert comes first; the quit is posted
  }
  InstalledEngineEntries().InstallToolboxLayout = nullptr;
}

// The Toolbox model tells the bar its current entry: that button is the
// checked one and shows its tool (the buttons' commands go to the active
// document, whose tests select the tools).
TEST_F(MainFrameTest, TheButtonOfTheToolboxModelsCurrentEntryIsChecked) {
  QAction* straightedge = ToolboxButton(kCmdStraightedgeTool);
  QAction* arrow = ToolboxButton(kCmdArrowTool);
  QAction* point = ToolboxButton(kCmdPointTool);
  ASSERT_NE(straightedge, nullptr);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(point, nullptr);
  SyncToolboxVariant(4, 2);  // the ray of the straightedges
  EXPECT_TRUE(straightedge->isChecked());
  EXPECT_FALSE(arrow->isChecked());
  SyncToolboxVariant(0, 2);
  EXPECT_TRUE(point->isChecked());
  EXPECT_FALSE(straightedge->isChecked());
}

// Every idle update sets the Toolbox buttons from the document's command
// state, whatever set them since: states changed by other code are put back
// (the update sets only what differs, so it must read what the button shows,
// not what it set last), and the buttons follow the current tool.
TEST_F(MainFrameTest, TheIdleUpdateSetsTheToolboxButtonsFromTheCommandState) {
  QAction* arrow = ToolboxButton(kCmdArrowTool);
  QAction* point = ToolboxButton(kCmdPointTool);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(point, nullptr);
  frame()->ShowToolboxTool(1, 3);  // the point tool
  frame()->UpdateDocumentCommandUI();
  EXPECT_TRUE(point->isChecked());
  EXPECT_FALSE(arrow->isChecked());
  point->setChecked(false);
  arrow->setChecked(true);
  arrow->setEnabled(false);
  frame()->UpdateDocumentCommandUI();
  EXPECT_TRUE(point->isChecked());
  EXPECT_FALSE(arrow->isChecked());
  EXPECT_TRUE(arrow->isEnabled());
  frame()->ShowToolboxTool(0, 0);  // the arrow
  point->setChecked(true);
  frame()->UpdateDocumentCommandUI();
  EXPECT_TRUE(arrow->isChecked());
  EXPECT_FALSE(point->isChecked());
}

// The notation buttons too are set from the open editor on every update.
TEST_F(MainFrameTest, TheIdleUpdatePutsBackNotationStatesChangedBetweenUpdates) {
  QAction* fraction = FindControl<QAction>(frame()->NotationBar(), 32804);
  QAction* segment = FindControl<QAction>(frame()->NotationBar(), 32800);
  ASSERT_NE(fraction, nullptr);
  ASSERT_NE(segment, nullptr);
  frame()->UpdateNotationCommands();
  fraction->setEnabled(true);
  segment->setEnabled(true);
  segment->setChecked(true);
  frame()->UpdateNotationCommands();  // no editor: all off
  EXPECT_FALSE(fraction->isEnabled());
  EXPECT_FALSE(segment->isEnabled());
  EXPECT_FALSE(segment->isChecked());
}

// An action made again in place of a kept one that went gets the states, though they did not change.
TEST_F(MainFrameTest, TheIdleUpdateSetsANotationActionMadeAgain) {
  frame()->UpdateNotationCommands();
  delete FindControl<QAction>(frame()->NotationBar(), 32804);
  auto* fraction = new QAction(frame()->NotationBar());
  SetControlId(fraction, 32804);
  frame()->NotationBar()->addAction(fraction);
  ASSERT_TRUE(fraction->isEnabled());
  frame()->UpdateNotationCommands();  // no editor, as before
  EXPECT_FALSE(fraction->isEnabled());
}

TEST_F(MainFrameTest, TheBarsServicesShowAndHideTheFramesBars) {
  EXPECT_FALSE(IsTextPaletteVisible());
  EXPECT_FALSE(ShowTextPalette(1));  // hidden before
  EXPECT_TRUE(IsTextPaletteVisible());
  EXPECT_TRUE(ShowTextPalette(0));
  EXPECT_FALSE(frame()->TextPalette()->isVisible());
  ShowToolbox(1);  // a hide flag
  EXPECT_FALSE(IsToolboxVisible());
  ShowToolbox(0);
  EXPECT_TRUE(IsToolboxVisible());
  EXPECT_FALSE(IsMotionControlBarVisible());
}

}  // namespace

namespace {

TEST_F(MainFrameTest, HelpEntriesStandAtTheTopOfTheHelpMenuUpToABlankItem) {
  // list items: 2k the text of entry k, 2k + 1 its address
  const std::vector<std::string> items = {"Guide", "help://a", "-", "",       "Index",
                                          "help://b", " ",       "help://c", "More"};
  auto item = [&items](int i) { return i < static_cast<int>(items.size()) ? items[i] : std::string(); };
  QMenu* help = nullptr;
  for (QAction* a : frame()->menuBar()->actions()) {
    if (a->text().toStdString() == std::string(ListString(23, 0))) help = a->menu();
  }
  ASSERT_NE(help, nullptr);
  int before = static_cast<int>(help->actions().size());
  InsertHelpEntries(frame()->menuBar(), item);
  InsertHelpEntries(frame()->menuBar(), item);  // a second build replaces the first's entries
  QList<QAction*> actions = help->actions();
  ASSERT_EQ(actions.size(), before + 3);
  EXPECT_EQ(actions[0]->text().toStdString(), "Guide");
  EXPECT_EQ(actions[0]->data().toInt(), kFirstHelpMenuId);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text().toStdString(), "Index");
  EXPECT_EQ(actions[2]->data().toInt(), kFirstHelpMenuId + 2);
}

}  // namespace
