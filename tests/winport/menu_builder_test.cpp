// Menus from the engine's menu model: the built-in description merged into
// the skeleton, refused descriptions, shortcut texts, accelerators and their
// lookups, item updates from the command state, the Text submenu's fonts,
// the colour items, the arc interior's variants, the context menu and the
// engine's popup items. A shown main window holds the bar.
#include "winport/menu_builder_qt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "core/base/string_lists.h"
#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/commands/engine_startup.h"
#include "core/commands/menu_description.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "core/undo/undo.h"
#include "core/services/colour_values.h"
#include "core/services/command_refresh.h"
#include "core/services/font_table.h"
#include "core/services/ui_services.h"
#include "platform/input_state.h"
#include "platform/modal_qt.h"
#include "winport/color_model.h"
#include "winport/engine_entries.h"
#include "tests/support/test_page.h"
#include "winport/menu_item_text.h"

namespace {

using namespace winport;

// The state every program row gets in these tests, and the commands run.
struct Steer {
  int32_t marks = 0;       // the text kind the program rows answer
  // ProgramRowState returns this for whichever row asks, whatever onlyRow says; with 0 the item is
  // greyed.
  int32_t state = 1;
  int32_t onlyRow = -1;    // the kind applies to this row only (-1: every program row)
  // Grows in step with variantsSeen: entry i of both describes the same run.
  std::vector<int32_t> ran;            // the rows whose handler ran
  std::vector<int32_t> variantsSeen;   // ArcInteriorVariant() when they ran
};
// A global because the state function and the handler are registered as plain functions and have
// no fixture pointer to reach. SetUp resets it before each test.
Steer g_steer;

// Stands in for the engine's state of the program rows. The argument is taken as the row number
// and handed on as the handler's parameter, which is how RecordingHandler can tell later which row
// ran.
int32_t ProgramRowState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                        uint32_t* parameter) {
  *text = GetCommandRow(argument)->defaultText;
  *marks = g_steer.onlyRow < 0 || g_steer.onlyRow == argument ? g_steer.marks : 0;
  *handler = kHandlerConstructByRecipe;
  *parameter = static_cast<uint32_t>(argument);
  // Unlike the marks, the state is not narrowed by onlyRow, so a state of 0 reaches the other
  // program rows too once they are asked again.
  return g_steer.state;
}

// The variant has to be read here, while the command runs, since a later command may change it
// before the test looks.
int32_t RecordingHandler(uint32_t parameter) {
  g_steer.ran.push_back(static_cast<int32_t>(parameter));
  g_steer.variantsSeen.push_back(ArcInteriorVariant());
  return 1;
}

// The ids handed to the menu command handler, oldest first, including those that run nothing.
std::vector<int32_t> g_sent;
void RecordAndRun(int32_t id) {
  g_sent.push_back(id);
  // The id minus kFirstMenuCommandId is the entry number the menu model works with:
  // kFirstMenuCommandId + 5 runs entry 5. Ids outside the range, both ends included, are recorded
  // but not run.
  if (id >= kFirstMenuCommandId && id <= kLastMenuCommandId) RunMenuModelCommand(id - kFirstMenuCommandId);
}

