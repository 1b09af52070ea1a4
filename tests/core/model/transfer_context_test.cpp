/*
 * Builds a TransferContext on the stack for each case, points its source and target ends at live,
 * image or stored memory, runs a mover and then compares result codes, cursors, lengths and bytes.
 * The first half moves fixed-size fields, with a converter or as plain bytes; the second half
 * moves value blocks, whose data sits behind a four-byte leading word. A context can be reused: a
 * measuring call leaves the size in the target's length, and the copy that follows needs a target
 * of that size. When a value block goes to a live end, the mover leaves a new list in the target,
 * and the test has to free it before using that end again.
 */
#include "core/model/transfer_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/storage/record_header.h"
#include "tests/support/test_page.h"

namespace {

// A field of 16 bytes in memory, 12 stored: a double and an i32 (the stored
// form drops the padding). The converter reads and writes exactly the size
// of the form it is given, so the sanitizer sees any read past a record.
struct Field {
  double x;
  int32_t y;
  int32_t pad;
};
// The tests depend on the in-memory size (16) and the stored size (12) being different. If the two
// were equal, a mover that took the wrong form's size would still pass.
static_assert(sizeof(Field) == 16);
constexpr uint32_t kStoredField = 12;

int g_conversions = 0;

// Direction 0 packs the live struct into 12 bytes; any other direction unpacks them. The stored
// side is handled as bytes through memcpy and the little-endian helpers, so it needs no alignment.
// Unpacking leaves `pad` as it was, because the stored form has nothing for it.
ResultCode ConvertField(void* destination, const void* source, int32_t direction, const TransferEnd*) {
  ++g_conversions;
  if (direction == 0) {
    const auto* f = static_cast<const Field*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, &f->x, 8);
    StoreLE32(out + 8, static_cast<uint32_t>(f->y));
  } else {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* f = static_cast<Field*>(destination);
    std::memcpy(&f->x, in, 8);
    f->y = static_cast<int32_t>(LoadLE32(in + 8));
  }
  return kResultOk;
}

// The stored record for x, y, exactly `length` bytes on the heap.
std::vector<uint8_t> StoredField(double x, int32_t y, size_t length) {
  // The filler makes the thirteenth byte of an overlong record 0xEE instead of a plausible zero.
  // `length` may not exceed 16, the size of this buffer. The returned copy is cut to exactly
  // `length`, so a converter that read 12 bytes directly from an 8-byte record would run off the
  // heap block.
  std::vector<uint8_t> full(16, 0xEE);
  std::memcpy(full.data(), &x, 8);
  StoreLE32(full.data() + 8, static_cast<uint32_t>(y));
  return std::vector<uint8_t>(full.begin(), full.begin() + static_cast<ptrdiff_t>(length));
}

// Measuring the same live field gives 12 for a stored target and 16 for an image, so the answer
// depends on the target's form and not on the source. The cursor must stay at the buffer's start,
// because the copy that follows a measurement writes there.
TEST(TransferFieldTest, MeasureSetsTheTargetLengthByForm) {
  Field live{1.5, 7, 0};
  TransferContext c;
  c.operation = kTransferMeasure;
  c.source = LiveEnd(&live);
  uint8_t buffer[16];
  // The length of -1 is replaced by the measured 12.
  c.target = StoredEnd(buffer, -1);
  EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, ConvertField), 0);
  EXPECT_EQ(c.target.length, 12);
  c.target = ImageEnd(buffer);
  EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, ConvertField), 0);
  EXPECT_EQ(c.target.length, 16);
  EXPECT_EQ(c.target.cursor, buffer);
}

