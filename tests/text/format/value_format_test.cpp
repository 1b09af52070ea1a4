// Numbers as text: fractions of pi, the value formatter's precisions and
// forms, the exponent and infinity choice of a value slot.
#include "text/format/value_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <string>

#include "core/base/engine_memory.h"
#include "tests/support/markup_test_util.h"
#include "text/drawing/caption_text.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string PiFraction(double value, bool piText = false, size_t size = 64) {
  char buffer[64];
  const size_t n = FormatNumberPiFraction(buffer, size, value, piText);
  EXPECT_EQ(n, std::string(buffer).size());
  return buffer;
}

TEST(ValueFormatTest, NumbersAndFractionsOfPi) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {
      {kPi / 12, "Pi/12"}, {0.5, "0.5"},     {2.0, "2.0"},          {0.005, "0.005"},      {1000, "1000.0"},
      {2 * kPi / 3, "2Pi/3"}, {-kPi / 2, "-Pi/2"}, {kPi, "Pi"},      {3 * kPi, "3Pi"},      {0, "0.0"},
      {1.23456, "1.235"}, {-0.25, "-0.25"}, {kPi / 12 + 0.01, "0.272"}, {0.0004, "0.0004"},
  };
  for (const Row& row : rows) EXPECT_EQ(PiFraction(row.value), row.text) << row.value;
  EXPECT_EQ(PiFraction(2 * kPi / 3, true), "2p/3");  // the symbol font's pi
  EXPECT_EQ(PiFraction(123456.0, false, 9), "1.23e+05");  // too long for the buffer: "g"
  // Far beyond any fraction of pi (a float cell of a damaged table) or no number: printed, never counted.
  for (double v : {1e16, -1e16, 6.49198e38, -1e300, kInf, -kInf, std::nan("")}) EXPECT_EQ(PiFraction(v).find("Pi"), std::string::npos) << v;
}

// A value slot under a row, and the texts it shows.
class ValueSlotTest : public ::testing::Test {
 protected:
  ValueSlotTest() : row_(NewMarkupNode(kRowNode, nullptr, 0)) {
    EXPECT_TRUE(AddValueTextSlot(&cache_, 0, row_.get()));
  }
  std::string Number() const { return std::string(NodeTextView(CacheNode(&cache_, 0))); }
  std::string Exponent() const { return std::string(NodeTextView(CacheNode(&cache_, 2))); }
  int32_t Shown() const {
    MarkupNode* choice = CacheNode(&cache_, 1);
    return choice ? ShownAlternativeIndex(choice) : -1;
  }
  std::string Format(double value, int32_t precision, int32_t form = kValuePlain) {
    FormatValueText(&cache_, 0, value, precision, form);
    return Number();
  }

  intptr_t items_[kValueSlotItems] = {};
  TextCache cache_ = {kValueSlotItems, items_};
  Tree row_;
};

TEST_F(ValueSlotTest, PrecisionsFormsAndNegativeZero) {
  struct Row {
    double value;
    int32_t precision, form;
    const char* text;
  };
  const Row rows[] = {
      {-0.004, 2, kValuePlain, "0.00"},       {1e-7, 2, kValuePlain, "0.00"},
      {-0.004, 2, kValueSignOnly, "0.00"},    {-0.004, 2, kValueSigned, ""},   // the fix applies in every form
      {-1e-10, 8, kValuePlain, "0.00000000"}, {-0.006, 2, kValuePlain, "-0.01"},
      {-1, 2, kValueSignOnly, "-"},           {1, 2, kValueSignedSignOnly, "+"}, {1, 2, kValueSignOnly, ""},
      {0, 2, kValueSigned, ""},               {2.5, 1, kValueSigned, "+2.5"},  {-2.5, 1, kValueSigned, "-2.5"},
      {2.5, 0, kValuePlain, "2"},             {1.0 / 3, -1, kValuePlain, "0.333333"}, {12.5, 9, kValuePlain, "12.500000000"},
      {-0.0, 3, kValuePlain, "0.000"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Format(row.value, row.precision, row.form), row.text)
        << row.value << " precision " << row.precision << " form " << row.form;
    EXPECT_EQ(Shown(), -1) << "no exponent choice for small numbers";
  }
}