// Each test starts with a shown window and an initialised builder, but without the built-in menus.
// A test calls BuildBuiltIn itself, after setting up whatever the build reads, such as the font
// table.
class MenuBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_steer = {};
    g_sent.clear();
    // Routes the refresh to the real item update, so that FlushCommandState changes the texts,
    // checks and enabled states of the actions in the bar.
    services_.UpdateCommandItemUI = winport::UpdateCommandItemUI;
    InstallUiServices(&services_);
    window_.show();
    SetMenuBarHost(window_.menuBar());
    ASSERT_TRUE(winport::InitMenuBuilder());
    SetMenuCommandHandler(RecordAndRun);
    // This and the next line close the loop: ProgramRowState names kHandlerConstructByRecipe as
    // the handler, and RecordingHandler is what runs under that number.
    RegisterCommandStateFunction(kStateProgram, ProgramRowState);
    RegisterCommandHandler(kHandlerConstructByRecipe, RecordingHandler);
  }
  // Runs while window_ and services_ still exist, as members are destroyed after it. Besides
  // undoing SetUp it clears what single tests leave behind: command mode, exit request, key
  // overrides and the font table, whose entries were locals of the test. Popup drivers and engine
  // entries are not reset here; a test that installs them must take them out itself.
  void TearDown() override {
    FreeMenuBuilder();
    SetMenuBarHost(nullptr);
    SetMenuCommandHandler(nullptr);
    FreeMenuEntries();
    ResetCommandTables();
    SetCommandMode(0);
    ClearExitRequest();
    ClearInputOverrides();
    InstallUiServices(nullptr);
    g_fontTable = {nullptr, 0};
  }
  // Hands back the build's result, so that a test can stop with ASSERT_EQ before it touches menus
  // that were not built.
  int32_t BuildBuiltIn() {
    auto d = BuiltInMenuDescription();
    return winport::BuildMenuBar(d.data(), static_cast<int32_t>(d.size()));
  }
  // In bar order and with the ampersands of the mnemonics, as in the string list.
  QStringList TopTitles() {
    QStringList titles;
    for (QAction* a : window_.menuBar()->actions()) titles << a->text();
    return titles;
  }
  /* The bar's action of the row's command. */
  QAction* ItemOfRow(int32_t row) {
    // Two steps: the row leads to its entry number, and the entry number plus kFirstMenuCommandId
    // is the command id the action is found by. A row without an entry gives null.
    int32_t entry;
    if (!FindMenuEntry(row, &entry)) return nullptr;
    return FindMenuCommand(kFirstMenuCommandId + entry);
  }
  // The item is an index into string list 2, and the title must match exactly, ampersand included.
  // Tests use 0 for File and 2 for Display.
  QMenu* TopMenu(int item) {
    // The length is passed explicitly, so the conversion does not depend on a NUL after the text.
    QString title = QString::fromUtf8(ListString(2, item).data(), static_cast<qsizetype>(ListString(2, item).size()));
    for (QAction* a : window_.menuBar()->actions()) {
      if (a->text() == title) return a->menu();
    }
    return nullptr;
  }
  int BoundItems() {
    // findChildren searches the whole object tree below the bar, submenus included. An action
    // without an entry answers a negative number and adds 0.
    int n = 0;
    for (QAction* a : window_.menuBar()->findChildren<QAction*>()) n += MenuEntryOfAction(a) >= 0;
    return n;
  }

  // Handed over by address in SetUp, so it has to live as long as it is installed; TearDown takes
  // it out before the fixture goes.
  UiServices services_{};
  QMainWindow window_;
};

TEST_F(MenuBuilderTest, TheBuiltInMenusMergeIntoTheSkeletonByTitle) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  QStringList titles = TopTitles();
  // The skeleton alone has five menus. Three of them share a title with a built-in menu and are
  // merged, and four built-in menus are new: 5 + 4 = 9, with Window and Help still last.
  ASSERT_EQ(titles.size(), 9);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(titles[i].toStdString(), std::string(ListString(2, i))) << i;
  }
  EXPECT_EQ(titles[7].toStdString(), "窗口(&W)");
  EXPECT_EQ(titles[8].toStdString(), "帮助(&H)");
  // The skeleton's placeholder separator is gone: File starts with New.
  QMenu* file = TopMenu(0);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->actions().first()->isSeparator());
  EXPECT_EQ(file->actions().first(), ItemOfRow(kRowNew));
  // Items wait for their first state as placeholders, greyed.
  EXPECT_TRUE(ItemOfRow(kRowQuit)->text().startsWith("X#0"));
  FlushCommandState();
  EXPECT_EQ(ItemOfRow(kRowQuit)->text().toStdString(), "退出(&Q)\tCtrl+Q");
  EXPECT_TRUE(ItemOfRow(kRowQuit)->isEnabled());
  EXPECT_FALSE(ItemOfRow(kRowOpen)->isEnabled());  // its handler is not there yet
}

