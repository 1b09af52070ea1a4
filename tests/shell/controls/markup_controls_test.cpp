// Formatted text in controls: the nesting level at which an expression
// fits its box, the display drawing its tree, and the menu whose items are
// formatted text.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QWidgetAction>
#include <vector>

#include "core/base/engine_memory.h"
#include "platform/modal_qt.h"
#include "shell/controls/expression_display.h"
#include "shell/controls/markup_menu.h"
#include "shell/controls/markup_painting.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/markup_test_util.h"

namespace {

// The measuring function stands in for a real tree: 500 wide below fitsFrom and 50 from there on,
// against a box of 200 x 40. Counting its calls shows that the search stops at the first level
// that fits (one call for level 0) and measures no level twice (five calls for levels 0 to 4).
TEST(FitNestingLevelTest, TheTreeShrinksThroughTheLevelsUntilItFitsAndLevelFourStands) {
  struct Case {
    int fitsFrom;  // the first level at which it fits; 5: never
    int boxWidth;
    int level;
    int measurements;
  } cases[] = {
      {0, 200, 0, 1},
      {4, 200, 4, 5},
      {5, 200, 4, 5},
      {0, 1, 4, 5},  // a 1 x 1 box: nothing fits, level 4 is drawn anyway
  };
  for (const Case& c : cases) {
    int measured = 0;
    MarkupExtent extent{};
    int level = FitNestingLevel(
        [&](int32_t l) {
          ++measured;
          int w = l >= c.fitsFrom ? 50 : 500;
          return MarkupExtent{w, 2, 10, 3};
        },
        c.boxWidth, c.boxWidth == 1 ? 1 : 40, &extent);
    EXPECT_EQ(level, c.level) << c.fitsFrom;
    EXPECT_EQ(measured, c.measurements) << c.fitsFrom;
  }
}

class MarkupControlsTest : public ShellFixture {};

/* How many pixels of the image differ from its top-left corner's colour. */
int InkedPixels(const QImage& image) {
  int n = 0;
  // The corner pixel is taken as the background, so the image must not be empty and nothing may be
  // drawn in that corner.
  const QRgb ground = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != ground;
  return n;
}

TEST_F(MarkupControlsTest, TheDisplayDrawsItsTreeShrunkToItsBoxAndFreesWhatItHeld) {
  // release() hands the tree to the display, which frees it from then on.
  CExpressionDisplay display(ParseTree("<H<T5xHello><T5xWorld>>").release());
  display.resize(400, 60);
  // The level is chosen while painting, so each DrawnLevel check comes after a grab at the new
  // size.
  QImage wide = display.grab().toImage();
  EXPECT_EQ(display.DrawnLevel(), 0);
  EXPECT_GT(InkedPixels(wide), 20);
  display.resize(30, 12);
  display.grab();
  EXPECT_EQ(display.DrawnLevel(), kDeepestFitLevel) << "too small for any level: level 4 is drawn";
  const int64_t holding = EngineLiveBlocks();
  EXPECT_FALSE(display.SetExpression(nullptr));
  const int64_t freed = EngineLiveBlocks();
  EXPECT_LT(freed, holding) << "the tree shown is freed when replaced";
  // Showing a second tree and clearing it again must bring the block count back to the same
  // figure, which proves that neither the parse nor the display keeps anything.
  EXPECT_TRUE(display.SetExpression(ParseTree("<T1x7>").release()));
  EXPECT_FALSE(display.SetExpression(nullptr));
  EXPECT_EQ(EngineLiveBlocks(), freed);
}

TEST_F(MarkupControlsTest, MenuItemsAreMeasuredFromTheirTreesAndDrawnWithTheHoverHighlight) {
  Tree tree = ParseTree("<H<T3xsin><T1xx>>");
  CMarkupMenu menu;
  // Both items share one tree that the test goes on owning; it is declared before the menu and so
  // outlives it.
  QAction* item = menu.AddMarkupItem(tree.get(), 3248, true);
  QAction* other = menu.AddMarkupItem(tree.get(), 3249);
  QSize size = menu.MeasureItem(tree.get());
  // The tree's own width, ascent and descent are read only after MeasureItem has run on it. The
  // item adds 4 pixels and the check mark column across, and 6 pixels down.
  EXPECT_EQ(size.width(), menu.CheckMarkWidth() + tree->width + 4);
  EXPECT_EQ(size.height(), tree->ascent + tree->descent + 6);
  menu.popup(QPoint(0, 0));
  QWidget* widget = static_cast<QWidgetAction*>(item)->defaultWidget();
  menu.setActiveAction(item);
  // The pixel is taken near the top right corner, away from the text, so that it shows the item's
  // background.
  QColor highlight = widget->grab().toImage().pixelColor(widget->width() - 2, 1);
  // Making the other item active takes the highlight off the first, and the same pixel is read
  // again for comparison.
  menu.setActiveAction(other);
  QColor plain = widget->grab().toImage().pixelColor(widget->width() - 2, 1);
  EXPECT_EQ(highlight, menu.palette().color(QPalette::Highlight));
  EXPECT_NE(plain, highlight);
  menu.hide();
  // The driver picks the second item in place of a user, and the command number comes back as the
  // action's data.
  SetPopupDriver([&](QMenu*) { return other; });
  QAction* chosen = RunPopupMenu(&menu, QPoint(0, 0));
  EXPECT_EQ(chosen->data().toInt(), 3249);
}

}  // namespace