// Long and short records give notices, not failures: whatever was present still reaches the live
// field. With 13 bytes both members arrive and the extra byte is reported; with 8 bytes x becomes
// 2.5 while y stays 7; with 0 bytes nothing changes.
TEST(TransferFieldTest, StoredRecordLengthsGiveTheirNotices) {
  struct Case {
    size_t length;
    ResultCode result;
    double x;
    int32_t y;  // what the live field holds afterwards
  };
  const Case cases[] = {
      {12, kResultOk, 2.5, 9},
      {13, kResultRecordLong, 2.5, 9},
      {8, kResultRecordShort, 2.5, 7},   // y was not present: it keeps the creation value
      {0, kResultRecordShort, 1.5, 7},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> record = StoredField(2.5, 9, k.length);
    // A new live field for each row, so that 1.5 and 7 afterwards can only mean "not touched by
    // this record".
    Field live{1.5, 7, 0};
    TransferContext c;
    c.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
    c.target = LiveEnd(&live);
    EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, ConvertField), k.result) << k.length;
    EXPECT_EQ(live.x, k.x) << k.length;
    EXPECT_EQ(live.y, k.y) << k.length;
  }
}

// A 600-byte record for a 1000-byte field has to be completed with the live bytes before
// conversion, which takes a temporary buffer. If that buffer can't be had, the live field must be
// left whole; if it can, bytes 0 to 599 come from the record and bytes 600 to 999 keep 0x5A.
TEST(TransferFieldTest, ShortRecordOfALargeFieldOutOfMemory) {
  // Fields too large for the stack get their overlay buffer from the engine.
  std::vector<uint8_t> live(1000, 0x5A);
  // This converter reads 1000 bytes whatever the record holds, so it works only because the mover
  // hands it a full-size source instead of the 600-byte record.
  FieldConverter copy = [](void* d, const void* s, int32_t, const TransferEnd*) {
    std::memcpy(d, s, 1000);
    return ResultCode{kResultOk};
  };
  std::vector<uint8_t> record(600, 0x11);
  TransferContext c;
  c.source = StoredEnd(record.data(), 600);
  c.target = LiveEnd(live.data());
  {
    // The block limits the forced exhaustion to one call; the second call below has to be able to
    // allocate.
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(TransferField(&c, nullptr, 0, 1000, 1000, copy), kResultOutOfMemory);
  }
  EXPECT_EQ(live[0], 0x5A);
  EXPECT_EQ(TransferField(&c, nullptr, 0, 1000, 1000, copy), kResultRecordShort);
  EXPECT_EQ(live[599], 0x11);
  EXPECT_EQ(live[600], 0x5A);
}

// The counterpart of the live case: the image held y = 7 beforehand, yet the missing bytes come
// out as 0. An image doesn't keep its earlier contents where the record ends early.
TEST(TransferFieldTest, ShortRecordIntoAnImageLeavesZeros) {
  std::vector<uint8_t> record = StoredField(2.5, 9, 8);
  Field image{1.5, 7, 0};
  TransferContext c;
  c.source = StoredEnd(record.data(), 8);
  c.target = ImageEnd(&image);
  EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, ConvertField), kResultRecordShort);
  EXPECT_EQ(image.x, 2.5);
  EXPECT_EQ(image.y, 0);
}

TEST(TransferFieldTest, AnImageTargetGivenItsRoomTakesNoFieldPastIt) {
  Field object{1.5, 7, 0};
  // Four spare bytes behind the field act as a guard; the last check looks at the first of them.
  uint8_t image[sizeof(Field) + 4];
  std::memset(image, 0xEE, sizeof image);
  TransferContext c;
  c.advance = 1;
  c.source = LiveEnd(&object);
  // 15 bytes of room for a 16-byte field. The mover has to refuse before it writes anything, so
  // the loop below expects even the bytes that would have fitted to be untouched.
  c.target = ImageEnd(image, static_cast<int32_t>(sizeof(Field)) - 1);  // one byte short
  EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, nullptr), kResultDamaged);
  for (uint8_t b : image) EXPECT_EQ(b, 0xEE);
  // With exactly 16 bytes of room the field fits, and because `advance` is set the length drops
  // from 16 to 0. The next call then finds no room and is refused, although the buffer itself has
  // four more bytes.
  c.target = ImageEnd(image, static_cast<int32_t>(sizeof(Field)));
  EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, nullptr), kResultOk);
  EXPECT_EQ(c.target.length, 0);  // the room is used up
  EXPECT_EQ(TransferField(&c, nullptr, 0, sizeof(Field), kStoredField, nullptr), kResultDamaged);
  EXPECT_EQ(image[sizeof(Field)], 0xEE);
}

