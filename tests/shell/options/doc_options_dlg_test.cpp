// Document Options run by the engine's command on the fixture's document:
// a double click closes on the page, dragging moves pages (not onto the
// row right after), renaming and adding pages with OK or Cancel, the
// controls of a one-page document, the tools view of a document without
// tools, and the broken-link box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/ui_menus.h"
#include "core/services/ui_shell.h"
#include "interact/docoptions/document_options.h"
#include "interact/targets/action_buttons.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_definition.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/documents/scribble_doc.h"
#include "shell/options/doc_opt_list_box.h"
#include "shell/options/doc_options_dlg.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/sketch_harness.h"
#include "winport/script_view_services.h"

namespace {

// Each test queues its actions in DialogSteps before it calls RunDocumentOptions, because that
// call returns only once the dialog is closed. A step therefore ends with OK, a reject or a double
// click. What a step sees goes into locals captured by reference, which the test checks after the
// run.
class DocOptionsDlgTest : public ShellFixture {
 protected:
  SketchDocument* Doc() { return doc()->EngineDocument(); }

  /* The document gets pages up to n, the first one current. */
  void Pages(int32_t n) {
    // Only adds pages: a document that already has n or more keeps them all, so a second call in a
    // loop changes nothing but the current page and the changed flag.
    while (Doc()->pageCount < n) {
      Sketch* page = nullptr;
      ASSERT_EQ(AddPage(Doc(), &page, kDocumentPages), kResultOk);
    }
    GoToPage(Doc(), 0);
    // Cleared last, after the edits of the setup itself, so that the dialog starts on a document
    // that counts as unchanged.
    Doc()->changed = 0;
  }
  // A copy of the page pointers, so an order taken earlier stays as it was while the document
  // moves its pages. Comparing pointers tells pages apart whatever their names are.
  std::vector<Sketch*> Order() { return std::vector<Sketch*>(Doc()->pages, Doc()->pages + Doc()->pageCount); }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Doc()->pageCount; ++i) {
      char name[kOptionsNameBytes];
      // A page without a name of its own comes back under its number, which is why the tests
      // expect "1" and "2" for fresh pages.
      GetPageName(Doc(), i, name, sizeof name);
      out.push_back(name);
    }
    return out;
  }
  static CDocOptionsDlg* Dlg(QDialog* d) { return qobject_cast<CDocOptionsDlg*>(d); }
  // visualItemRect gives viewport coordinates, so mouse events at this point must be sent to the
  // list's viewport and not to the list.
  static QPoint Centre(CDocOptListBox* list, int row) { return list->visualItemRect(list->item(row)).center(); }
};

TEST_F(DocOptionsDlgTest, DoubleClickingAPageClosesOnIt) {
  Pages(3);
  DialogSteps steps({[](QDialog* d) {
    CDocOptListBox* list = Dlg(d)->List();
    // Pages left page 0 current, so a result of 1 can come only from the clicks on row 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 1));
  }});
  EXPECT_TRUE(RunDocumentOptions(true));
  // One entry in the record means that no second dialog, such as a question or a message, came up
  // on the way.
  EXPECT_EQ(steps.classes, std::vector<std::string>{"CDocOptionsDlg"});
  EXPECT_EQ(GetCurrentPageIndex(Doc()), 1);
}