TEST_F(MenuBuilderTest, ARefusedDescriptionLeavesTheSkeletonAndNoEntries) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  std::vector<uint8_t> bad(BuiltInMenuDescription().begin(), BuiltInMenuDescription().end());
  bad[bad.size() - 2] ^= 1;  // the check word off by one
  // A refusal is not without effect: the nine menus of the earlier build are gone as well, and the
  // bar falls back to the bare skeleton.
  EXPECT_EQ(winport::BuildMenuBar(bad.data(), static_cast<int32_t>(bad.size())), kMenuRefused);
  EXPECT_EQ(TopTitles().size(), 5);  // File, Edit, Display, Window, Help
  EXPECT_EQ(BoundItems(), 0);
  int32_t entry;
  EXPECT_FALSE(FindMenuEntry(kRowQuit, &entry));
  // A title without its NUL before the block's end.
  const uint8_t cut[] = {0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'F', 'i', 'l'};
  EXPECT_EQ(winport::BuildMenuBar(cut, sizeof cut), kMenuRefused);
  // A null block is refused even though the length claims ten bytes.
  EXPECT_EQ(winport::BuildMenuBar(nullptr, 10), kMenuRefused);
  // Rebuilt from the built-in one, the menus come back.
  EXPECT_EQ(BuildBuiltIn(), kMenuBuilt);
  EXPECT_EQ(TopTitles().size(), 9);
}

TEST_F(MenuBuilderTest, RebuildingUnbindsTheOldItems) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  // Both counts are taken after the first build. Actions left over from an earlier build would
  // still be found below the bar and push the later counts up.
  int first = BoundItems();
  int actions = static_cast<int>(window_.menuBar()->findChildren<QAction*>().size());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  EXPECT_EQ(BoundItems(), first);
  EXPECT_EQ(static_cast<int>(window_.menuBar()->findChildren<QAction*>().size()), actions);
  // An entry bound to no live action is ignored by the item update.
  MenuItemSpec stale{kEntryItem, nullptr, reinterpret_cast<intptr_t>(&window_)};
  // The handle is the address of the window, a live object but not a menu action, so an update
  // that took it at its word would write into the window.
  int32_t entry = AddMenuEntry(&stale, kRowQuit);
  ASSERT_GE(entry, 0);
  FlushCommandState();  // calls UpdateCommandItemUI for it: nothing happens
  RemoveMenuEntry(entry);
}

