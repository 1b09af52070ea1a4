// The Properties sheet over the engine's pages, run as Edit > Properties
// runs it (RunObjectProperties through the modal runner): the tabs of each
// kind of object in order, the caption counted in characters, the parents
// button and its menu, the Object page's description, a pick in the sketch
// rebuilding the pages, the Value page's three name buttons and the label
// typed moving its name, what the button pages enable, the Link page in a
// one-page document and its page menu bringing the current page back, and
// the Animation page growing the sheet while it is in front.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "interact/properties/property_pages.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/loci.h"
#include "kinds/loci/locus_check.h"
#include "kinds/values/measurements.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/dvl_prop_page.h"
#include "shell/dialogs/properties/prop_dlg.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/kinds/iteration/iteration_fixture.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"
#include "text/labels/auto_labels.h"

namespace {

// Drives the real sheet on objects built in the fixture's sketch. A test makes its objects while
// the page is current, then calls Show, which queues the test's step and starts
// RunObjectProperties; the step runs inside that modal call, works the controls by their ids and
// copies what it sees into locals, and the comparisons mostly follow once the sheet has closed.
// Menus are answered by a popup driver, which has to be set before the click that opens the menu.
class PropDlgTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Needs the page that the base SetUp makes. While this object lives, the objects a test
    // creates go to that page.
    current_ = new ScopedCurrentPage(page());
  }
  void TearDown() override {
    // The drivers set by the tests capture their locals by reference, so none may remain after the
    // test. The current page is then given back before the base takes down the document.
    SetPopupDriver({});
    delete current_;
    ShellFixture::TearDown();
  }

  SketchObject* Button(int32_t type, std::initializer_list<SketchObject*> targets) {
    SketchObject* b = MakeObject(kCodeActionButton, targets);
    // Creation knows only the general button code. What sort of button it is gets written to its
    // data afterwards, and the sheet chooses the button's page from that.
    ButtonData(b)->type = type;
    return b;
  }

  /* The sheet of the object, handed to the step while it is shown; Cancel unless the step ends it. */
  int32_t Show(SketchObject* object, const std::function<void(CPropDlg*)>& step, int32_t kind = kPageObject) {
    DialogSteps steps({[&](QDialog* d) {
      auto* sheet = qobject_cast<CPropDlg*>(d);
      ASSERT_NE(sheet, nullptr);
      step(sheet);
      // A step that pressed OK has already closed the sheet, and a reject now would replace its
      // result with a cancel.
      if (sheet->isVisible()) sheet->reject();
    }});
    return RunObjectProperties(object, kind, nullptr);
  }

  static std::vector<std::string> Tabs(CPropDlg* sheet) {
    std::vector<std::string> tabs;
    for (int i = 0; i < sheet->Tabs()->count(); ++i) tabs.push_back(sheet->Tabs()->tabText(i).toStdString());
    return tabs;
  }

  /* Brings the page of the kind to the front. */
  static QWidget* Front(CPropDlg* sheet, int32_t kind) {
    // Pages are found by kind because their index depends on the object: the Value page is third
    // for a measurement, while a point has none. Page i and tab i are taken to be the same page.
    for (int i = 0; i < sheet->PageCount(); ++i) {
      if (sheet->Page(i)->PageKind() == kind) {
        sheet->Tabs()->setCurrentIndex(i);
        return sheet->Page(i);
      }
    }
    ADD_FAILURE() << "no page of kind " << kind;
    // Answers the sheet rather than null, so that the caller's next lookup still has a widget to
    // search and the failure above is what gets reported.
    return sheet;
  }

  SketchDocument* Engine() { return doc()->EngineDocument(); }

 private:
  ScopedCurrentPage* current_ = nullptr;
};