// The field offset applies to the live end only. The field sits behind a header in the object, but
// the stored buffer has just the field's 12 bytes, so adding the offset there as well would run
// past it.
TEST(TransferFieldTest, LiveToStoredToLiveRoundTrip) {
  struct Object {
    int32_t header;
    Field field;
  } object{0, {3.25, -4, 0}};
  uint8_t stored[kStoredField];
  TransferContext out;
  out.source = LiveEnd(&object);
  out.target = StoredEnd(stored, -1);
  ASSERT_EQ(TransferField(&out, nullptr, offsetof(Object, field), sizeof(Field), kStoredField, ConvertField), 0);
  Object back{};
  TransferContext in;
  // Passing the exact size makes the plain 0 result meaningful: one byte more or less would bring
  // a length notice.
  in.source = StoredEnd(stored, sizeof stored);
  in.target = LiveEnd(&back);
  ASSERT_EQ(TransferField(&in, nullptr, offsetof(Object, field), sizeof(Field), kStoredField, ConvertField), 0);
  EXPECT_EQ(back.field.x, 3.25);
  EXPECT_EQ(back.field.y, -4);
}

// Reading six bytes as two four-byte fields: the first call takes four, reports that more follows
// and leaves two; the second takes those two, reports a short record and leaves none. The cursor
// moves by what was really there, so it ends at record + 6 and not at record + 8.
TEST(TransferFieldTest, AdvanceMovesCursorsButNeverPastTheRecord) {
  // Two 4-byte fields stored as they are (no converter), read from a record
  // that holds only the first and half of the second.
  struct Pair {
    int32_t a, b;
  } live{-1, -2};
  std::vector<uint8_t> record = {1, 0, 0, 0, 2, 0};
  TransferContext c;
  c.advance = 1;
  c.source = StoredEnd(record.data(), 6);
  c.target = LiveEnd(&live);
  EXPECT_EQ(TransferField(&c, nullptr, offsetof(Pair, a), 4, 4, nullptr), kResultRecordLong);
  EXPECT_EQ(c.source.cursor, record.data() + 4);
  EXPECT_EQ(c.source.length, 2);
  EXPECT_EQ(TransferField(&c, nullptr, offsetof(Pair, b), 4, 4, nullptr), kResultRecordShort);
  EXPECT_EQ(c.source.cursor, record.data() + 6);
  EXPECT_EQ(c.source.length, 0);
  EXPECT_EQ(live.a, 1);
  // On a little-endian machine -2 is 0xFFFFFFFE; the bytes 2, 0 replace its low half and give
  // 0xFFFF0002. The mask picks out the half that came from the record.
  EXPECT_EQ(live.b & 0xFFFF, 2);  // the two bytes present; the others keep -2's
  // Reading once more from an exhausted record gives the same notice again instead of moving
  // beyond its end.
  EXPECT_EQ(TransferField(&c, nullptr, offsetof(Pair, b), 4, 4, nullptr), kResultRecordShort);

  // Writing: each non-live end moves by its own form's size.
  uint8_t image[32];
  TransferContext w;
  w.advance = 1;
  w.source = LiveEnd(&live);
  w.target = ImageEnd(image);
  Field f{};
  w.source = LiveEnd(&f);
  EXPECT_EQ(TransferField(&w, nullptr, 0, sizeof f, kStoredField, ConvertField), 0);
  // The image cursor moves by 16, the in-memory size. The stored target below starts again at the
  // buffer's beginning and moves by 12. The live source is found by offset instead.
  EXPECT_EQ(w.target.cursor, image + sizeof f);
  w.target = StoredEnd(image, -1);
  EXPECT_EQ(TransferField(&w, nullptr, 0, sizeof f, kStoredField, ConvertField), 0);
  EXPECT_EQ(w.target.cursor, image + kStoredField);
}

