// Formatted text measured and drawn through the device-context text port
// into an image: the sizes are those of the chosen faces' own metrics, and
// the structures' sizes follow from them by the layout rules.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include "core/services/display_metrics.h"
#include "platform/dc_text_port.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "platform/symbol_encoding.h"
#include "tests/support/markup_test_util.h"
#include "text/markup/markup_node.h"

namespace {

QFont Face(const char* family, int pixels) {
  QFont f;
  f.setFamily(QString::fromUtf8(family));
  f.setPixelSize(pixels);
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

// The context measures a text as the sum of its characters' advances.
int Advance(const QFont& font, const QString& text) {
  QFontMetrics m(font);
  int total = 0;
  for (QChar c : text) total += m.horizontalAdvance(c);
  return total;
}

int SymbolAdvance(const QFont& font, uint8_t code) {
  return QFontMetrics(font).horizontalAdvance(QChar(SymbolCodeToUnicode(code)));
}

// Pixels of the image that are not white, inside and outside a box.
std::pair<int, int> InkInAndOut(const QImage& image, const QRect& box) {
  int in = 0, out = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      (box.contains(x, y) ? in : out)++;
    }
  }
  return {in, out};
}

class DcTextPortTest : public ::testing::Test {
 protected:
  DcTextPortTest() : image_(320, 120, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    dc_ = CreateImageDc(&image_);
    port_ = std::make_unique<DcTextPort>(dc_.get());
    context_ = PlainTextContext(port_.get(), 20, 10, 70);
  }
  ~DcTextPortTest() override { FreeTextDrawingCaches(); }

  QImage image_;
  std::unique_ptr<DeviceContext> dc_;
  std::unique_ptr<DcTextPort> port_;
  TextContext context_ = {};
};

TEST_F(DcTextPortTest, MeasuresTreesWithTheFacesMetrics) {
  Tree tree = ParseTree("<H<T5xHello><!70><!D6><!100><S+1<T1x2>><T6x\xE5\xBA\xA6\xE6\x95\xB0>>");
  ASSERT_TRUE(tree);
  const int32_t live = LiveDrawObjects();
  MeasureMarkup(tree.get(), &context_);
  EXPECT_EQ(LiveDrawObjects(), live);  // every font made while measuring is freed

  const QFont text = Face(kDefaultTextFace, 20);
  const QFont symbols = Face(kSymbolTextFace, 20);
  TextStyle nested = context_.style;
  nested.nesting = 1;
  const QFont small = Face(kDefaultTextFace, NestedTextSize(nested));
  const QFontMetrics tm(text);
  const int expected = Advance(text, "Hello") + SymbolAdvance(symbols, 0x70) + SymbolAdvance(symbols, 0xD6) +
                       tm.ascent() /* the circle sign is as wide as the ascent */ + Advance(small, "2") +
                       Advance(text, QString::fromUtf8("\xE5\xBA\xA6\xE6\x95\xB0"));
  EXPECT_EQ(tree->width, expected);
  EXPECT_EQ(tree->ascent, tm.ascent());
  EXPECT_EQ(tree->descent, tm.descent());
  EXPECT_EQ(tree->positions, 5 + 3 + 1 + 2);
  EXPECT_EQ(ChildAt(tree.get(), 1)->x, Advance(text, "Hello"));

  // Condensed and expanded widths follow the face's average character width.
  Tree condensed = ParseTree("<ST2<T4xabcd>>");
  MeasureMarkup(condensed.get(), &context_);
  EXPECT_LT(condensed->width, Advance(text, "abcd"));
  Tree expanded = ParseTree("<ST3<T4xabcd>>");
  MeasureMarkup(expanded.get(), &context_);
  EXPECT_GT(expanded->width, Advance(text, "abcd"));
}