// The drag is driven through the list's own BeginDrag, Dragging and Dropped instead of mouse
// events. The order is read after each drop while the dialog is still open, because the moves
// reach the document at once.
TEST_F(DocOptionsDlgTest, DroppingOnTheRowRightAfterChangesNothingAfterTheLastMoves) {
  Pages(3);
  const std::vector<Sketch*> before = Order();
  std::vector<Sketch*> afterNeighbour, afterLast;
  int markAfterLast = -1;
  DialogSteps steps({[&](QDialog* d) {
    CDocOptListBox* list = Dlg(d)->List();
    list->BeginDrag(0);
    // Page 0 dropped on row 1 would be put in front of row 1, where it already stands, so the
    // order must stay the same.
    list->Dropped(Centre(list, 1));
    afterNeighbour = Order();
    const QRect last = list->visualItemRect(list->item(2));
    // Half a row below the last one, so the point lies on no item and means the end of the list.
    const QPoint below(last.center().x(), last.bottom() + last.height() / 2);
    list->BeginDrag(0);
    list->Dragging(below);
    // Read between Dragging and Dropped, while the drag is still going on. With three rows the
    // mark is 3, one past the last index. Taking page 0 out and putting it at that mark gives
    // pages 1, 2, 0, so the moved page ends in row 2.
    markAfterLast = list->InsertRow();
    list->Dropped(below);
    afterLast = Order();
    EXPECT_EQ(Dlg(d)->CurrentRow(), 2);  // the moved page stays selected
    FindControl<QAbstractButton>(d, kIdOk)->click();
  }});
  EXPECT_TRUE(RunDocumentOptions(true));
  EXPECT_EQ(afterNeighbour, before);
  EXPECT_EQ(markAfterLast, 3);
  EXPECT_EQ(afterLast, (std::vector<Sketch*>{before[1], before[2], before[0]}));
  // OK must keep the order reached in the dialog and not apply the move a second time.
  EXPECT_EQ(Order(), afterLast);
}

TEST_F(DocOptionsDlgTest, WithOnePageRemoveAndThePageTabsBoxAreOff) {
  Pages(1);
  // Each flag starts as the opposite of what is expected, so the test also fails if the step never
  // runs.
  bool removeEnabled = true, tabsEnabled = true, brokenShown = true;
  std::string label, add;
  DialogSteps steps({[&](QDialog* d) {
    removeEnabled = FindControl<QPushButton>(d, kIdRemoveButton)->isEnabled();
    tabsEnabled = FindControl<QCheckBox>(d, kIdShowCheck)->isEnabled();
    brokenShown = FindControl<QWidget>(d, kIdBrokenLinkGroup)->isVisible();
    label = FindControl<QLabel>(d, kIdNameLabel)->text().toStdString();
    add = FindControl<QPushButton>(d, kIdAddButton)->text().toStdString();
    d->reject();
  }});
  RunDocumentOptions(true);
  EXPECT_FALSE(removeEnabled);
  EXPECT_FALSE(tabsEnabled);
  EXPECT_FALSE(brokenShown);
  EXPECT_EQ(label, "页面名称(&P)");
  EXPECT_EQ(add, "增加页面(&A)");
}

TEST_F(DocOptionsDlgTest, ANameTypedIsThePagesOnOkAndGoneOnCancel) {
  // Cancel comes first because the OK round leaves the first page named "Intro"; after that a
  // cancelled run could no longer expect "1".
  for (bool ok : {false, true}) {
    Pages(2);
    DialogSteps steps({[&](QDialog* d) {
      auto* edit = FindControl<QLineEdit>(d, kIdNameEdit);
      // The old name is selected so that the typed text replaces it instead of being added to it.
      edit->selectAll();
      QTest::keyClicks(edit, "Intro");
      if (ok) {
        FindControl<QAbstractButton>(d, kIdOk)->click();
      } else {
        d->reject();
      }
    }});
    RunDocumentOptions(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{ok ? "Intro" : "1", "2"})) << ok;
  }
}