TEST_F(MenuBuilderTest, ShortcutTextsAcceleratorsAndLookups) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  FlushCommandState();
  // The text an item shows and the accelerator Qt handles are separate matters. Mark Centre shows
  // Shift+Ctrl+F but has no Qt shortcut and is found through FindCtrlShortcut; Clear shows Del,
  // yet its accelerator is Ctrl+Delete.
  struct Case {
    int32_t row;
    const char* ends;
    QKeySequence accelerator;  // empty: none
  };
  const Case cases[] = {
      {kRowSave, "\tCtrl+S", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {kRowMarkCentre, "\tShift+Ctrl+F", QKeySequence()},
      {kRowCalculate, "\tAlt+=", QKeySequence()},
      {kRowClear, "\tDel", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
  };
  for (const Case& c : cases) {
    QAction* item = ItemOfRow(c.row);
    ASSERT_NE(item, nullptr) << c.row;
    EXPECT_TRUE(item->text().endsWith(QString::fromUtf8(c.ends))) << item->text().toStdString();
    if (c.accelerator.isEmpty()) {
      // An empty sequence demands no shortcuts at all, while the other branch accepts further ones
      // beside the expected one, as Undo has.
      EXPECT_TRUE(item->shortcuts().isEmpty()) << c.row;
    } else {
      EXPECT_TRUE(item->shortcuts().contains(c.accelerator)) << c.row;
    }
  }
  int32_t id = 0;
  // The lookup receives just the letter and takes Shift from the key state, so the same 'F' gives
  // Mark Centre here and New Function once Shift is released.
  OverrideKeysDown(kKeyShift | kKeyControl);
  EXPECT_TRUE(FindCtrlShortcut('F', &id));
  EXPECT_EQ(id, ItemOfRow(kRowMarkCentre)->data().toInt());
  OverrideKeysDown(kKeyControl);
  EXPECT_TRUE(FindCtrlShortcut('F', &id));  // without Shift, Ctrl+F is New Function's
  EXPECT_EQ(id, ItemOfRow(kRowNewFunction)->data().toInt());
  EXPECT_FALSE(FindCtrlShortcut('J', &id));
  EXPECT_TRUE(FindCtrlShortcut('S', &id));
  EXPECT_EQ(id, ItemOfRow(kRowSave)->data().toInt());
  EXPECT_TRUE(FindKeyShortcut('=', &id));
  EXPECT_EQ(id, ItemOfRow(kRowCalculate)->data().toInt());
  EXPECT_TRUE(FindKeyShortcut('/', &id));  // tried again as '?': Properties
  EXPECT_EQ(id, ItemOfRow(kRowProperties)->data().toInt());
  EXPECT_FALSE(FindKeyShortcut('!', &id));
  // Delete (8) belongs to rows 30 and 100; the later item keeps Ctrl+Delete alone.
  EXPECT_TRUE(ItemOfRow(kRowDelete) == nullptr || ItemOfRow(kRowDelete)->shortcuts().isEmpty());
}

TEST_F(MenuBuilderTest, UndoHasAVariantForTheCommandMode) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  FlushCommandState();
  QAction* undo = ItemOfRow(kRowUndo);
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->text().endsWith("\tCtrl+Z"));
  EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
  EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  std::string plain, held;
  FormatShortcutText(undo->data().toInt(), &plain);
  // The id stays the same; the command mode alone decides which of the two variants is written.
  // Both key sequences sit on the one action, so either triggers it.
  SetCommandMode(1);  // Shift held: the command mode's variant
  FormatShortcutText(undo->data().toInt(), &held);
  EXPECT_EQ(plain, "\tCtrl+Z");
  EXPECT_EQ(held, "\tShift+Ctrl+Z");
  // Animate (group 7) has its variant too; Save (group 4) not.
  int undoEntries = 0, saveEntries = 0;
  // The variants are separate table entries under one command id, so counting by id gives 2 for
  // Undo and 1 for Save.
  for (int32_t i = 0; i < ShortcutEntryCount(); ++i) {
    undoEntries += ShortcutEntryAt(i)->commandId == undo->data().toInt();
    saveEntries += ShortcutEntryAt(i)->commandId == ItemOfRow(kRowSave)->data().toInt();
  }
  EXPECT_EQ(undoEntries, 2);
  EXPECT_EQ(saveEntries, 1);
}

TEST_F(MenuBuilderTest, UndoAndRedoNameTheStepOfTheFrontPage) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  TestPage page;
  ActivateCurrentPage();
  UndoSpec spec{kUndoActionConstruct, 6, 0, nullptr};  // one point
  uint32_t* cursor;
  // The history now holds a single record, so there is a step to undo and none to redo.
  PushUndoRecord(NewUndoRecord(&spec, 0, 0, &cursor), false);
  // The group has to be marked stale before the flush, or the items may keep their old texts. Redo
  // is checked after the same flush, so this one mark has to serve both items.
  MarkCommandStateStale(GetCommandRow(kRowUndo)->group);
  FlushCommandState();
  QAction* undo = ItemOfRow(kRowUndo);
  QAction* redo = ItemOfRow(kRowRedo);
  // With a step to name, the text is put together from the verb, the action and the object.
  // Without one, the item shows its fixed text from string list 1: 51 for Redo here, 49 for Undo
  // after the replay.
  EXPECT_EQ(undo->text().toStdString(), "撤销 构造 点(&U)\tCtrl+Z");
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(redo->text().toStdString(), std::string(ListString(1, 51)) + "\tCtrl+R");
  // Replaying the only record moves the step across: Redo now names the point and Undo falls back
  // to its plain text.
  ReplayUndoRecord(1);
  MarkCommandStateStale(GetCommandRow(kRowUndo)->group);
  FlushCommandState();
  EXPECT_EQ(redo->text().toStdString(), "重复 构造 点(&R)\tCtrl+R");
  EXPECT_EQ(undo->text().toStdString(), std::string(ListString(1, 49)) + "\tCtrl+Z");
}

