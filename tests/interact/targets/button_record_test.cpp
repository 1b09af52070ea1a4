// The action button's stored record and value block: what is written, read
// back, and refused or repaired when a record does not hold what it says.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/packed_reals.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "interact/buttons/buttons.h"
#include "interact/targets/action_buttons.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_constructions.h"

namespace {

/* A record of the fixed part's six words and a variable part. */
std::vector<uint8_t> Record(std::vector<uint16_t> fixed, std::vector<uint8_t> variable = {}) {
  // The header states the sizes of both parts, and the fixed size follows from the number of words
  // given. Five words make 10 bytes, six make 12 and seven make 14, which is how the cases below
  // build short and long records.
  std::vector<uint8_t> out(kRecordHeaderSize + 2 * fixed.size() + variable.size());
  uint8_t* at = out.data();
  // Takes the address of the cursor and moves it past the header, so the words that follow land
  // straight after it.
  WriteRecordHeader(&at, kRecordTagActionButton, static_cast<uint32_t>(2 * fixed.size()),
                    static_cast<uint32_t>(variable.size()));
  for (uint16_t w : fixed) {
    StoreLE16(at, w);
    at += 2;
  }
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!variable.empty()) std::memcpy(at, variable.data(), variable.size());
  return out;
}

/* Reads a record into a creation spec as the document reader does. */
ResultCode Read(std::vector<uint8_t> bytes, ButtonCreationSpec* spec, int32_t version = kLayoutNative) {
  *spec = {};
  // The spec has just been cleared, so nothing from an earlier read remains in it. The bytes are
  // this function's own copy and are gone on return, so a URL in the spec has to be separate
  // memory.
  TransferContext c;
  c.source = StoredEnd(bytes.data(), static_cast<int32_t>(bytes.size()), version);
  c.target = LiveEnd(spec, kAddressDetached);
  return StreamButton(&c);
}

/* The record a button writes. */
std::vector<uint8_t> Write(SketchObject* button, int32_t version = kLayoutNative) {
  // Writing takes two passes over the same streaming function. The first has no buffer and just
  // adds up the length; the second fills a buffer of exactly that size. Both must use the same
  // version, because the layout decides the length.
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(button);
  measure.target = StoredEnd(nullptr, 0, version);
  EXPECT_EQ(StreamButton(&measure), kResultOk);
  std::vector<uint8_t> out(static_cast<size_t>(measure.target.length));
  TransferContext c;
  c.source = LiveEnd(button);
  c.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()), version);
  EXPECT_EQ(StreamButton(&c), kResultOk);
  return out;
}