TEST(TransferFieldTest, SwapExchangesTheLiveFieldWithTheImage) {
  struct Object {
    int32_t header;
    double value;
  } object{5, 1.0};
  double image = 2.0;
  double scratch = 0;
  // The swap must work both with a scratch buffer from the caller and with none. The first pass
  // leaves the object at 2.0 and the image at 1.0, and the second puts both back.
  for (void* s : {static_cast<void*>(&scratch), static_cast<void*>(nullptr)}) {
    TransferContext c;
    c.operation = kTransferSwap;
    c.source = ImageEnd(&image, sizeof image);
    c.target = LiveEnd(&object);
    ASSERT_EQ(TransferField(&c, s, offsetof(Object, value), 8, 8, nullptr), 0);
  }
  EXPECT_EQ(object.value, 1.0);  // swapped twice
  TransferContext c;
  c.operation = kTransferSwap;
  c.source = ImageEnd(&image, sizeof image);
  c.target = LiveEnd(&object);
  // A single swap after the pair, since two swaps that did nothing at all would also have left 1.0
  // in the object.
  ASSERT_EQ(TransferField(&c, nullptr, offsetof(Object, value), 8, 8, nullptr), 0);
  EXPECT_EQ(object.value, 2.0);
  EXPECT_EQ(image, 1.0);
  // A swap needs a live target and an image source.
  c.target = ImageEnd(&scratch);
  // The source is still an image, so the target's form alone causes this refusal.
  EXPECT_EQ(TransferField(&c, nullptr, 0, 8, 8, nullptr), kResultDataMissing);
}

// With offset 4, modes 0 and 1 give base plus offset, modes 2, 5 and 7 give the base alone, and
// modes 3, 4 and 6 give the offset itself as an address. Modes outside 0 to 7 give null. The
// addresses are compared and never read through, so the made-up address 4 does no harm.
TEST(TransferFieldTest, AddressingModes) {
  uint8_t record[16];
  const struct {
    int32_t mode;
    uint8_t* expected;
  } cases[] = {
      {0, record + 4}, {1, record + 4}, {2, record}, {5, record}, {7, record},
      {3, reinterpret_cast<uint8_t*>(uintptr_t{4})}, {4, reinterpret_cast<uint8_t*>(uintptr_t{4})},
      {6, reinterpret_cast<uint8_t*>(uintptr_t{4})}, {8, nullptr}, {-1, nullptr},
  };
  for (const auto& k : cases) {
    TransferEnd end = LiveEnd(record, k.mode);
    EXPECT_EQ(TransferFieldAddress(&end, 4), k.expected) << k.mode;
  }
}

// The return value says whether the mover must stop, and `running` carries the code. A record
// below the minimum stops it: 15 against 16 is damage. One above the maximum only leaves a notice
// and lets it go on, as 17 against 16 does.
TEST(TransferFieldTest, CheckRecordLength) {
  struct Case {
    int32_t form, length, minimum, maximum;
    bool stop;
    ResultCode running;
  };
  const Case cases[] = {
      {kFormStored, 15, 16, 16, true, kResultDamaged},
      {kFormStored, 17, 16, 16, false, kResultRecordLong},
      {kFormStored, 16, 16, 16, false, kResultOk},
      {kFormStored, 1000, 16, 0, false, kResultOk},  // maximum 0: never notice 4
      {kFormImage, 3, 16, 16, false, kResultOk},     // only stored sources are checked
  };
  for (const Case& k : cases) {
    TransferContext c;
    c.source.form = k.form;
    c.source.length = k.length;
    ResultCode running = 0;
    EXPECT_EQ(CheckRecordLength(&c, &running, k.minimum, k.maximum), k.stop) << k.length;
    EXPECT_EQ(running, k.running) << k.length;
  }
}