TEST_F(MenuBuilderTest, AnAcceleratorRunsItsCommandInTheShownWindow) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  FlushCommandState();
  window_.activateWindow();
  // Qt delivers window shortcuts to the active window, so without this wait the key press could go
  // nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  QTest::keyClick(&window_, Qt::Key_Q, Qt::ControlModifier);
  int32_t code = 0, value = 0;
  // Quit leaves a request to be collected and does not end the process, which is what lets the
  // test go on.
  EXPECT_TRUE(TakeExitRequest(&code, &value));  // Quit ran
  ASSERT_FALSE(g_sent.empty());
  EXPECT_EQ(g_sent.back(), ItemOfRow(kRowQuit)->data().toInt());
}

TEST_F(MenuBuilderTest, LiteralTextsShowTheirAmpersandsAndAreCutFirst) {
  QMenu menu;
  QAction* a = AppendMenuTextLiteral(&menu, 7, "A&B");
  EXPECT_EQ(a->text().toStdString(), "A&&B");
  EXPECT_EQ(a->data().toInt(), 7);
  std::string longText(254, 'x');
  longText += "&yz";  // the 255th character is the ampersand
  QAction* b = AppendMenuTextLiteral(&menu, 8, longText);
  // The text has 254 + 3 = 257 characters. Cutting to 255 keeps the ampersand as the last one, and
  // doubling it afterwards gives 256. Doubling first and then cutting would split the pair and
  // leave a single ampersand, which Qt reads as a mnemonic mark.
  EXPECT_EQ(b->text().size(), 256);  // 254 x, then "&&": the pair is kept whole
  EXPECT_TRUE(b->text().endsWith("&&"));
  std::string chinese;
  for (int i = 0; i < 300; ++i) chinese += "文";
  QAction* c = AppendMenuTextLiteral(&menu, 9, chinese);
  // The 300 characters take three bytes each in UTF-8, 900 in all; a cut at 255 bytes would have
  // left 85 characters.
  EXPECT_EQ(c->text().size(), 255);  // characters, not bytes
  EXPECT_FALSE(ActionSendsCommand(c));
}

TEST_F(MenuBuilderTest, ItemsFollowTheirTextKindsChecksAndStates) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  g_steer.marks = kTextChecked;
  g_steer.onlyRow = kRowShowLabels;
  FlushCommandState();
  QAction* labels = ItemOfRow(kRowShowLabels);
  EXPECT_TRUE(labels->isChecked());
  EXPECT_TRUE(labels->isEnabled());
  std::string labelsText(ListString(1, GetCommandRow(kRowShowLabels)->defaultText));
  EXPECT_EQ(labels->text().toStdString(), labelsText + "\tCtrl+K");
  g_steer.marks = 0;
  g_steer.state = 0;
  // Only this row's group is marked again, although the state of 0 would now be the answer for the
  // other program rows as well.
  MarkCommandStateStale(GetCommandRow(kRowShowLabels)->group);
  FlushCommandState();
  EXPECT_FALSE(labels->isChecked());
  EXPECT_FALSE(labels->isEnabled());
}