TEST_F(PropDlgTest, EachKindOfObjectShowsItsTabsInOrder) {
  SketchObject* a = MakeFreePoint(100, 100);
  SketchObject* b = MakeFreePoint(200, 120);
  SketchObject* ab = MakeObject(kCodeSegment, {a, b});
  SketchObject* circle = MakeObject(kCodeCircleByPoint, {MakeFreePoint(400, 300), MakeFreePoint(450, 300)});
  SketchObject* driver = MakeObject(kCodePointOnPath, {circle}, {1.0, 0.0});
  // The midpoint hangs on the driver through the segment, so it moves as the driver runs round the
  // circle; that dependence is what gives the locus below something to trace.
  SketchObject* mid = MakeObject(kCodeMidpoint, {MakeObject(kCodeSegment, {driver, a})});
  HandleList parents = 0;
  // A locus takes its parents as a prepared handle list, so it is created by code from that list
  // and recomputed by hand instead of going through MakeObject.
  ASSERT_TRUE(MakeLocusParents(mid, driver, circle, &parents));
  int32_t status = 0;
  SketchObject* locus = CreateObjectByCode(kCodeLocus, nullptr, parents, 0, true, false, &status);
  RecomputeObject(locus, nullptr, true);
  SketchObject* p = MakeFreePoint(20, 20);
  // Maps p to its translation by 10 and keeps the images this yields. The last row of the table
  // uses the first of them, hence the check that there is one.
  std::vector<SketchObject*> images = ImagesOf(IterateMapping({p, TranslationOf(p, 10, 0)}, 1, 1, 3));
  ASSERT_FALSE(images.empty());
  struct Case {
    const char* name;
    SketchObject* object;
    std::vector<std::string> tabs;
  };
  // The rows create their objects as the table is built, so all of them exist before the first
  // sheet opens. The iterated image is the one row without a label tab.
  const Case cases[] = {
      {"point", a, {"对象", "标签"}},
      {"measurement", MakeObject(kCodeMeasureLength, {ab}), {"对象", "标签", "值"}},
      {"locus of a point", locus, {"对象", "标签", "图像"}},
      {"hide button", Button(kButtonHide, {a}), {"对象", "标签", "显示/隐藏"}},
      {"animate button", Button(kButtonAnimate, {a}), {"对象", "标签", "动画"}},
      {"parameter", MakeParameter(2, 0, 10, 1, 1, 0), {"对象", "标签", "值", "参数"}},
      {"iterated image", images[0], {"对象", "迭代"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    // Starts at -1 so that a step that never ran cannot pass for a sheet with its first page in
    // front.
    int front = -1;
    int32_t cancelled = 0;
    DialogSteps steps({[&](QDialog* d) {
      auto* sheet = qobject_cast<CPropDlg*>(d);
      ASSERT_NE(sheet, nullptr);
      shown = Tabs(sheet);
      front = sheet->ActiveIndex();
      d->reject();
    }});
    // A cancelled sheet is reported twice, by the return value 0 and by the flag set to 1.
    EXPECT_EQ(RunObjectProperties(c.object, kPageObject, &cancelled), 0) << c.name;
    EXPECT_EQ(cancelled, 1) << c.name;
    EXPECT_EQ(shown, c.tabs) << c.name;
    EXPECT_EQ(front, 0) << c.name;
  }
}

TEST_F(PropDlgTest, TheCaptionFallsBackToTheLabelPastFortyFiveCharacters) {
  SketchObject* a = MakeFreePoint(100, 100);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultOk);
  const QString full = PropertiesCaption(a);
  EXPECT_TRUE(full.endsWith(QStringLiteral("A 的属性"))) << full.toStdString();
  // Ending in the label and suffix and yet being longer than them means that something stands in
  // front, which is the type.
  EXPECT_GT(full.size(), QStringLiteral("A 的属性").size()) << "the type comes first";

  // Forty Chinese characters: 120 bytes, but with " 的属性" still 44 characters.
  const QString forty = QString(40, QChar(0x89d2));
  ASSERT_EQ(SetLabelText(a, forty.toStdString(), false), kResultOk);
  // The 44 characters fit, but a type in front would pass the limit, so the type is the first part
  // to be dropped.
  EXPECT_EQ(PropertiesCaption(a), forty + QStringLiteral(" 的属性"));

  // With the suffix this would be 54 characters, so the suffix goes too. The bare label is then
  // used whole, although its 50 characters are themselves past 45.
  const QString fifty = QString(50, QChar(0x89d2));
  ASSERT_EQ(SetLabelText(a, fifty.toStdString(), false), kResultOk);
  EXPECT_EQ(PropertiesCaption(a), fifty);

  QString title;
  Show(a, [&](CPropDlg* sheet) { title = sheet->windowTitle(); });
  EXPECT_EQ(title, fifty);
}

TEST_F(PropDlgTest, TheParentsButtonListsEachParentAndTakesTheSheetThere) {
  SketchObject* a = MakeFreePoint(100, 100);
  SketchObject* b = MakeFreePoint(200, 120);
  SketchObject* mid = MakeObject(kCodeMidpoint, {MakeObject(kCodeSegment, {a, b})});
  QString caption;
  // Starts true, so the false expected below has to come from the button.
  bool enabled = true;
  Show(a, [&](CPropDlg* sheet) {
    auto* parents = FindControl<QPushButton>(sheet, 1015);
    caption = parents->text();
    enabled = parents->isEnabled();
  });
  EXPECT_EQ(caption, QStringLiteral("无父对象"));
  EXPECT_FALSE(enabled);

  std::vector<std::string> entries;
  bool highlighted = false;
  // Takes the user's place at the menu: it gets the open menu and answers the entry to choose.
  // Separators are left out of the list, so the count below covers entries with a text.
  SetPopupDriver([&](QMenu* menu) -> QAction* {
    QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
      if (!action->isSeparator()) entries.push_back(action->text().toStdString());
    }
    // No pointer moves over the menu here, so the hover signal is sent by hand. The picked flag is
    // read at once, while the menu is still open.
    emit menu->hovered(actions.last());
    highlighted = (mid->parents && (ObjectAt(mid->parents, 0)->drawFlags & kDrawPicked));
    return actions.last();
  });
  SketchObject* shownAfter = nullptr;
  std::vector<std::string> tabsAfter;
  Show(mid, [&](CPropDlg* sheet) {
    auto* parents = FindControl<QPushButton>(sheet, 1015);
    EXPECT_EQ(parents->text(), QStringLiteral("父对象"));
    EXPECT_TRUE(parents->isEnabled());
    // The driver answers the menu within this click, so the sheet already shows the parent on the
    // next line.
    QTest::mouseClick(parents, Qt::LeftButton);
    shownAfter = sheet->Object();
    tabsAfter = Tabs(sheet);
  });
  // The midpoint's parent is the segment. The segment's own ends are not listed, so the menu goes
  // up a single level.
  ASSERT_EQ(entries.size(), 2u) << "the caption and the one parent";
  EXPECT_EQ(entries[0], "父对象");
  EXPECT_TRUE(highlighted) << "the entry under the pointer highlights its object";
  EXPECT_EQ(shownAfter, ObjectAt(mid->parents, 0));
  EXPECT_EQ(tabsAfter, (std::vector<std::string>{"对象", "标签"}));
}