TEST_F(DcTextPortTest, DrawsIntoTheImageInsideTheTreesBox) {
  Tree tree = ParseTree("<H<SR100G1L1<T5xHello>><!70><!100><!102><SO2<T1xx>>>");
  ASSERT_TRUE(tree);
  const int32_t live = LiveDrawObjects();
  DrawMarkup(tree.get(), &context_);
  EXPECT_EQ(LiveDrawObjects(), live);
  EXPECT_EQ(TextLevelDepth(), 0);
  const QRect box(context_.penX - 1, context_.penY - tree->ascent - 1,
                  tree->width + tree->overhang + 2, tree->ascent + tree->descent + 2);
  const auto [in, out] = InkInAndOut(image_, box);
  EXPECT_GT(in, 100);
  EXPECT_EQ(out, 0);
  // The first run is red.
  int red = 0;
  const int helloWidth = ChildAt(tree.get(), 1)->x;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = context_.penX; x < context_.penX + helloWidth; ++x) {
      const QRgb p = image_.pixel(x, y);
      red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    }
  }
  EXPECT_GT(red, 20);
  // Every sign left ink in its own column.
  for (int i = 1; i <= 4; ++i) {
    const MarkupNode* sign = ChildAt(tree.get(), i);
    const QRect column(context_.penX + sign->x, box.top(), sign->width, box.height());
    EXPECT_GT(InkInAndOut(image_, column).first, 0) << i;
  }
}

TEST_F(DcTextPortTest, HitTestingFollowsTheMeasuredCharacters) {
  Tree tree = ParseTree("<T5xHello>");
  MeasureMarkup(tree.get(), &context_);
  const QFont text = Face(kDefaultTextFace, 20);
  const int he = Advance(text, "He");
  const int l = Advance(text, "l");
  int32_t position = -1;
  PositionAtPoint(tree.get(), &context_, {context_.penX + he + l / 2 + 1, context_.penY - 5}, &position, nullptr);
  EXPECT_EQ(position, 3);
  PositionAtPoint(tree.get(), &context_, {context_.penX + he + l / 2 - 1, context_.penY - 5}, &position, nullptr);
  EXPECT_EQ(position, 2);
}

TEST_F(DcTextPortTest, CaretLinesInvertAndEraseThemselves) {
  const QImage before = image_.copy();
  port_->XorLine({20, 10}, {20, 40});
  EXPECT_EQ(image_.pixel(20, 20) & 0xFFFFFF, 0u);
  port_->XorLine({20, 10}, {20, 40});
  EXPECT_EQ(image_, before);
}


// The layout of a fraction, from its parts' widths and heights and the text
// size: the bar (B up to 24 points), the gap G and the side inset E of the
// display metrics, and the overhang m = w / 32 (at least 2).
struct Box {
  int width, ascent, descent;
};

Box FractionBox(int numeratorWidth, int denominatorWidth, const QFontMetrics& parts, int size) {
  const DisplayMetrics& d = g_displayMetrics;
  const int bar = size <= 24 ? d.MarkupGapSmall : size / 12;
  const int w = std::max(numeratorWidth, denominatorWidth);
  const int m = std::max(2, w / 32);
  const int h = parts.ascent() + parts.descent();
  return {w + 2 * (m + d.MarkupGapMedium), h + bar / 2 + d.MarkupGapLarge, h + (bar + 1) / 2 + d.MarkupGapLarge};
}