TEST_F(MenuBuilderTest, TheTextSubmenuListsTheFontsAndChecksTheCurrentOne) {
  FontEntry fonts[4] = {};
  const char* names[] = {"Default", "Arial", "arial", "宋体"};
  for (int i = 0; i < 4; ++i) fonts[i].faceName = names[i];
  // Has to be in place before the build, which fills the submenu from it. It points at locals of
  // this test; TearDown empties it.
  g_fontTable = {fonts, 4};
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  QMenu* text = FontMenu().menu;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->title().toStdString(), "文本(&X)");
  EXPECT_EQ(FontMenu().parent, TopMenu(2));  // in Display
  QStringList items;
  for (QAction* a : text->actions()) items << (a->isSeparator() ? QString("-") : a->text());
  QStringList expected{"增大尺寸(&C)\tAlt+>", "减小尺寸(&D)\tAlt+<", "-", "Arial", "arial", "宋体"};
  EXPECT_EQ(items, expected);
  // The two size items and the separator take positions 0 to 2, so position 3 is the first font
  // shown. That is table entry 1, as entry 0, Default, is not listed, and its id is the base plus
  // its table index.
  EXPECT_EQ(text->actions().at(3)->data().toInt(), kFontItemBaseId + 1);
  CheckFontMenuItems("Arial");
  EXPECT_TRUE(text->actions().at(3)->isChecked());
  EXPECT_FALSE(text->actions().at(4)->isChecked());  // "arial": the comparison is case-sensitive
  EXPECT_FALSE(text->actions().at(5)->isChecked());
}

TEST_F(MenuBuilderTest, StoredFontsNobodyHasAreNotOffered) {
  FontEntry fonts[3] = {};
  const char* names[] = {"Default", "Arial", "Nobody Sans"};
  for (int i = 0; i < 3; ++i) fonts[i].faceName = names[i];
  fonts[2].origin = kFontStandIn;
  g_fontTable = {fonts, 3};
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  QStringList items;
  for (QAction* a : FontMenu().menu->actions()) {
    // Strictly greater: the base itself would be entry 0, which is not listed. The filter also
    // drops the size items and the separator.
    if (a->data().toInt() > kFontItemBaseId) items << a->text();
  }
  EXPECT_EQ(items, QStringList{"Arial"});
}

TEST_F(MenuBuilderTest, FontItemsStopBelowTheArcVariantsId) {
  std::vector<FontEntry> fonts(1200);
  std::vector<std::string> names(fonts.size());
  // The string is stored in names before c_str() is taken, so the pointer outlives the statement.
  // names has its full size from the start, so no string moves later.
  for (size_t i = 0; i < fonts.size(); ++i) fonts[i].faceName = (names[i] = "F" + std::to_string(i)).c_str();
  g_fontTable = {fonts.data(), static_cast<int32_t>(fonts.size())};
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  int fontItems = 0, highest = 0;
  for (QAction* a : FontMenu().menu->actions()) {
    int id = a->data().toInt();
    // The comma keeps both steps under the if: an item counts and competes for the highest id only
    // when it is a font item.
    if (id > kFontItemBaseId) ++fontItems, highest = std::max(highest, id);
  }
  // Leaving out Default, 1199 fonts ask for an item, and the list stops at kMaxFontItems. Without
  // the limit the ids would run on into kArcSegmentVariantId, and a font item could be taken for
  // the arc segment.
  EXPECT_EQ(fontItems, kMaxFontItems);
  EXPECT_LT(highest, kArcSegmentVariantId);
}

TEST_F(MenuBuilderTest, ColourItemsAreMadeForTheTaggedMenuAndTheSharedPopup) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  ASSERT_NE(ColourMenu(), nullptr);
  ASSERT_NE(GetColorPopupMenu(), nullptr);
  EXPECT_EQ(ColourMenu()->title().toStdString(), std::string(ListString(2, 19)));
  // Counts by the half-open id range, so other items in the same menu do not disturb the 16.
  auto colourIds = [](QMenu* m) {
    std::vector<int> ids;
    for (QAction* a : m->actions()) {
      int id = a->data().toInt();
      if (id >= kColourItemFirstId && id < kColourItemFirstId + kColourItemCount) ids.push_back(id);
    }
    return ids;
  };
  EXPECT_EQ(colourIds(ColourMenu()).size(), 16u);
  EXPECT_EQ(colourIds(GetColorPopupMenu()).size(), 16u);
  // The item of the marked colour is checked when the menu opens.
  ColorRef third = ChooserCustomColors()[2];
  // The mark is passed as a pointer to a local, so it is set back to null before the test ends.
  winport::SetColorMenuMark(&third);
  // The check marks are brought up to date when the menu is about to show. Emitting the signal by
  // hand does that without opening a popup, and it has to be repeated after each change of the
  // mark.
  emit GetColorPopupMenu()->aboutToShow();
  EXPECT_TRUE(GetColorPopupMenu()->actions().at(2)->isChecked());
  winport::SetColorMenuMark(nullptr);
  emit GetColorPopupMenu()->aboutToShow();
  EXPECT_FALSE(GetColorPopupMenu()->actions().at(2)->isChecked());
}

