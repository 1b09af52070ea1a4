// The child frame and its page tabs: one tab per page shown only for
// documents of several pages, names with ampersands, switching pages by
// tab, the divider's drag, the scroll bar that never shrinks below 50
// pixels, the recorded window size and window switching during a drag.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QScrollBar>
#include <QTest>

#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "platform/input_state.h"
#include "shell/documents/scribble_doc.h"
#include "shell/frames/child_frame.h"
#include "shell/frames/doc_template.h"
#include "shell/frames/document_services.h"
#include "shell/frames/main_frame.h"
#include "shell/frames/page_tabs.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/shell_fixture.h"

namespace {

class PageTabsTest : public ShellFixture {
 protected:
  CChildFrame* Frame() { return doc()->FrameOf(view()); }
  CDvlSplitter* Strip() { return Frame()->Splitter(); }
  SketchDocument* Engine() { return doc()->EngineDocument(); }
  /* Adds pages until the document has n, then rebuilds the tabs as a document read would. */
  void Pages(int32_t n, bool showTabs = true) {
    while (Engine()->pageCount < n) {
      Sketch* page = nullptr;
      ASSERT_EQ(AddPage(Engine(), &page, kDocumentPages), kResultOk);
    }
    Engine()->showPageTabs = showTabs ? 1 : 0;
    shell::RebuildPageTabs(Engine());
  }
};

TEST_F(PageTabsTest, OnlyDocumentsOfSeveralPagesShowTabs) {
  Pages(1, true);
  EXPECT_EQ(Strip()->TabWidth(), 0);
  EXPECT_FALSE(Strip()->isVisible());
  Pages(2, true);
  ASSERT_EQ(Strip()->Tabs()->count(), 2);
  EXPECT_EQ(Strip()->Tabs()->TabName(0), QStringLiteral("1"));
  EXPECT_EQ(Strip()->Tabs()->TabName(1), QStringLiteral("2"));
  EXPECT_TRUE(Strip()->TabsShown());
  EXPECT_GT(Strip()->TabWidth(), CDvlSplitter::kCollapsedWidth);
  EXPECT_TRUE(Strip()->Tabs()->isVisible());
  // The option off: the strip is only the divider, to drag the tabs out again.
  Pages(2, false);
  EXPECT_EQ(Strip()->TabWidth(), CDvlSplitter::kCollapsedWidth);
  EXPECT_FALSE(Strip()->Tabs()->isVisible());
}

TEST_F(PageTabsTest, APageNamesAmpersandIsShownNotTakenAsAMnemonic) {
  Pages(2);
  ASSERT_EQ(SetSketchName(Engine()->pages[1], "A&B"), kResultOk);
  shell::RebuildPageTabs(Engine());
  EXPECT_EQ(Strip()->Tabs()->tabText(1), QStringLiteral("A&&B"));
  EXPECT_EQ(Strip()->Tabs()->TabName(1), QStringLiteral("A&B"));
  // A long name keeps every "&" as a character and is not cut short.
  const std::string longName = std::string(40, 'x') + "&" + std::string(30, 'y');
  ASSERT_EQ(SetSketchName(Engine()->pages[0], longName.c_str()), kResultOk);
  shell::RebuildPageTabs(Engine());
  EXPECT_EQ(Strip()->Tabs()->TabName(0), QString::fromStdString(longName));
  EXPECT_EQ(Strip()->Tabs()->tabText(0), QString::fromStdString(longName).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

TEST_F(PageTabsTest, ClickingATabShowsThatPageAndTitlesTheWindow) {
  Pages(3);
  doc()->SetTitle(QStringLiteral("Proof - draft"));
  QTabBar* tabs = Strip()->Tabs();
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
  EXPECT_EQ(GetCurrentPageIndex(Engine()), 1);
  EXPECT_EQ(view()->GetViewPage(), Engine()->pages[1]);
  EXPECT_EQ(FrontPage(), Engine()->pages[1]);
  // The document's own " - " stays: the page part follows the title, not a cut of it.
  EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Proof - draft - 2"));
  ASSERT_EQ(SetSketchName(Engine()->pages[2], "Proof"), kResultOk);
  ASSERT_EQ(GoToPage(Engine(), 2), kResultOk);
  EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Proof - draft - Proof"));
  EXPECT_EQ(tabs->currentIndex(), 2);  // the switch selects the tab without switching again
}

TEST_F(PageTabsTest, TheScrollBarKeepsFiftyPixelsHoweverWideTheTabs) {
  Pages(2);
  for (int i = 0; i < 30; ++i) Strip()->AddPageTab(QStringLiteral("A rather long page name %1").arg(i));
  Strip()->ShowPageTabs(true);
  QTest::qWait(10);
  int row = Strip()->parentWidget()->width();
  EXPECT_EQ(Strip()->TabWidth(), row - CDvlSplitter::kMinimumScrollBar);
  EXPECT_GE(view()->horizontalScrollBar()->width(), CDvlSplitter::kMinimumScrollBar);
  Frame()->resize(Frame()->size() - QSize(200, 0));
  QTest::qWait(10);
  EXPECT_GE(view()->horizontalScrollBar()->width(), CDvlSplitter::kMinimumScrollBar);
}

TEST_F(PageTabsTest, DraggingTheDividerHidesOrShowsTheTabsAndKeepsTheChoice) {
  Pages(2);
  int32_t width = Strip()->TabWidth();
  QPoint divider(width - 3, 2);
  EXPECT_EQ(Strip()->HitTest(divider, false), CDvlSplitter::kHitDividerIdle);
  EXPECT_EQ(Strip()->HitTest(divider, true), CDvlSplitter::kHitDividerPressed);
  EXPECT_EQ(Strip()->HitTest(QPoint(2, 2), true), CDvlSplitter::kHitNone);
  Strip()->BeginDrag();
  Strip()->EndDrag(3);  // less than half of what the first tab needs
  EXPECT_FALSE(Strip()->TabsShown());
  EXPECT_EQ(Strip()->TabWidth(), CDvlSplitter::kCollapsedWidth);
  EXPECT_EQ(Engine()->showPageTabs, 0);
  Strip()->BeginDrag();
  Strip()->DragTo(100);
  EXPECT_EQ(Strip()->WantedWidth(), 102);
  Strip()->EndDrag(100);
  EXPECT_TRUE(Strip()->TabsShown());
  EXPECT_EQ(Engine()->showPageTabs, 1);
  EXPECT_GE(Strip()->WantedWidth(), Strip()->Tabs()->TabRight(0) + 39);
}

TEST_F(PageTabsTest, TheTabFontIsTwoThirdsOfTheScrollBarAndAtLeastEightPixels) {
  EXPECT_EQ(CDvlSplitter::TabFont(16).pixelSize(), 11);
  EXPECT_EQ(CDvlSplitter::TabFont(6).pixelSize(), 8);
}

TEST_F(PageTabsTest, TheWindowSizeIsRecordedInSketchUnits) {
  Frame()->resize(500, 400);
  QTest::qWait(10);
  EXPECT_EQ(Engine()->windowWidth, view()->width() - view()->verticalScrollBar()->sizeHint().width());
  EXPECT_EQ(Engine()->windowHeight, view()->height() - view()->horizontalScrollBar()->sizeHint().height());
  // A document read takes its stored size once; a size never stored leaves the window.
  QSize before = Frame()->size();
  view()->RestoreFrameSize(0, 0);
  EXPECT_EQ(Frame()->size(), before);
  view()->RestoreFrameSize(300, 200);
  EXPECT_EQ(view()->width() - view()->verticalScrollBar()->sizeHint().width(), 300);
  EXPECT_TRUE(Frame()->SizeRestored());
  QSize restored = Frame()->size();
  view()->RestoreFrameSize(100, 100);
  EXPECT_EQ(Frame()->size(), restored);
}

TEST_F(PageTabsTest, AStoredSizeLargerThanTheScreenGivesAWindowThatFitsIt) {
  view()->RestoreFrameSize(30000, 30000);
  QSize screen = Frame()->screen()->availableGeometry().size();
  EXPECT_EQ(Frame()->size(), screen);
  EXPECT_NE(DocManager().OnFileNew(), nullptr);  // placed beside it at once
}

TEST(WindowSizeTest, ASideIsHeldWithinSixteenBitsWhateverTheScale) {
  struct Case {
    int pixels;
    double scale;
    int16_t stored;
  };
  // pixels   scale    stored
  const Case cases[] = {
      {500, 1.0, 500},  {500, 2.0, 250},     {500, 0.0, 500},       {500, -3.0, 500},  // a scale not yet read counts as 1
      {40000, 1.0, 32767}, {100, 0.001, 32767}, {-50000, 1.0, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(CChildFrame::StoredSide(c.pixels, c.scale), c.stored) << c.pixels << " / " << c.scale;
}

TEST_F(PageTabsTest, WindowsDoNotSwitchWhileAViewHoldsTheMouse) {
  CScribbleDoc* other = DocManager().OnFileNew();
  ASSERT_NE(other, nullptr);
  QMdiArea* area = frame()->DocumentArea();
  QMdiSubWindow* active = area->activeSubWindow();
  CDVLView* held = other->GetActiveView();
  QTest::mousePress(held->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  ASSERT_TRUE(held->ButtonHeld());
  EXPECT_FALSE(CChildFrame::CycleWindows(area, false));
  EXPECT_EQ(area->activeSubWindow(), active);
  QTest::mouseRelease(held->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_TRUE(CChildFrame::CycleWindows(area, false));
  EXPECT_NE(area->activeSubWindow(), active);
  EXPECT_EQ(frame()->ActiveDocument(), doc());
}

}  // namespace