TEST_F(ValueSlotTest, LargeNumbersAndInfinitiesUseTheChoice) {
  EXPECT_EQ(Format(2500000, 2), "2.50");
  EXPECT_EQ(Exponent(), "6");
  EXPECT_EQ(Shown(), kValueChoicePowerOfTen);
  EXPECT_EQ(Format(-3.2e12, 0), "-3");
  EXPECT_EQ(Exponent(), "12");
  EXPECT_EQ(Format(kInf, 2), "");
  EXPECT_EQ(Shown(), kValueChoiceInfinity);
  EXPECT_EQ(Format(-kInf, 2), "-");
  EXPECT_EQ(Format(kInf, 2, kValueSigned), "+");
  // Back to a small number: the same choice shows the plain number.
  MarkupNode* choice = CacheNode(&cache_, 1);
  EXPECT_EQ(Format(5, 1), "5.0");
  EXPECT_EQ(CacheNode(&cache_, 1), choice);
  EXPECT_EQ(Shown(), kValueChoiceNumber);
  EXPECT_EQ(PlainTextOf(row_.get()), "5.0");
  SetValueSlotText(&cache_, 0, "undefined");
  EXPECT_EQ(Number(), "undefined");
  EXPECT_EQ(Shown(), kValueChoiceNumber);
  EXPECT_EQ(Format(std::nan(""), 2), "undefined");
}

TEST_F(ValueSlotTest, AChoiceThatCannotBeMadeWritesNothing) {
  EXPECT_EQ(Format(1.5, 1), "1.5");
  const int64_t blocks = EngineLiveBlocks();
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EXPECT_EQ(Format(9e9, 2), "1.5");
  }
  EXPECT_EQ(CacheNode(&cache_, 1), nullptr);
  EXPECT_EQ(EngineLiveBlocks(), blocks);
  EXPECT_EQ(CacheNode(&cache_, 0)->parent, row_.get());
}

/* Leaves digits in the stack below the caller, where the formatter's own buffers then lie. */
[[gnu::noinline]] void FillStackWithDigits() {
  volatile char junk[8192];
  for (size_t i = 0; i < sizeof junk; ++i) junk[i] = '7';
}

TEST(ValueFormatTest, NumberTreesAndPlainValues) {
  Tree small(NumberToTextTree(5, 2));
  ASSERT_TRUE(small);
  EXPECT_EQ(PlainTextOf(small.get()), "5.00");
  Tree large(NumberToTextTree(2.5e7, 1));
  ASSERT_TRUE(large);
  EXPECT_EQ(MarkupText(large.get(), kWriteShownChoice), "<H<H<T3x2.5><+<H<!D7><T2x10>><T1x7>>>>");
  char text[32];
  EXPECT_EQ(FormatValuePlain(text, sizeof text, 2.5e7, 1, kValuePlain), 5u);
  EXPECT_STREQ(text, "2.5e7");
  FormatValuePlain(text, sizeof text, -kInf, 1, kValuePlain);
  EXPECT_STREQ(text, "-\xE2\x88\x9E");
  FormatValuePlain(text, sizeof text, 3, 1, kValueSigned);
  EXPECT_STREQ(text, "+3.0");
  // "%g" decides between fixed and scientific by the exponent alone, whatever lies after the digits.
  const struct {
    double value;
    const char* text;
  } general[] = {{2, "2"}, {123456, "123456"}, {0.0001, "0.0001"}, {0.00001, "1e-05"}, {-0.000012, "-1.2e-05"}};
  for (const auto& row : general) {
    FillStackWithDigits();  // digits left after the number's own must not count
    FormatValuePlain(text, sizeof text, row.value, -1, kValuePlain);
    EXPECT_STREQ(text, row.text) << row.value;
  }
}

}  // namespace

namespace {

/* A drag rewrites a value's slot every frame: a number that fits the run is written into it, no block made. */
TEST_F(ValueSlotTest, AShortNumberIsWrittenIntoTheRunWithoutABlock) {
  EXPECT_EQ(Format(1.5, 1), "1.5");
  const int64_t blocks = EngineLiveBlocks();
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EXPECT_EQ(Format(-12345.678, 3), "-12345.678");
    EXPECT_EQ(Format(2.25, 2), "2.25");
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks);
  // A number longer than the run holds gets a block, and a short one frees it again.
  EXPECT_GT(Format(-123456.123456789, 9).size(), 15u);
  EXPECT_EQ(Shown(), -1);  // no exponent choice was made
  EXPECT_EQ(EngineLiveBlocks(), blocks + 1);
  EXPECT_EQ(Format(7, 0), "7");
  EXPECT_EQ(EngineLiveBlocks(), blocks);
}

}  // namespace