TEST_F(MenuBuilderTest, TheArcInteriorItemRunsTheSectorOrTheSegment) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  g_steer.marks = kTextArcInterior;
  g_steer.onlyRow = kRowInterior;
  FlushCommandState();
  int32_t replaced = 0;
  // Gives back the command id the swap took over. The sector item answers to it, while the segment
  // has the fixed id kArcSegmentVariantId.
  ASSERT_TRUE(ArcInteriorSwapActive(&replaced));
  QAction* sector = FindMenuCommand(replaced);
  EXPECT_EQ(ItemOfRow(kRowInterior), sector);  // the plain item hides while the variants show
  QAction* segment = FindMenuCommand(kArcSegmentVariantId);
  ASSERT_NE(sector, nullptr);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(sector->text().toStdString().substr(0, std::string(ListString(1, 180)).size()),
            std::string(ListString(1, 180)));
  segment->trigger();  // recipe 126: the arc segment
  sector->trigger();   // recipe 123: the sector
  int32_t entry = replaced - kFirstMenuCommandId;
  // Puts the variant back to the segment, so that the sector seen in the next run must come from
  // running the entry directly and is not left over from the sector item.
  segment->trigger();
  RunMenuModelCommand(entry);  // a shortcut or the context menu: the sector again
  EXPECT_EQ(g_steer.ran, (std::vector<int32_t>{kRowInterior, kRowInterior, kRowInterior, kRowInterior}));
  // 0 is the segment and 1 the sector, in the order of the four runs: segment, sector, segment,
  // entry. The row is the same in all four, so the variant alone tells them apart.
  EXPECT_EQ(g_steer.variantsSeen, (std::vector<int32_t>{0, 1, 0, 1}));
  // The kind goes back to plain: the item comes back.
  g_steer.marks = 0;
  MarkCommandStateStale(GetCommandRow(kRowInterior)->group);
  FlushCommandState();
  EXPECT_FALSE(ArcInteriorSwapActive());
  EXPECT_NE(ItemOfRow(kRowInterior), nullptr);
}