TEST_F(PropDlgTest, TheObjectPageDescribesTheObject) {
  SketchObject* ab = MakeObject(kCodeSegment, {MakeFreePoint(100, 100), MakeFreePoint(200, 120)});
  SketchObject* mid = MakeObject(kCodeMidpoint, {ab});
  QString description;
  Show(mid, [&](CPropDlg* sheet) { description = FindControl<QLabel>(sheet, 1071)->text(); });
  // Labelled as they are first named: the midpoint, then the segment's ends.
  EXPECT_EQ(description, QString::fromUtf8("中点 A is the midpoint of 线段 BC."));
}

TEST_F(PropDlgTest, APickInTheSketchRebuildsThePagesForThePickedObject) {
  SketchObject* length =
      MakeObject(kCodeMeasureLength, {MakeObject(kCodeSegment, {MakeFreePoint(300, 200), MakeFreePoint(380, 240)})});
  const PointerPoint at = view()->ClientToSketch(60, 40);
  // Lies under client pixel (60, 40), which the step clicks. The sheet opens on the measurement,
  // so a change of object can come only from that click.
  SketchObject* point = MakeFreePoint(at.x, at.y);
  std::vector<std::string> before, after;
  SketchObject* shown = nullptr;
  Show(length, [&](CPropDlg* sheet) {
    before = Tabs(sheet);
    // Sent to the frame's native window so that the click takes the usual route past the open
    // sheet, with a short move first to bring the pointer over the point.
    QWindow* window = frame()->windowHandle();
    const QPoint click = view()->viewport()->mapTo(frame(), QPoint(60, 40));
    QTest::mouseMove(window, click + QPoint(4, 4));
    QTest::mouseMove(window, click);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, click);
    // The sheet is the same window after the pick but its pages are new, so the tabs are read
    // again from the sheet and not through anything kept from before.
    after = Tabs(sheet);
    shown = sheet->Object();
  });
  EXPECT_EQ(before, (std::vector<std::string>{"对象", "标签", "值"}));
  EXPECT_EQ(after, (std::vector<std::string>{"对象", "标签"}));
  EXPECT_EQ(shown, point);
}

