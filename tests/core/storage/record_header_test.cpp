/*
 * Checks how result codes are merged and how tagged records are read, written and stepped through.
 * A record starts with three little-endian words, its tag, total length and fixed length, followed
 * by a fixed and a variable part. Record builds such headers with lengths that need not match the
 * real bytes, so the reader can be shown impossible ones. The writer is then checked against both
 * readers, and the last test walks a run of counted strings.
 */
#include "core/storage/record_header.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/result_code.h"

namespace {

TEST(ResultCodeTest, MergeKeepsTheLargerAndReportsFatal) {
  struct Case {
    ResultCode running, code, after;
    bool fatal;
  };
  // The larger code wins, and the returned flag judges the merged value, not the new one: 4 added
  // to a running 35 still reports fatal. Codes above 16 are fatal, so 16 is not and 17 is.
  const Case cases[] = {
      {0, 0, 0, false}, {4, 35, 35, true}, {35, 4, 35, true},
      {16, 0, 16, false}, {3, 17, 17, true}, {0, 16, 16, false},
  };
  for (const Case& c : cases) {
    ResultCode running = c.running;
    EXPECT_EQ(MergeError(&running, c.code), c.fatal) << c.running << " + " << c.code;
    EXPECT_EQ(running, c.after);
  }
  EXPECT_FALSE(IsFatalError(16));
  EXPECT_TRUE(IsFatalError(17));
  EXPECT_FALSE(IsFatalError(kResultOk));
}

// The byte count must be at least 12, since the three words are stored whatever it is.
std::vector<uint8_t> Record(uint32_t tag, uint32_t total, uint32_t fixed, size_t bytes) {
  std::vector<uint8_t> r(bytes, 0xAB);
  StoreLE32(r.data(), tag);
  StoreLE32(r.data() + 4, total);
  StoreLE32(r.data() + 8, fixed);
  return r;
}

TEST(RecordHeaderTest, ReadsTheActionButtonRecord) {
  std::vector<uint8_t> r = Record(2310, 20, 8, 20);
  // 2310 is 0x0906, stored with its low byte first.
  EXPECT_EQ(r[0], 0x06);
  EXPECT_EQ(r[1], 0x09);
  const uint8_t *fixed = nullptr, *variable = nullptr;
  uint32_t fixedLength = 99, variableLength = 99;
  ASSERT_EQ(ReadRecordHeader(r, kRecordTagActionButton, &fixed, &fixedLength, &variable, &variableLength), 0);
  EXPECT_EQ(fixed, r.data() + 12);
  EXPECT_EQ(fixedLength, 8u);
  // The fixed part ends at 12 + 8 = 20, the whole record, so this pointer is the end of the data
  // and must not be read through.
  EXPECT_EQ(variable, r.data() + 20);
  EXPECT_EQ(variableLength, 0u);
  // Null outputs are skipped.
  EXPECT_EQ(ReadRecordHeader(r, 2310, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(RecordHeaderTest, RefusesEveryImpossibleLength) {
  struct Case {
    uint32_t tag, total, fixed;
    size_t bytes;
    uint32_t expected;
    ResultCode result;
  };
  // In 32 bits 0xFFFFFFF8 + 12 would wrap to 4 and pass as smaller than the total. The last row
  // leaves 30 - 12 - 8 = 10 bytes of variable part, and the bytes after the record do no harm.
  const Case cases[] = {
      {2310, 19, 8, 20, 2310, kResultDamaged},          // total below fixed + 12
      {2310, 20, 8, 20, 2311, kResultDamaged},          // another tag
      {2310, 24, 8, 20, 2310, kResultDamaged},          // claims more than remains
      {2310, 0xFFFFFFFF, 0xFFFFFFF8, 40, 2310, kResultDamaged},  // no 32-bit wrap of fixed + 12
      {2310, 12, 0, 12, 2310, kResultOk},               // empty parts
      {2310, 30, 8, 40, 2310, kResultOk},               // a variable part of 10
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> r = Record(c.tag, c.total, c.fixed, c.bytes);
    uint32_t variableLength = 0;
    EXPECT_EQ(ReadRecordHeader(r, c.expected, nullptr, nullptr, nullptr, &variableLength), c.result)
        << c.total << "/" << c.fixed;
  }
  // One byte short of the three header words, so none of the lengths can be relied on.
  std::vector<uint8_t> shortRecord = Record(2310, 12, 0, 12);
  EXPECT_EQ(ReadRecordHeader(std::span(shortRecord).first(11), 2310, nullptr, nullptr, nullptr, nullptr),
            kResultDamaged);
}

TEST(RecordHeaderTest, WriterAndTagCheckAgree) {
  std::vector<uint8_t> r(32);
  uint8_t* cursor = r.data();
  // Takes the lengths of the two parts and works out the total itself, 12 + 8 + 12 = 32. The
  // cursor moves past the header only, to where the fixed part goes.
  WriteRecordHeader(&cursor, 2310, 8, 12);
  EXPECT_EQ(cursor, r.data() + 12);
  uint32_t length = 0;
  EXPECT_EQ(CheckRecordTag(r, 2310, &length), 0);
  EXPECT_EQ(length, 32u);
  EXPECT_EQ(CheckRecordTag(r, 2311, &length), kResultDamaged);
  // A refused record also resets the length, so the 32 from the call before does not linger.
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(CheckRecordTag(std::span(r).first(31), 2310, &length), kResultDamaged);
  uint32_t fixed = 0, variable = 0;
  EXPECT_EQ(ReadRecordHeader(r, 2310, nullptr, &fixed, nullptr, &variable), 0);
  EXPECT_EQ(fixed, 8u);
  EXPECT_EQ(variable, 12u);
}

// This suite name is also used in counted_strings_test.cpp. In one program gtest accepts that only
// while both use the same fixture class, as plain TEST does, and the test names differ.
TEST(CountedStringTest, StepsToTheNextItem) {
  // "ab": length 2, a, b, NUL, one pad byte; then "xyz".
  const uint8_t run[] = {2, 0, 'a', 'b', 0, 0, 3, 0, 'x', 'y', 'z', 0};
  const uint8_t* end = run + sizeof run;
  // The step is 2 + 2 + 1 = 5 bytes, rounded up to 6. Null means there is no further item, whether
  // the run has ended or the current item is cut off.
  EXPECT_EQ(NextCountedString(run, end), run + 6);
  EXPECT_EQ(NextCountedString(run + 6, end), nullptr);   // the next would start at end
  EXPECT_EQ(NextCountedString(run, run + 4), nullptr);    // end inside the text
  EXPECT_EQ(NextCountedString(run, run + 6), nullptr);    // exactly at end
  EXPECT_EQ(NextCountedString(run, run + 2), nullptr);    // no text at all
  // An item of three letters and its NUL is already even.
  const uint8_t odd[] = {3, 0, 'x', 'y', 'z', 0, 1, 0, 'q', 0};
  EXPECT_EQ(NextCountedString(odd, odd + sizeof odd), odd + 6);
}

}  // namespace