// --- Value blocks --------------------------------------------------------------

class ValueBlockTest : public ::testing::Test {
 protected:
  // The axis is linked as the point's first parent because a real block takes its type from there:
  // 33 inside the program, 38 when stored. The construction code is set by hand so that the stored
  // code 52 is known as well.
  void SetUp() override {
    axis_ = page_.MakeBareObject(kKindAxis, 33);  // stored type 38
    point_ = page_.MakeBareObject(kKindPoint, 35);
    point_->constructionCode = kCodeUnitPointX;   // stored code 52
    page_.Link(point_, axis_);
  }
  void FillValues(SketchObject* o, uint32_t items) {
    // The value depends on the index, so items out of place show up in a comparison: item 1 is
    // 0x01010102 and item 2 is 0x02020204. The list goes into the object's own `values`.
    ASSERT_TRUE(ListAlloc(items, items, &o->values));
    for (uint32_t i = 0; i < items; ++i) ListItems(o->values)[i] = 0x01010101u * (i & 0xFF) + i;
  }
  // Runs the mover once for its size, then switches the context back to copying. The returned
  // buffer is exactly that size, but the caller still has to put its address into the target's
  // cursor before the second run.
  std::vector<uint8_t> Measure(TransferContext* c, ResultCode (*mover)(TransferContext*)) {
    c->operation = kTransferMeasure;
    EXPECT_EQ(mover(c), 0);
    c->operation = kTransferCopy;
    return std::vector<uint8_t>(static_cast<size_t>(c->target.length));
  }

  TestPage page_;
  SketchObject* axis_ = nullptr;
  SketchObject* point_ = nullptr;
};

// A real block (the leading word carries the first parent's type) of plain bytes.
ResultCode RealBytes(TransferContext* c) {
  // The length excludes the leading word and is negative when the record is too short to hold one,
  // so it has to be tested before it is used as a byte count.
  int32_t n = ValueBlockLength(c);
  return n < 0 ? kResultDamaged : TransferValueBlock(c, n, n, true, CopyValueBytes);
}

// In this layout the leading word is packed as one byte for the code, one for the length and two
// for the type. The 75 items take 300 bytes, 304 with the leading word.
TEST_F(ValueBlockTest, HandheldLeadingWordIsPackedAndReadBack) {
  FillValues(point_, 75);  // 300 bytes
  TransferContext out;
  out.source = LiveEnd(point_);
  out.target = StoredEnd(nullptr, -1, kLayoutHandheld, kLayoutHandheld);
  std::vector<uint8_t> stored = Measure(&out, RealBytes);
  ASSERT_EQ(stored.size(), 304u);
  out.target.cursor = stored.data();
  ASSERT_EQ(RealBytes(&out), 0);
  EXPECT_EQ(stored[0], 52);
  // The length byte stops at 255 while the data is 300 bytes long. Reading it back still gives all
  // 75 items, so the count comes from the record's length and not from this byte.
  EXPECT_EQ(stored[1], 0xFF);  // the smaller of 300 and 255
  EXPECT_EQ(stored[2], 38);
  EXPECT_EQ(stored[3], 0);
  EXPECT_EQ(out.target.cursor, stored.data());  // the cursor does not move

  TransferContext in;
  in.source = StoredEnd(stored.data(), static_cast<int32_t>(stored.size()), kLayoutHandheld, kLayoutHandheld);
  in.target = LiveEnd(nullptr);
  ASSERT_EQ(RealBytes(&in), 0);
  // Both numbers are translated on the way in: stored code 52 becomes the internal construction
  // code in the low half, and stored type 38 becomes 33 in the high half.
  EXPECT_EQ(in.target.leadingWord & 0xFFFF, static_cast<uint32_t>(kCodeUnitPointX));
  EXPECT_EQ(in.target.leadingWord >> 16, 33u);
  ASSERT_EQ(ListCount(in.target.valueList), 75u);
  EXPECT_EQ(std::memcmp(ListItems(in.target.valueList), ListItems(point_->values), 300), 0);
  ListFree(&in.target.valueList);
}

