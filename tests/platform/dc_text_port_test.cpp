// Formatted text measured and drawn through the device-context text port
// into an image: the sizes are those of the chosen faces' own metrics.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include "platform/dc_text_port.h"
#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"
#include "platform/symbol_encoding.h"
#include "tests/support/markup_test_util.h"
#include "text/markup_node.h"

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

class DcTextPortTest : public ::testing::Test {
 protected:
  DcTextPortTest() : image_(320, 120, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    dc_ = CreateImageDc(&image_);
    port_ = std::make_unique<DcTextPort>(dc_.get());
    context_.port = port_.get();
    FillTextStyle(&context_.style, kStylePlain);
    context_.style.font = 1;
    context_.style.size = 20;
    context_.style.nesting = 0;
    context_.style.red = context_.style.green = context_.style.blue = 0;
    context_.penX = 10;
    context_.penY = 70;
  }
  ~DcTextPortTest() override { FreeTextDrawingCaches(); }

  // Pixels of the image that are not white, inside and outside a box.
  std::pair<int, int> InkInAndOut(const QRect& box) {
    int in = 0, out = 0;
    for (int y = 0; y < image_.height(); ++y) {
      for (int x = 0; x < image_.width(); ++x) {
        if ((image_.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
        (box.contains(x, y) ? in : out)++;
      }
    }
    return {in, out};
  }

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
  const auto [in, out] = InkInAndOut(box);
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
    EXPECT_GT(InkInAndOut(column).first, 0) << i;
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

}  // namespace