TEST(ButtonRecordTest, AButtonIsWrittenAndReadBackWithItsUrl) {
  SketchHarness s;
  SketchObject* b = CreateActionButton(kButtonLinkUrl, 0, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  ActionButton* d = ButtonData(b);
  // The text is 13 characters and its terminator makes 14, which fits the 16 bytes. It comes from
  // the engine's allocator, to match the rest of the button's data.
  d->url = static_cast<char*>(EngineAlloc(16, 0));
  std::strcpy(d->url, "sketchdoc://a");
  d->buttonId = 12;
  d->secondOption = 3;
  std::vector<uint8_t> bytes = Write(b);
  EXPECT_EQ(bytes.size() % 4, 0u) << "the URL padded to four bytes";
  ButtonCreationSpec spec;
  EXPECT_EQ(Read(bytes, &spec), kResultOk);
  EXPECT_EQ(spec.type, kButtonLinkUrl);
  EXPECT_EQ(spec.buttonId, 12);
  EXPECT_EQ(spec.secondOption, 3);
  EXPECT_EQ(spec.x, b->bounds.left);
  EXPECT_EQ(spec.y, b->bounds.top);
  ASSERT_NE(spec.url, nullptr);
  EXPECT_STREQ(spec.url, "sketchdoc://a");
  // Reading allocated this string and no button has taken it over, so the test releases it.
  EngineFree(spec.url);
}

TEST(ButtonRecordTest, RecordsThatDoNotHoldWhatTheySayAreRefusedOrReadWithANotice) {
  SketchHarness s;
  // The variable part of a URL button is a two-byte length, low byte first, then the text and
  // padding. {1, 0, 'a', 0} is one character and a pad byte; {200, 0, 'a', 0} claims 200
  // characters with two bytes left. For an unknown type the result is the type number itself, here
  // 9.
  struct Case {
    std::vector<uint8_t> bytes;
    ResultCode result;
  } cases[] = {
      {Record({0, 7, 0, 0, 10}), kResultDamaged},                    // a fixed part of 10 bytes
      {Record({6, 0, 0, 0, 10, 10}), kResultDamaged},                // a URL button without its string
      {Record({6, 0, 0, 0, 10, 10}, {200, 0, 'a', 0}), kResultDamaged},  // a URL that runs past the record
      {Record({6, 0, 0, 0, 10, 10}, {1, 0, 'a', 0}), kResultOk},
      {Record({0, 7, 0, 0, 10, 10, 99}), kResultRecordLong},        // a longer fixed part: its first 12 bytes
      {Record({9, 0, 0, 0, 10, 10}), 9},                            // an unknown type: read, and inert
      {{1, 2, 3}, kResultDamaged},
  };
  for (Case& c : cases) {
    ButtonCreationSpec spec;
    EXPECT_EQ(Read(c.bytes, &spec), c.result) << c.bytes.size();
    // Runs for each row whatever the result, so a URL read by one row is not leaked.
    EngineFree(spec.url);
  }
  ButtonCreationSpec oldest;
  // The second word is the page, and 0xFFFF there means no page. Layout 1 turns it into page 0
  // instead of passing it on.
  EXPECT_EQ(Read(Record({5, 0xFFFF, 0, 0, 10, 10}), &oldest, 1), kResultOk);
  EXPECT_EQ(oldest.link.pageIndex, 0) << "no page in the oldest layout is page 0";
}

TEST(ButtonRecordTest, AnInertButtonPressesAsNothing) {
  SketchHarness s;
  ButtonCreationSpec spec;
  // The result is 9 and not kResultOk, yet the spec is filled in and good enough to create an
  // object from.
  ASSERT_EQ(Read(Record({9, 0, 0, 0, 10, 10}), &spec), 9);
  int32_t status = 0;
  SketchObject* b = CreateObjectByCode(kCodeActionButton, &spec, 0, 0, true, false, &status);
  ASSERT_NE(b, nullptr);
  // ButtonType reports the unknown type as inert, while the button's data keeps the 9. Code that
  // decides behaviour should ask ButtonType; code that stores the button needs the raw number.
  EXPECT_EQ(ButtonType(b), kButtonInert);
  EXPECT_EQ(PressActionButton(b), kResultOk);
  EXPECT_EQ(ButtonData(b)->type, 9) << "kept as stored, written back the same";
}

TEST(ButtonRecordTest, OlderLayoutsHoldOneWordPerTargetAndReadItBackAsFullEntries) {
  SketchHarness s;
  SketchObject* p = s.Point(10, 10);
  SketchObject* q = s.Point(20, 20);
  SketchObject* b = CreateActionButton(kButtonAnimate, MakeList({p, q}), 0, 0, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(ListCount(b->values), 16u) << "an entry per target is made";
  auto* entries = reinterpret_cast<AnimationEntry*>(ListItems(b->values));
  // The older form keeps a speed as an index: 0, 1 and 2 stand for 1, 3 and 5. Here 4 lies midway
  // and takes index 1, while 4.5 below is nearer 5 and takes index 2.
  entries[0].speed = PackReal32(4);  // nearer 3 and 5 alike: the lower
  entries[0].flags = kAnimationOnceOnly | (1u << kAnimationDirectionShift);
  entries[1].speed = PackReal32(4.5);
  // The value block is streamed by the construction's own data operation, apart from the record
  // that StreamButton handles.
  const ConstructionOps* ops = GetConstructionOps(kCodeActionButton);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(b);
  measure.target = StoredEnd(nullptr, 0, 3);
  ASSERT_EQ(ops->data(&measure), kResultOk);
  EXPECT_EQ(measure.target.length, 4 + 8) << "the leading word and one word per target";
  std::vector<uint8_t> block(static_cast<size_t>(measure.target.length));
  TransferContext write;
  write.source = LiveEnd(b);
  write.target = StoredEnd(block.data(), static_cast<int32_t>(block.size()), 3);
  ASSERT_EQ(ops->data(&write), kResultOk);
  // The speed index sits in the lowest bits, joined to the flags in one word. The second target
  // has no flags set, so its word is the bare index 2.
  EXPECT_EQ(LoadLE32(block.data() + 4), (kAnimationOnceOnly | (1u << kAnimationDirectionShift)) | 1u);
  EXPECT_EQ(LoadLE32(block.data() + 8), 2u);
  // A button read with such a list widens it: speed 1, 3 or 5 by the index, step 0.01.
  HandleList words = 0;
  // The first word carries direction 1 and speed index 2, the second is all zero. Widened, they
  // must give speed 5 with direction 1, and speed 1.
  ListAppend(&words, (1u << kAnimationDirectionShift) | 2u);
  ListAppend(&words, 0u);
  ButtonCreationSpec spec{};
  spec.type = kButtonAnimate;
  int32_t status = 0;
  SketchObject* read = CreateObjectByCode(kCodeActionButton, &spec, MakeList({p, q}), words, true, false, &status);
  ASSERT_NE(read, nullptr);
  // Two words went in and 16 come out, eight for each of the two targets.
  ASSERT_EQ(ListCount(read->values), 16u);
  const auto* wide = reinterpret_cast<const AnimationEntry*>(ListItems(read->values));
  EXPECT_EQ(UnpackReal32(wide[0].speed), 5);
  EXPECT_EQ(EntryDirection(wide[0]), 1u);
  // 0.01 has no exact binary form, so it is compared with a tolerance, unlike the whole-number
  // speeds.
  EXPECT_NEAR(UnpackReal32(wide[0].step), 0.01, 1e-6);
  EXPECT_EQ(UnpackReal32(wide[1].speed), 1);
  // A target that is no point cannot be held in the older form.
  SketchObject* segment = s.Build(kCodeSegment, {p, q});
  SketchObject* overSegment = CreateActionButton(kButtonAnimate, MakeList({segment}), 0, 0, 0);
  TransferContext refused;
  refused.operation = kTransferMeasure;
  refused.source = LiveEnd(overSegment);
  refused.target = StoredEnd(nullptr, 0, 3);
  // The refusal, result 10, already comes from the measuring pass, before a buffer exists or
  // anything is written.
  EXPECT_EQ(ops->data(&refused), 10);
}

}  // namespace