TEST_F(DocOptionsDlgTest, TheAddMenuAddsABlankPageOrCopiesAndCancelTakesThemBack) {
  Pages(2);
  SetSketchName(Doc()->pages[1], "Second");
  std::vector<std::string> menu;
  int32_t pagesInDialog = 0;
  // Looks through the menu and one level of submenus for an exact text, and gives null when
  // nothing matches. It captures nothing, so it converts to a plain function pointer that the
  // popup driver can call.
  QAction* (*choose)(QMenu*, const QString&) = [](QMenu* m, const QString& text) -> QAction* {
    for (QAction* a : m->actions()) {
      if (a->text() == text) return a;
      if (a->menu()) {
        for (QAction* b : a->menu()->actions()) {
          if (b->text() == text) return b;
        }
      }
    }
    return nullptr;
  };
  // Tells the two openings of the menu apart: the first lists the top level and picks the blank
  // page, the second picks the page to copy. "Second" is not among the four top-level texts, so it
  // has to be found in a submenu.
  int popups = 0;
  PopupDriver previous = SetPopupDriver([&](QMenu* m) -> QAction* {
    if (popups++ == 0) {
      for (QAction* a : m->actions()) menu.push_back(a->text().toStdString());
      return choose(m, QString::fromUtf8("空白页面(&B)"));
    }
    return choose(m, QStringLiteral("Second"));
  });
  DialogSteps steps({[&](QDialog* d) {
    auto* add = FindControl<QPushButton>(d, kIdAddButton);
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    // Two pages at the start, one blank and one copied give 4, and the newest is in row 3. The
    // reject then has to bring the document back to 2.
    pagesInDialog = Doc()->pageCount;
    EXPECT_EQ(Dlg(d)->CurrentRow(), 3);  // the last page is selected
    d->reject();
  }});
  RunDocumentOptions(true);
  // The driver captures locals of this test by reference, so it must not stay installed after they
  // are gone.
  SetPopupDriver(previous);
  EXPECT_EQ(menu, (std::vector<std::string>{"增加页面(&A)", "", "空白页面(&B)", "复制页面(&D)"}));
  EXPECT_EQ(pagesInDialog, 4);
  EXPECT_EQ(Names(), (std::vector<std::string>{"1", "Second"}));
}

TEST_F(DocOptionsDlgTest, TheToolsViewOfADocumentWithoutToolsExplains) {
  Pages(2);
  // The starting values are the reverse of the expected ones, so a step that never ran cannot
  // pass.
  bool textShown = false, listShown = true;
  std::string remove, check;
  DialogSteps steps({[&](QDialog* d) {
    FindControl<QRadioButton>(d, kIdToolsView)->click();
    textShown = FindControl<QLabel>(d, kIdNoToolsText)->isVisible();
    listShown = Dlg(d)->List()->isVisible();
    remove = FindControl<QPushButton>(d, kIdRemoveButton)->text().toStdString();
    check = FindControl<QCheckBox>(d, kIdShowCheck)->text().toStdString();
    EXPECT_FALSE(FindControl<QPushButton>(d, kIdRemoveButton)->isEnabled());
    // Going back to the pages must bring the list back with both pages, not leave it hidden or
    // filled for the tools.
    FindControl<QRadioButton>(d, kIdPagesView)->click();
    EXPECT_TRUE(Dlg(d)->List()->isVisible());
    EXPECT_EQ(Dlg(d)->List()->count(), 2);
    d->reject();
  }});
  RunDocumentOptions(true);
  EXPECT_TRUE(textShown);
  EXPECT_FALSE(listShown);
  EXPECT_EQ(remove, "&Remove Tool");
  EXPECT_EQ(check, "Show &Script View");
}

TEST_F(DocOptionsDlgTest, TheBrokenLinkBoxShowsOnlyForAFrontPageWithLinksToMissingPages) {
  Pages(2);
  SketchObject* button = nullptr;
  {
    // New objects go to the current page, so page 0 is made current for as long as the button is
    // built. The braces end this before the dialog runs.
    ScopedCurrentPage on(Doc()->pages[0]);
    button = MakeObject(kCodeActionButton, {MakeFreePoint(50, 50)});
    ASSERT_NE(button, nullptr);
    ButtonData(button)->type = kButtonLinkPage;
    ButtonData(button)->link = {Doc()->pages[0]->pageId == 0x8001 ? 0x8002 : 0x8001, 0};  // a page it does not have
    // Nothing is selected when the dialog opens, so a button found selected at the end was
    // selected by the dialog.
    DeselectAll();
  }
  bool onFirst = false, onSecond = true, inTools = true;
  int heightWith = 0, heightWithout = 0;
  DialogSteps steps({[&](QDialog* d) {
    auto* box = FindControl<QWidget>(d, kIdBrokenLinkGroup);
    onFirst = box->isVisible();
    heightWith = d->height();
    // Pressed while page 0 is the page shown. The selection is checked only after OK, so it must
    // also survive the closing of the dialog.
    FindControl<QAbstractButton>(d, kIdSelectButtons)->click();
    Dlg(d)->List()->setCurrentRow(1);
    onSecond = box->isVisible();
    // Pending layout and resize events run first, otherwise the height could still be the one with
    // the box.
    QApplication::processEvents();
    heightWithout = d->height();
    // Back to the page that has the broken link before changing view. The box is then hidden
    // because of the tools view and not because of the page.
    Dlg(d)->List()->setCurrentRow(0);
    FindControl<QRadioButton>(d, kIdToolsView)->click();
    inTools = box->isVisible();
    FindControl<QAbstractButton>(d, kIdOk)->click();
  }});
  RunDocumentOptions(true);
  EXPECT_TRUE(onFirst);
  EXPECT_FALSE(onSecond);
  EXPECT_FALSE(inTools);
  EXPECT_LT(heightWithout, heightWith) << "the dialog ends above the box without it";
  ScopedCurrentPage on(Doc()->pages[0]);
  EXPECT_TRUE(IsSelected(button));
}