TEST(DcTextPortStructures, MeasuresAndDrawsFractionsRadicalsBracketsScriptsAndSymbols) {
  QImage image(480, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
  DcTextPort port(dc.get());
  const TextContext context = PlainTextContext(&port, 20, 10, 110);

  Tree tree = ParseTree("<H<T2xx=></<T1x1><T2x22>><R<T1x2>><!70><!B1><(</<T1xa><T1xb>>><+<T1xx><T1x2>>>");
  ASSERT_TRUE(tree);
  const int32_t live = LiveDrawObjects();
  MeasureMarkup(tree.get(), &context);
  EXPECT_EQ(LiveDrawObjects(), live);

  const QFont text = Face(kDefaultTextFace, 20);
  const QFont symbols = Face(kSymbolTextFace, 20);
  const QFontMetrics tm(text);
  const int a = tm.ascent(), d = tm.descent();
  struct Placed {
    Box box;
    int shift;  // upward shift of the child's baseline in the row
  };
  std::vector<Placed> expected;
  // "x=": text; a box after text is raised by half its align ascent, text
  // after a box lowered back by the same.
  expected.push_back({{Advance(text, "x="), a, d}, 0});
  expected.push_back({FractionBox(Advance(text, "1"), Advance(text, "22"), tm, 20), a / 2});
  {
    // The radical over "2": t = (a + d + 40) / 80, H = a + d + 2t, rise
    // r = (H + 25) / 70, a hook H / 2 wide with margins t, and 2t after.
    const int t = std::max(1, (a + d + 40) / 80);
    const int h = a + d + 2 * t;
    const int r = std::max(1, (h + 25) / 70);
    expected.push_back({{h / 2 + 2 * t + Advance(text, "2") + 2 * t, a + 2 * t + r, d}, 0});
  }
  expected.push_back({{SymbolAdvance(symbols, 0x70), a, d}, 0});
  expected.push_back({{SymbolAdvance(symbols, 0xB1), a, d}, 0});
  {
    // Parentheses around a fraction: one pair of symbol-font characters at
    // the fraction's height, whose extra height spreads over both sides.
    const Box f = FractionBox(Advance(text, "a"), Advance(text, "b"), tm, 20);
    const QFont big = Face(kSymbolTextFace, f.ascent + f.descent);
    const QFontMetrics bm(big);
    const int bracket = std::max(SymbolAdvance(big, '('), SymbolAdvance(big, ')'));
    const int e = std::max(0, bm.ascent() + bm.descent() - f.ascent - f.descent);
    expected.push_back({{2 * bracket + f.width, f.ascent + e / 2, f.descent + (e - e / 2)}, a / 2});
  }
  {
    // x squared: the script one size down the list (12 for 20 points),
    // raised so that its top reaches the base's and its bottom is high enough.
    TextStyle nested = context.style;
    nested.nesting = 1;
    const QFont small = Face(kDefaultTextFace, NestedTextSize(nested));
    const QFontMetrics sm(small);
    int r = a / 5;
    if (sm.ascent() + r < a) r = a - sm.ascent();
    if (r - sm.descent() < (a - d) / 2) r = sm.descent() + (a - d) / 5;
    expected.push_back({{Advance(text, "x") + Advance(small, "2"), std::max(sm.ascent() + r, a),
                         std::max(d, sm.descent() - r)},
                        0});
  }
  int x = 0, ascent = 0, descent = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const MarkupNode* child = ChildAt(tree.get(), static_cast<int32_t>(i));
    ASSERT_NE(child, nullptr);
    const Placed& p = expected[i];
    EXPECT_EQ(child->width, p.box.width) << i;
    EXPECT_EQ(child->ascent, p.box.ascent) << i;
    EXPECT_EQ(child->descent, p.box.descent) << i;
    EXPECT_EQ(child->x, x) << i;
    EXPECT_EQ(child->y, -p.shift) << i;
    x += p.box.width;
    ascent = std::max(ascent, p.box.ascent + p.shift);
    descent = std::max(descent, p.box.descent - p.shift);
  }
  EXPECT_EQ(tree->width, x);
  EXPECT_EQ(tree->ascent, ascent);
  EXPECT_EQ(tree->descent, descent);

  DrawMarkup(tree.get(), &context);
  EXPECT_EQ(LiveDrawObjects(), live);
  EXPECT_EQ(TextLevelDepth(), 0);
  // Every pixel drawn lies in the tree's box, and every child left ink in its own.
  const QRect box(context.penX, context.penY - tree->ascent, tree->width, tree->ascent + tree->descent);
  EXPECT_EQ(InkInAndOut(image, box).second, 0);
  for (int32_t i = 0; i < ChildCount(tree.get()); ++i) {
    const MarkupNode* child = ChildAt(tree.get(), i);
    const QRect own(context.penX + child->x, context.penY + child->y - child->ascent, child->width,
                    child->ascent + child->descent);
    EXPECT_GT(InkInAndOut(image, own).first, 0) << i;
  }
  // The fraction bar is a line of the text colour across the fraction, inset by E.
  const MarkupNode* fraction = ChildAt(tree.get(), 1);
  const int barY = context.penY + fraction->y;
  const int inset = g_displayMetrics.MarkupGapMedium;
  for (int px = context.penX + fraction->x + inset; px < context.penX + fraction->x + fraction->width - inset; ++px) {
    EXPECT_EQ(image.pixel(px, barY) & 0xFFFFFF, 0u) << px;
  }
  // The radical's overline runs along the top of its box, t below the top.
  const MarkupNode* radical = ChildAt(tree.get(), 2);
  const auto* g = AsGroup(const_cast<MarkupNode*>(radical));
  const int top = context.penY - radical->ascent + g->glyphDescent;
  int overline = 0;
  for (int px = context.penX + radical->x + g->glyphDescent + g->bracketWidth;
       px < context.penX + radical->x + radical->width - g->glyphDescent; ++px) {
    overline += (image.pixel(px, top) & 0xFFFFFF) != 0xFFFFFF;
  }
  EXPECT_GE(overline, radical->width - g->bracketWidth - 3 * g->glyphDescent - 1);
  FreeTextDrawingCaches();
}

}  // namespace