// Sends one block from live to stored, to image and back to live. The stored word is 52 in the low
// half and 38 in the high half, 0x00260034; the image has the internal code and type 33 in the
// same places. The eight data bytes are the same in each form.
TEST_F(ValueBlockTest, NativeWordHoldsStoredNumbersAndImagesInternalOnes) {
  FillValues(point_, 2);
  // Live to native stored: stored code and stored type.
  TransferContext out;
  out.source = LiveEnd(point_);
  // Four bytes of leading word and two four-byte items.
  std::vector<uint8_t> stored(12);
  out.target = StoredEnd(stored.data(), -1);
  ASSERT_EQ(TransferRealValueBlock(&out), 0);
  EXPECT_EQ(LoadLE32(stored.data()), 52u | 38u << 16);
  // A raw block carries no type.
  ASSERT_EQ(TransferRawValueBlock(&out), 0);
  // The high half is 0 here, which is why the real block is written again below before the image
  // is made from it.
  EXPECT_EQ(LoadLE32(stored.data()), 52u);
  // Stored to image: back to internal numbers, data copied.
  ASSERT_EQ(TransferRealValueBlock(&out), 0);
  TransferContext toImage;
  toImage.source = StoredEnd(stored.data(), 12);
  std::vector<uint8_t> image(12);
  toImage.target = ImageEnd(image.data());
  ASSERT_EQ(TransferRealValueBlock(&toImage), 0);
  EXPECT_EQ(LoadLE32(image.data()), static_cast<uint32_t>(kCodeUnitPointX) | 33u << 16);
  EXPECT_EQ(std::memcmp(image.data() + 4, ListItems(point_->values), 8), 0);
  // Image to live.
  TransferContext toLive;
  toLive.source = ImageEnd(image.data(), 12);
  toLive.target = LiveEnd(nullptr);
  ASSERT_EQ(TransferRealValueBlock(&toLive), 0);
  EXPECT_TRUE(ListsEqual(toLive.target.valueList, point_->values, false, nullptr));
  ListFree(&toLive.target.valueList);
}

// The two sizes, 12 in memory and 20 stored, differ so that it shows which one was used. A live
// target counts the data alone (12), an image adds the leading word to it (12 + 4 = 16), and a
// stored target adds it to the stored size (20 + 4 = 24).
TEST_F(ValueBlockTest, MeasureByTargetForm) {
  FillValues(point_, 3);
  TransferContext c;
  c.operation = kTransferMeasure;
  c.source = LiveEnd(point_);
  c.target = LiveEnd(nullptr);
  ASSERT_EQ(TransferValueBlock(&c, 12, 20, false, CopyValueBytes), 0);
  EXPECT_EQ(c.target.length, 12);
  c.target = ImageEnd(nullptr);
  ASSERT_EQ(TransferValueBlock(&c, 12, 20, false, CopyValueBytes), 0);
  EXPECT_EQ(c.target.length, 16);
  c.target = StoredEnd(nullptr, -1);
  ASSERT_EQ(TransferValueBlock(&c, 12, 20, false, CopyValueBytes), 0);
  EXPECT_EQ(c.target.length, 24);
}