TEST_F(PropDlgTest, TheValuePageShowsNameStyleTwoAsNoneAndKeepsIt) {
  SketchObject* length = MakeObject(kCodeMeasureLength, {MakeObject(kCodeSegment, {MakeFreePoint(10, 10), MakeFreePoint(90, 40)})});
  // Style 2 belongs to none of the three buttons. The page has to show that as no choice and leave
  // the stored value alone on OK, rather than save a style made up from three unchecked buttons.
  ValueDataOf(length)->nameStyle = 2;
  std::vector<bool> checked;
  DialogSteps keep({[&](QDialog* d) {
    QWidget* page = Front(qobject_cast<CPropDlg*>(d), kPageValue);
    for (int32_t id : {1266, 1267, 1268}) checked.push_back(FindControl<QAbstractButton>(page, id)->isChecked());
    FindControl<QPushButton>(d, kIdOk)->click();
  }});
  // Nonzero is the answer for OK, as against 0 for a cancelled sheet.
  EXPECT_NE(RunObjectProperties(length, kPageObject, nullptr), 0);
  EXPECT_EQ(checked, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(ValueDataOf(length)->nameStyle, 2);

  DialogSteps choose({[&](QDialog* d) {
    QWidget* page = Front(qobject_cast<CPropDlg*>(d), kPageValue);
    // The third button stands for style 3, so a real choice does replace the 2 that the first run
    // kept.
    FindControl<QAbstractButton>(page, 1268)->click();
    FindControl<QPushButton>(d, kIdOk)->click();
  }});
  EXPECT_NE(RunObjectProperties(length, kPageObject, nullptr), 0);
  EXPECT_EQ(ValueDataOf(length)->nameStyle, 3);
}

TEST_F(PropDlgTest, TypingALabelMovesTheValuePagesNameToTheCurrentLabel) {
  SketchObject* length =
      MakeObject(kCodeMeasureLength, {MakeObject(kCodeSegment, {MakeFreePoint(10, 10), MakeFreePoint(90, 40)})});
  bool current = false;
  Show(length, [&](CPropDlg* sheet) {
    QWidget* label = Front(sheet, kPageLabel);
    auto* text = FindControl<QLineEdit>(label, 1064);
    text->setFocus();
    // Typed keys emit textEdited as well as textChanged, while setText emits just the latter, so
    // this works like a user whichever of the two the page listens to.
    QTest::keyClicks(text, "AB");
    QWidget* value = Front(sheet, kPageValue);
    // Read from the button while the sheet is still open, before any OK: the typing alone has to
    // move the choice.
    current = FindControl<QAbstractButton>(value, 1268)->isChecked();
  });
  EXPECT_TRUE(current);
}

TEST_F(PropDlgTest, ButtonPagesEnableWhatTheirChoicesMeanAndOtherSpeedFocusesItsField) {
  SketchObject* a = MakeFreePoint(100, 100);
  SketchObject* b = MakeFreePoint(200, 100);
  std::vector<bool> selectAfterShowing;
  Show(Button(kButtonHide, {a}), [&](CPropDlg* sheet) {
    QWidget* page = Front(sheet, kPageHideShow);
    // Goes through the three choices in turn. Control 1129 is off for the second and on again for
    // the third, so it is both disabled and enabled within one run.
    for (int32_t id : {1266, 1267, 1268}) {
      FindControl<QAbstractButton>(page, id)->click();
      selectAfterShowing.push_back(FindControl<QWidget>(page, 1129)->isEnabled());
    }
  });
  EXPECT_EQ(selectAfterShowing, (std::vector<bool>{true, false, true}));

  std::vector<bool> destinations;
  Show(Button(kButtonMove, {a, b}), [&](CPropDlg* sheet) {
    QWidget* page = Front(sheet, kPageMove);
    // Index 3 comes first and has to disable the destinations; index 0 then has to bring them
    // back.
    for (int speed : {3, 0}) {
      FindControl<QComboBox>(page, 1130)->setCurrentIndex(speed);
      destinations.push_back(FindControl<QWidget>(page, 1266)->isEnabled());
    }
  });
  EXPECT_EQ(destinations, (std::vector<bool>{false, true})) << "an instant move has no destinations to follow";

  SketchObject* circle = MakeObject(kCodeCircleByPoint, {MakeFreePoint(400, 300), MakeFreePoint(450, 300)});
  SketchObject* driver = MakeObject(kCodePointOnPath, {circle}, {1.0, 0.0});
  SetPopupDriver([](QMenu* menu) { return menu->actions().last(); });  // "other..."
  bool focused = false;
  QString caption;
  Show(Button(kButtonAnimate, {driver}), [&](CPropDlg* sheet) {
    QWidget* page = Front(sheet, kPageAnimation);
    auto* speed = FindControl<QPushButton>(page, 1322);
    QTest::mouseClick(speed, Qt::LeftButton);
    caption = speed->text();
    auto* custom = FindControl<QLineEdit>(page, 1323);
    // The sheet's own focusWidget is asked because it holds even when the window is not the active
    // one. The whole text must be selected, so that typing replaces the old speed.
    focused = sheet->focusWidget() == custom && custom->selectedText() == custom->text();
  });
  EXPECT_EQ(caption, QStringLiteral("other..."));
  EXPECT_TRUE(focused) << "the custom speed takes the cursor";
}

TEST_F(PropDlgTest, TheLinkPageOfAOnePageDocumentOffersOnlyTheUrl) {
  // The fixture's document has to have a single page, or the expectations below would not apply.
  ASSERT_EQ(Engine()->pageCount, 1);
  SketchObject* link = Button(kButtonLinkPage, {});
  // Each of the four starts as the opposite of what is expected, so a step that did not run makes
  // the test fail.
  bool onlyOnePage = false, pageButtons = true, pageRadio = true, urlChecked = false;
  Show(link, [&](CPropDlg* sheet) {
    QWidget* page = Front(sheet, kPageLink);
    onlyOnePage = FindControl<QLabel>(page, 1212)->isVisible();
    pageButtons = FindControl<QWidget>(page, 1213)->isVisible() || FindControl<QWidget>(page, 1214)->isVisible() ||
                  FindControl<QWidget>(page, 1364)->isVisible();
    pageRadio = FindControl<QWidget>(page, 1203)->isEnabled();
    auto* url = FindControl<QLineEdit>(page, 1153);
    // A disabled field would not take the key, so it is enabled by hand before the typing that
    // should choose the URL.
    url->setEnabled(true);
    url->setFocus();
    QTest::keyClick(url, Qt::Key_X);
    // Both radio buttons are looked at: choosing the URL must also take the choice away from the
    // page.
    urlChecked = FindControl<QAbstractButton>(page, 1204)->isChecked() &&
                 !FindControl<QAbstractButton>(page, 1203)->isChecked();
  });
  EXPECT_TRUE(onlyOnePage);
  EXPECT_FALSE(pageButtons);
  EXPECT_FALSE(pageRadio);
  EXPECT_TRUE(urlChecked) << "typing an address chooses the URL";
}

TEST_F(PropDlgTest, TheLinkPagesMenuShowsOtherPagesAndBringsTheCurrentOneBack) {
  // Adds two pages to the document's one, so the third has index 2. It is named with an ampersand
  // to see how menu and button show it.
  for (int i = 0; i < 2; ++i) {
    Sketch* added = nullptr;
    ASSERT_EQ(AddPage(Engine(), &added, kDocumentPages), kResultOk);
  }
  ASSERT_EQ(SetSketchName(Engine()->pages[2], "R&D"), kResultOk);
  // Read after the pages are added, so it is the page that is current when the sheet opens, and
  // the one that has to come back.
  Sketch* home = Engine()->currentPage;
  SketchObject* link = nullptr;
  {
    ScopedCurrentPage on(home);
    link = Button(kButtonLinkPage, {});
  }
  std::vector<std::string> entries;
  Sketch* shownWhileOpen = nullptr;
  SetPopupDriver([&](QMenu* menu) -> QAction* {
    for (QAction* action : menu->actions()) entries.push_back(action->text().toStdString());
    // Hovering an entry brings its page to the front of the document. The current page is noted
    // before the driver answers, since closing the menu changes it back.
    emit menu->hovered(menu->actions().last());
    shownWhileOpen = Engine()->currentPage;
    return menu->actions().last();
  });
  QString caption;
  Sketch* shownAfter = nullptr;
  Show(link, [&](CPropDlg* sheet) {
    QWidget* page = Front(sheet, kPageLink);
    auto* target = FindControl<QPushButton>(page, 1213);
    // A link button made without a target shows the missing-page text until the menu gives it a
    // page.
    EXPECT_EQ(target->text(), QStringLiteral("(丢失)"));
    QTest::mouseClick(target, Qt::LeftButton);
    caption = target->text();
    shownAfter = Engine()->currentPage;
  });
  // The home page is not offered. The ampersand is doubled because Qt takes a single one in a menu
  // or button text as the mark of a shortcut key.
  EXPECT_EQ(entries, (std::vector<std::string>{"(丢失)", "2 页", "R&&D"}));
  EXPECT_EQ(shownWhileOpen, Engine()->pages[2]);
  EXPECT_EQ(shownAfter, home) << "the page that was current comes back";
  EXPECT_EQ(caption, QStringLiteral("R&&D"));
}

TEST_F(PropDlgTest, TheAnimationPageGrowsTheSheetWhileItIsInFront) {
  SketchObject* circle = MakeObject(kCodeCircleByPoint, {MakeFreePoint(400, 300), MakeFreePoint(450, 300)});
  SketchObject* driver = MakeObject(kCodePointOnPath, {circle}, {1.0, 0.0});
  SketchObject* animate = Button(kButtonAnimate, {driver});
  QSize before, grown, after;
  QPoint okFromCorner, okFromCornerGrown;
  int targets = 0;
  Show(animate, [&](CPropDlg* sheet) {
    QWidget* ok = FindControl<QWidget>(sheet, kIdOk);
    before = sheet->size();
    // Measures from the bottom-right corner to OK's top left. If the sheet grows by 60 in height,
    // OK has to move down by 60 for this to stay equal.
    okFromCorner = QPoint(sheet->width(), sheet->height()) - ok->geometry().topLeft();
    QWidget* page = Front(sheet, kPageAnimation);
    // Lets pending layout and resize events run, so that the size read next is the settled one.
    QApplication::processEvents();
    grown = sheet->size();
    okFromCornerGrown = QPoint(sheet->width(), sheet->height()) - ok->geometry().topLeft();
    targets = FindControl<QListWidget>(page, 1293)->count();
    // Leaving the page has to undo the growth completely: the size is compared for equality with
    // the first one.
    Front(sheet, kPageObject);
    QApplication::processEvents();
    after = sheet->size();
  });
  EXPECT_GT(grown.height(), before.height());
  EXPECT_EQ(after, before);
  EXPECT_EQ(okFromCornerGrown, okFromCorner) << "OK keeps its place from the bottom-right corner";
  EXPECT_EQ(targets, 1);

  // Opened on the Animation page, the sheet is grown once it has its first size.
  bool fits = false;
  Show(
      animate,
      [&](CPropDlg* sheet) {
        QWidget* group = FindControl<QWidget>(sheet, 1324);
        // The group's rectangle is moved into the coordinates of the tab widget, because contains
        // needs both in the same system. It asks for the whole group, so one cut off at the bottom
        // fails.
        const QRect inTabs(group->mapTo(sheet->Tabs(), QPoint(0, 0)), group->size());
        fits = sheet->Tabs()->rect().contains(inTabs);
      },
      kPageAnimation);
  EXPECT_TRUE(fits) << "the lowest group lies within the tabs";
}

}  // namespace