TEST_F(DocOptionsDlgTest, RenamingAToolRetitlesTheScriptViewWhileTypingAndCancelGivesTheTitleBack) {
  Pages(1);
  Sketch* tool = nullptr;
  {
    // These steps live only in this block, so they are gone before the steps for the options
    // dialog are set up.
    DialogSteps newTool({[](QDialog* d) { d->accept(); }});  // the New Tool dialog
    ScopedCurrentPage on(page());
    SketchObject* a = MakeFreePoint(100, 100);
    SketchObject* b = MakeFreePoint(300, 100);
    DeselectAll();
    // The tool is made from the selection, so the two points and the segment between them are
    // selected, and nothing else.
    for (SketchObject* o : {a, b, MakeObject(kCodeSegment, {a, b})}) SelectObject(o);
    ASSERT_EQ(DefineToolFromSelection(nullptr, &tool), kResultOk);
  }
  SetSketchName(tool, "Own", 255);
  ASSERT_EQ(AttachDocumentItem(Doc(), tool, kDocumentTools), kResultOk);
  SetCurrentTool(tool, Doc());
  SetScriptViewTitle("Own");
  // Reads the title afresh on each call. Without a bar it gives an empty string, so the checks for
  // "Own" fail instead of reading through a null pointer.
  auto scriptViewTitle = [] {
    auto* bar = static_cast<QWidget*>(winport::GetScriptViewBar());
    return bar ? bar->windowTitle().toStdString() : std::string();
  };
  // Makes sure the old name is in the title beforehand; without this, finding it again after
  // Cancel would prove nothing.
  ASSERT_NE(scriptViewTitle().find("Own"), std::string::npos);
  std::vector<std::string> titles;
  DialogSteps steps({[&](QDialog* d) {
    FindControl<QRadioButton>(d, kIdToolsView)->click();
    EXPECT_EQ(Dlg(d)->List()->count(), 1);
    auto* edit = FindControl<QLineEdit>(d, kIdNameEdit);
    edit->selectAll();
    // The name is typed in two parts with the title read after each, which shows that the title
    // follows every change and not just the finished name.
    QTest::keyClicks(edit, "N");
    titles.push_back(scriptViewTitle());
    QTest::keyClicks(edit, "ew");
    titles.push_back(scriptViewTitle());
    d->reject();
  }});
  RunDocumentOptions(true);
  // An assertion and not an expectation, because the lines below index both entries.
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_NE(titles[0].find("N"), std::string::npos) << titles[0];
  EXPECT_NE(titles[1].find("New"), std::string::npos) << titles[1];
  EXPECT_EQ(scriptViewTitle().find("New"), std::string::npos);
  EXPECT_NE(scriptViewTitle().find("Own"), std::string::npos);
  // The current tool belongs to this document, so it is let go before the fixture closes the
  // document.
  SetCurrentTool(nullptr, nullptr);
}

}  // namespace