// Lengths 0 to 3 can't hold the leading word. Both movers must notice this before subtracting four
// from the length, and must leave no list behind in the target.
TEST_F(ValueBlockTest, BlocksShorterThanTheLeadingWordAreDamaged) {
  for (int32_t length = 0; length < 4; ++length) {
    std::vector<uint8_t> record(static_cast<size_t>(length), 0);
    TransferContext c;
    c.source = StoredEnd(record.data(), length);
    c.target = LiveEnd(nullptr);
    EXPECT_EQ(ValueBlockLength(&c), -1);
    EXPECT_EQ(TransferRawValueBlock(&c), kResultDamaged) << length;
    EXPECT_EQ(TransferRealValueBlock(&c), kResultDamaged) << length;
    EXPECT_EQ(c.target.valueList, 0u);
  }
}

TEST_F(ValueBlockTest, BlocksLongerThanAListCanHoldAreRefusedBeforeAllocating) {
  // 65536 items are one more than a list can hold. A count kept in 16 bits would wrap to 0 and
  // make the block look empty.
  std::vector<uint8_t> record(4 + 65536 * 4, 0);
  TransferContext c;
  c.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
  c.target = LiveEnd(nullptr);
  EXPECT_EQ(ValueBlockLength(&c), 65536 * 4);  // no 16-bit wrap
  int64_t before = EngineLiveBlocks();
  EXPECT_EQ(TransferRawValueBlock(&c), kResultDamaged);
  EXPECT_EQ(EngineLiveBlocks(), before);
  // The largest list fits.
  c.source.length = 4 + kMaxValueBlockBytes;
  // The buffer is unchanged and only the claimed length shrinks, so this shows that the refusal
  // above came from the length alone.
  EXPECT_EQ(TransferRawValueBlock(&c), 0);
  EXPECT_EQ(ListCount(c.target.valueList), 65535u);
  ListFree(&c.target.valueList);
}

// The record has 12 data bytes. A mover that wants 8 takes two items and reports a long record;
// one that wants 16 makes four items, fills the last with zero and reports a short one. The list
// from the first call is freed before the second puts a new one in the same place.
TEST_F(ValueBlockTest, FixedLengthMoversCutLongDataAndZeroShortData) {
  std::vector<uint8_t> record(4 + 12);
  for (size_t i = 4; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
  TransferContext c;
  c.source = StoredEnd(record.data(), 16);
  c.target = LiveEnd(nullptr);
  EXPECT_EQ(TransferValueBlock(&c, 8, 8, true, CopyEightByteValueItems), kResultRecordLong);
  EXPECT_EQ(ListCount(c.target.valueList), 2u);
  EXPECT_EQ(std::memcmp(ListItems(c.target.valueList), record.data() + 4, 8), 0);
  ListFree(&c.target.valueList);
  EXPECT_EQ(TransferValueBlock(&c, 16, 16, false, CopyValueBytes), kResultRecordShort);
  ASSERT_EQ(ListCount(c.target.valueList), 4u);
  EXPECT_EQ(ListItems(c.target.valueList)[3], 0u);
  ListFree(&c.target.valueList);
}

TEST_F(ValueBlockTest, FailuresAndTheirCodes) {
  // A live source without its list.
  TransferContext c;
  // SetUp gives the point no values, so there is nothing to copy until FillValues is called below.
  // After that call the swap is the remaining reason for the same code.
  c.source = LiveEnd(point_);
  std::vector<uint8_t> stored(16);
  c.target = StoredEnd(stored.data(), -1);
  EXPECT_EQ(TransferRawValueBlock(&c), kResultDataMissing);
  // Swapping a value block is not a thing.
  FillValues(point_, 2);
  c.operation = kTransferSwap;
  EXPECT_EQ(TransferRawValueBlock(&c), kResultDataMissing);
  // Out of memory while the pool grows for the new list.
  std::vector<uint8_t> record(4 + 40000);
  TransferContext in;
  in.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
  in.target = LiveEnd(nullptr);
  int64_t before = EngineLiveBlocks();
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(TransferRawValueBlock(&in), kResultOutOfMemory);
  }
  EXPECT_EQ(in.target.valueList, 0u);
  EXPECT_EQ(EngineLiveBlocks(), before);
}

}  // namespace