TEST_F(MenuBuilderTest, TheContextMenuHoldsTheMarkedCommandsAndRunsTheChoice) {
  ASSERT_EQ(BuildBuiltIn(), kMenuBuilt);
  FlushCommandState();
  QStringList seen;
  int32_t chosenEntry = -1;
  // The driver stands in for the user: it is given the filled menu and returns the chosen action,
  // or null when Hide is not found. The menu has to be inspected in here, as its entries are
  // released once the popup is over.
  PopupDriver previous = SetPopupDriver([&](QMenu* menu) -> QAction* {
    QAction* hide = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      seen << a->text();
      // Compares the beginning only, since the item may carry a shortcut text after its name.
      if (a->text().startsWith(QString::fromUtf8(ListString(1, GetCommandRow(kRowHide)->defaultText).data()))) hide = a;
    }
    if (hide) chosenEntry = hide->data().toInt() - kFirstMenuCommandId;
    return hide;
  });
  int32_t chosen = TrackMenuBarPopup(false, true);
  // Restored before the first ASSERT, which could leave the test early. The driver refers to
  // locals of this test and must not outlive them.
  SetPopupDriver(previous);
  ASSERT_GE(chosenEntry, 0);
  EXPECT_EQ(chosen, kFirstMenuCommandId + chosenEntry);
  EXPECT_EQ(g_steer.ran, (std::vector<int32_t>{kRowHide}));  // it ran while its entry was bound
  EXPECT_EQ(MenuEntryRow(chosenEntry), -1);                   // released afterwards
  // Rows with the object mark are there; Save (no mark) and the background's Show All Hidden are not.
  auto has = [&](int32_t row) {
    std::string t(ListString(1, GetCommandRow(row)->defaultText));
    for (const QString& s : seen) {
      if (s.toStdString().rfind(t, 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(kRowHide));
  EXPECT_TRUE(has(kRowProperties));
  EXPECT_FALSE(has(kRowSave));
}

TEST_F(MenuBuilderTest, PopupItemsTakeIdsOnlyWhenTheyAskForThem) {
  QMenu menu;
  // next is read and advanced by the calls: the first item takes 1280 and leaves 1281 for the one
  // after it.
  int32_t next = 1280, id = -1;
  EXPECT_NE(winport::AppendPopupMenuItem(&menu, kPopupEnabled, "工具 A&B", 1, 0, &next, &id), 0);
  EXPECT_EQ(id, 1280);
  EXPECT_EQ(next, 1281);
  EXPECT_NE(winport::AppendPopupMenuItem(&menu, kPopupGreyed, "greyed", 0, 0, &next, nullptr), 0);
  EXPECT_EQ(next, 1281);  // no id asked for: none taken
  EXPECT_NE(winport::AppendPopupMenuItem(&menu, kPopupSeparator, nullptr, 0, 0, &next, &id), 0);
  // A separator takes no id even when asked for one; it overwrites the 1280 left from the first
  // item with 0.
  EXPECT_EQ(id, 0);
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[0]->text().toStdString(), "工具 A&&B");
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  EXPECT_FALSE(menu.actions()[1]->isEnabled());
  EXPECT_TRUE(menu.actions()[2]->isSeparator());
  void* sub = nullptr;
  EXPECT_NE(winport::AppendPopupSubmenu(&menu, &sub, "子菜单"), 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(static_cast<QMenu*>(sub)->title().toStdString(), "子菜单");
  // A null menu is reported by the result 0, where the calls above return something else.
  EXPECT_EQ(winport::AppendPopupMenuItem(nullptr, kPopupEnabled, "x", 0, 0, &next, &id), 0);
}

TEST_F(MenuBuilderTest, TheCustomToolMenuHandsTheChoiceAndShiftToTheTools) {
  // Static, so that the lambdas below can reach them without capturing and still be stored as
  // plain functions. Static variables keep their values between runs, hence the reset on the next
  // line.
  static int32_t chosenId, chosenShift;
  chosenId = chosenShift = -1;
  EngineEntries e{};
  // Plays the engine's part: it appends the tools with ids counted up from first and returns how
  // many there are. Tool 1 gets first and Tool 2 first + 1.
  e.CustomToolMenuList = [](void* menu, int32_t first) {
    int32_t next = first, id;
    winport::AppendPopupMenuItem(menu, kPopupEnabled, "Tool 1", 0, 0, &next, &id);
    winport::AppendPopupMenuItem(menu, kPopupEnabled, "Tool 2", 0, 0, &next, &id);
    return 2;
  };
  e.ChooseCustomToolMenuItem = [](int32_t id, int32_t shift) {
    chosenId = id;
    chosenShift = shift;
  };
  InstallEngineEntries(e);
  OverrideKeysDown(kKeyShift);
  // Picks the second item, so the expected id is kCustomToolFirstId + 1; with the first item, a
  // choice that ignored the position would go unnoticed.
  PopupDriver previous = SetPopupDriver([](QMenu* m) { return m->actions().at(1); });
  EXPECT_EQ(TrackCustomToolMenu(10, 10, &window_), kCustomToolFirstId + 1);
  SetPopupDriver(previous);
  EXPECT_EQ(chosenId, kCustomToolFirstId + 1);
  EXPECT_EQ(chosenShift, 1);
  EXPECT_TRUE(g_sent.empty());  // the popup's items send no command of their own
  // Takes the two lambdas out again for the tests that follow, and at the same time sets up the
  // case without tools.
  InstallEngineEntries({});
  EXPECT_EQ(TrackCustomToolMenu(10, 10, &window_), 0);  // no tools: nothing shown
}

}  // namespace
