/*
 * Checks that dialog text fields respect the caller's buffer: storing cuts the text to fit, and
 * reading stops at the buffer's size. The record only points at the buffer, so the tests can
 * inspect the bytes directly.
 */
#include "core/services/field_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds an enabled, visible text field; size is the whole buffer in bytes, terminator included.
FieldRecord TextField(char* buffer, int32_t size) {
  FieldRecord field{};
  field.type = kFieldText;
  field.flags = kFieldEnabled | kFieldVisible;
  field.value.text = buffer;
  field.max = size;
  return field;
}

TEST(FieldRecordTest, TextReadBackKeepsToTheBufferOnCharacterBoundaries) {
  struct Case {
    std::string typed;
    int32_t size;
    std::string stored;
  };
  const Case cases[] = {
      {"Distance", 9, "Distance"},   // exactly fits with its terminator
      {"Distance", 8, "Distanc"},
      {"距离测量", 7, "距离"},        // 3-byte characters: 6 bytes fit, never half of one
      {"距离测量", 6, "距"},
      {"a距", 3, "a"},
      {"anything", 1, ""},
      {"", 16, ""},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // The filler makes a stray write visible: the byte just after the declared size must still be
    // 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    FieldRecord field = TextField(buffer, c.size);
    EXPECT_EQ(StoreFieldText(&field, c.typed), c.stored.size()) << c.typed << " / " << c.size;
    EXPECT_EQ(std::string(buffer), c.stored);
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    EXPECT_EQ(FieldText(&field), c.stored);
  }
}

// A different type, a null buffer or a zero size each make storing return 0 and reading return an
// empty text.
TEST(FieldRecordTest, RecordsWithoutATextBufferAreLeftAlone) {
  char buffer[8] = "keep";
  FieldRecord integer = TextField(buffer, 8);
  integer.type = kFieldInteger;
  FieldRecord noBuffer = TextField(nullptr, 8);
  FieldRecord noSize = TextField(buffer, 0);
  for (FieldRecord* field : {&integer, &noBuffer, &noSize}) {
    EXPECT_EQ(StoreFieldText(field, "typed"), 0u);
    EXPECT_EQ(FieldText(field), "");
  }
  EXPECT_EQ(StoreFieldText(nullptr, "typed"), 0u);
  EXPECT_STREQ(buffer, "keep");
}

TEST(FieldRecordTest, AnUnterminatedBufferIsReadWithinItsSize) {
  char buffer[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  // With a size of 4, reading must stop after "abcd" although the array goes on.
  FieldRecord field = TextField(buffer, 4);
  EXPECT_EQ(FieldText(&field), "abcd");
}

}  // namespace
