// Automatic labels on a page: sequences and their rounds, derived labels,
// lazy labelling, renaming, showing and placing labels with their offset
// held near the anchor, stored label and sequence records.
#include "text/labels/auto_labels.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/construction_codes.h"
#include "core/model/label_text.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/transfer_context.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"
#include "tests/support/page_fixture.h"
#include "text/labels/label_placement.h"
#include "text/labels/label_records.h"

namespace {

class AutoLabelTest : public PageFixture {
 protected:
  AutoLabelTest() {
    // Every label measures 20 x 12, so that offsets can be worked out by hand.
    ui_.Services().MeasureStyledText = [](const char*, int32_t, const TextStyle*, int16_t* w, int16_t* h) {
      *w = 20;
      *h = 12;
    };
    // Points' labels follow their geometry (the test constructions leave the entry empty).
    MutableObjectKind(kKindPoint)->labelFollowsGeometry = [](SketchObject*) { return 1; };
  }

  static std::string Label(SketchObject* o, int32_t origin = kLabelDerived) {
    return std::string(GetLabelText(o, origin));
  }
  SketchObject* Bare(int32_t kind, int32_t type) {
    SketchObject* o = page_.MakeBareObject(kind, type);
    o->label.origin = -1;
    return o;
  }
};

TEST_F(AutoLabelTest, SequencesGoRoundWithBracketedRounds) {
  std::vector<SketchObject*> points;
  for (int i = 0; i < 53; ++i) points.push_back(FreePoint(i, 0));
  for (SketchObject* p : points) AssignAutoLabel(p, kLabelLetter, {}, false, false);
  EXPECT_EQ(Label(points[0]), "A");
  EXPECT_EQ(Label(points[25]), "Z");
  EXPECT_EQ(Label(points[26]), "A[1]");
  EXPECT_EQ(Label(points[52]), "A[2]");
  EXPECT_EQ(points[26]->label.subscriptPosition, 1);

  // One-letter sequences start in round 1; straight objects begin at j.
  SketchObject* caption = Bare(kKindCaption, 19);
  SketchObject* measure = Bare(kKindMeasurement, 43);
  EXPECT_EQ(Label(caption, kLabelLetter), "t[1]");
  EXPECT_EQ(Label(measure, kLabelLetter), "m[1]");
  SketchObject* straight = Bare(kKindStraight, 12);
  EXPECT_EQ(Label(straight, kLabelLetter), "j");
  for (int i = 0; i < 25; ++i) Label(Bare(kKindStraight, 12), kLabelLetter);
  EXPECT_EQ(Label(Bare(kKindStraight, 12), kLabelLetter), "j[1]");

  // A stored letter index at or past the letters reads the last letter; a
  // sequence without letters gives a numbered placeholder.
  page()->labelSequences[3].nextLetter = 1;  // circles: "c"
  char text[32];
  NextSequenceLabel(3, text, sizeof text);
  EXPECT_STREQ(text, "c[1]");
  NextSequenceLabel(10, text, sizeof text);
  EXPECT_EQ(text[0], '#');
}

TEST_F(AutoLabelTest, LabelsDeriveFromParents) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* c = FreePoint(0, 100);
  SketchObject* ab = Construct(kCodeSegment, {a, b});
  EXPECT_EQ(Label(ab), "AB");
  EXPECT_EQ(ab->label.origin, kLabelDerived);
  SketchObject* mirror = Construct(kCodeSegment, {b, c});
  SketchObject* image = Construct(kCodeReflect, {a, mirror});
  EXPECT_EQ(Label(image), "A'");
  SketchObject* imageOfImage = Construct(kCodeTranslateByVector, {image, b, c});
  EXPECT_EQ(Label(imageOfImage), "A''");
  SketchObject* triangle = Construct(kCodePolygonInterior, {a, b, c, a});
  EXPECT_EQ(Label(triangle), "ABC");

  // A pre-image with a subscript: the prime goes before it.
  std::vector<SketchObject*> more;
  for (int i = 0; i < 23; ++i) more.push_back(FreePoint(i, 5));
  for (SketchObject* p : more) Label(p, kLabelLetter);
  SketchObject* a1 = FreePoint(3, 3);
  EXPECT_EQ(Label(a1, kLabelLetter), "A[1]");
  SketchObject* primed = Construct(kCodeReflect, {a1, mirror});
  EXPECT_EQ(Label(primed), "A'[1]");
  EXPECT_EQ(primed->label.subscriptPosition, 2);

  // A polygon of seven vertices takes a letter of its own.
  std::vector<SketchObject*> v;
  for (int i = 0; i < 7; ++i) v.push_back(FreePoint(10 * i, i % 2 ? 10 : 0));
  SketchObject* heptagon =
      CreateObjectByCode(kCodePolygonInterior, nullptr, MakeList({v[0], v[1], v[2], v[3], v[4], v[5], v[6]}), 0,
                         true, false, nullptr);
  ASSERT_NE(heptagon, nullptr);
  EXPECT_EQ(Label(heptagon), "P[1]");
}

TEST_F(AutoLabelTest, LongChainsOfImagesAreLabelledWithoutRecursion) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* from = FreePoint(5, -5);
  SketchObject* to = FreePoint(5, 5);
  SketchObject* last = a;
  for (int i = 0; i < 20000; ++i) last = Construct(kCodeTranslateByVector, {last, from, to});
  // Asked for first at the end of the chain: every ancestor is labelled on the way.
  const std::string deep = Label(last);
  EXPECT_EQ(deep.substr(0, 2), "A'");
  EXPECT_EQ(deep.size(), 255u);  // cut at 255 characters
  SetLabelText(a, "Q", false);
  EXPECT_EQ(Label(last).substr(0, 2), "Q'");
}

TEST_F(AutoLabelTest, NewPointsKeepPlaceholdersUntilShown) {
  SketchObject* p = FreePoint(0, 0);
  SketchObject* q = FreePoint(10, 0);
  EXPECT_EQ(LabelText(p).substr(0, 1), "#");
  EXPECT_EQ(p->label.origin, kLabelPlaceholder);
  EXPECT_EQ(page()->labelSequences[1].nextLetter, 0) << "no letter consumed";
  SetLabelShown(q, true, nullptr, true);
  EXPECT_EQ(LabelText(q), "A");
  EXPECT_TRUE(IsLabelShown(q));
  EXPECT_EQ(LabelText(p).substr(0, 1), "#");
}

TEST_F(AutoLabelTest, RenamingRenamesDerivedLabels) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* ab = Construct(kCodeSegment, {a, b});
  EXPECT_EQ(Label(ab), "AB");
  EXPECT_EQ(SetLabelText(a, "Q", true), kResultOk);
  EXPECT_EQ(LabelText(ab), "QB");
  EXPECT_EQ(a->label.origin, kLabelTyped);
  // A typed label is kept when its parents change.
  SetLabelText(ab, "long segment name", false);
  SetLabelText(a, "R", false);
  EXPECT_EQ(LabelText(ab), "long segment name");
}

TEST_F(AutoLabelTest, ALabelThatCannotBeStoredKeepsTheOldOne) {
  SketchObject* a = FreePoint(0, 0);
  ASSERT_EQ(SetLabelText(a, "first name", false), kResultOk);
  {
    ScopedAllocFaults faults(AllocFaultPlan{.exhausted = true});
    EXPECT_EQ(SetLabelText(a, "second name", false), kResultOutOfMemory);
  }
  EXPECT_EQ(LabelText(a), "first name");
  EXPECT_EQ(SetLabelText(a, "abcd", false), kResultOk);  // four bytes are kept inline
  EXPECT_EQ(LabelText(a), "abcd");
  EXPECT_EQ(a->label.heapText, nullptr);
}

// Texts past four bytes come from the label text pool; a text freed with the
// wrong size or to the wrong heap shows as another label's bytes overwritten
// (or, in the test build, as the address sanitizer's report). Texts of many
// lengths, changed and freed out of order, among inline ones and one too long
// for the pool's slabs, must each read back as stored and all go back.
TEST_F(AutoLabelTest, LongTextsComeFromThePoolAndGoBackToIt) {
  const int64_t pooledBefore = LivePooledLabelTexts();
  std::vector<SketchObject*> points;
  std::vector<std::string> texts;
  auto store = [&](size_t i, std::string text) {
    ASSERT_EQ(SetLabelText(points[i], text, false), kResultOk);
    texts[i] = std::move(text);
  };
  for (size_t i = 0; i < 60; ++i) {
    points.push_back(FreePoint(static_cast<double>(i), 0));
    texts.emplace_back();
    store(i, "p");
  }
  for (size_t i = 0; i < 60; ++i) {
    store(i, std::string(1 + i * 7 % 40, static_cast<char>('a' + i % 26)) + std::to_string(i));
  }
  std::string accented, euros;
  for (int k = 0; k < 255; ++k) accented += "\xC3\xA9", euros += "\xE2\x82\xAC";  // 510 and 765 bytes
  store(7, accented);
  store(8, euros);
  for (size_t i = 0; i < points.size(); i += 3) store(i, std::string(3 + i % 11, 'z') + std::to_string(i));
  for (size_t i = 1; i < points.size(); i += 5) store(i, "ab");
  int64_t pooled = 0;  // the pool's own blocks: the texts but the one past its 512 bytes
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(LabelText(points[i]), texts[i]) << i;
    EXPECT_EQ(points[i]->label.textPooled, texts[i].size() > 4 ? 1 : 0) << i;
    pooled += texts[i].size() > 4 && texts[i].size() < 512;
  }
  EXPECT_EQ(LivePooledLabelTexts() - pooledBefore, pooled);
  // Half the texts go back by a store (a block each, the one past the pool's
  // 512 bytes among them), the other half with their objects.
  const int64_t live = EngineLiveBlocks();
  int64_t held = 0;
  for (size_t i = 0; i < points.size(); i += 2) held += texts[i].size() > 4;
  for (size_t i = 0; i < points.size(); i += 2) store(i, "p");
  EXPECT_EQ(live - EngineLiveBlocks(), held);
  for (size_t i = 1; i < points.size(); i += 2) EXPECT_EQ(LabelText(points[i]), texts[i]) << i;
  for (size_t i = 1; i < points.size(); i += 2) ASSERT_TRUE(DeleteObject(points[i], true, true));
  EXPECT_EQ(LivePooledLabelTexts(), pooledBefore);
}

TEST_F(AutoLabelTest, SubscriptsAreTrailingBracketedParts) {
  struct Row {
    const char* text;
    int32_t position;
  };
  const Row rows[] = {{"A[1]", 1}, {"AB[12]", 2}, {"A[]", 0}, {"A[1", 0}, {"[1]", 0}, {"x[a[b]]", 1},
                      {"ab]", 0},  {"m[1]", 1}};
  for (const Row& row : rows) EXPECT_EQ(FindLabelSubscript(row.text), row.position) << row.text;
}

TEST_F(AutoLabelTest, OffsetsAreHeldNearTheAnchor) {
  SketchObject* p = FreePoint(100, 100);
  p->bounds = {97, 97, 104, 104};
  SetLabelShown(p, true, nullptr, true);
  EXPECT_EQ(p->label.width, 20);
  EXPECT_EQ(p->label.height, 12);
  Rect16 r;
  ASSERT_EQ(GetLabelRect(p, &r), 1);
  // The default offset (8, 5) from the centre of the bounds.
  EXPECT_EQ(r.left, 100 + 8);
  EXPECT_EQ(r.top, 100 + 5);
  const PointD grab = {r.left + 3.0, r.top + 2.0};
  BeginLabelDrag(p, grab);
  DragLabel({grab.x + 200, grab.y + 200});
  EXPECT_EQ(p->label.offsetX, 8);
  EXPECT_EQ(p->label.offsetY, 5);
  EndLabelDrag({grab.x - 300, grab.y - 300});
  EXPECT_EQ(p->label.offsetX, -28);
  EXPECT_EQ(p->label.offsetY, -17);
  ASSERT_EQ(GetLabelRect(p, &r), 1);
  EXPECT_TRUE(PointInLabel({static_cast<double>(r.left), static_cast<double>(r.bottom)}, p));
  EXPECT_FALSE(PointInLabel({r.left - 1.0, static_cast<double>(r.top)}, p));
  // Shown at a point: its bottom-right corner one pixel above and left of it.
  SetLabelShown(p, false, nullptr, true);
  EXPECT_EQ(GetLabelRect(p, &r), 0);
  const PointD at = {110, 112};
  SetLabelShown(p, true, &at, true);
  ASSERT_EQ(GetLabelRect(p, &r), 1);
  EXPECT_EQ(r.right, 109);
  EXPECT_EQ(r.bottom, 111);
}

TEST_F(AutoLabelTest, PolygonsOfFewVerticesShowTheirVertices) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(100, 0);
  SketchObject* c = FreePoint(0, 100);
  SketchObject* triangle = Construct(kCodePolygonInterior, {a, b, c});
  SetLabelShown(triangle, true, nullptr, true);
  EXPECT_FALSE(triangle->label.shown);
  EXPECT_TRUE(a->label.shown && b->label.shown && c->label.shown);
  EXPECT_TRUE(IsLabelShown(triangle));
  SetLabelShown(triangle, false, nullptr, true);
  EXPECT_FALSE(a->label.shown);
}

// --- Stored records --------------------------------------------------------------------

TEST_F(AutoLabelTest, StoredLabelsRoundTripAndDamageIsRefused) {
  SketchObject* a = FreePoint(0, 0);
  SetLabelText(a, "Point one", false);
  a->label.shown = 1;
  a->label.offsetX = -7;
  a->label.anchorParameter = 0.5;
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(a);
  measure.target = StoredEnd(nullptr, 0);
  ASSERT_EQ(TransferLabelText(&measure), kResultOk);
  std::vector<uint8_t> record(static_cast<size_t>(measure.target.length));
  EXPECT_EQ(record.size(), 22u + 12u);  // the fixed part and "Point one" counted
  TransferContext out;
  out.source = LiveEnd(a);
  out.target = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
  ASSERT_EQ(TransferLabelText(&out), kResultOk);
  EXPECT_EQ(LoadLE16(record.data()), kLabelTyped);

  LabelBlock read = {};
  TransferContext in;
  in.source = StoredEnd(record.data(), static_cast<int32_t>(record.size()));
  in.target = LiveEnd(&read, kAddressDetached);
  ASSERT_EQ(TransferLabelText(&in), kResultOk);
  EXPECT_EQ(std::string(read.heapText, static_cast<size_t>(read.heapLength)), "Point one");
  EXPECT_EQ(read.origin, kLabelTyped);
  EXPECT_EQ(read.offsetX, -7);
  EXPECT_EQ(read.anchorParameter, 0.5);
  FreeLabelText(&read);

  struct Damage {
    size_t length;
    int origin;
    uint16_t stated;
    ResultCode code;
  };
  const Damage damage[] = {{10, 3, 9, kResultDamaged}, {record.size(), 9, 9, kResultRecordRefused},
                           {record.size(), 3, 200, kResultDamaged}, {record.size(), 3, 9, kResultOk}};
  for (const Damage& d : damage) {
    std::vector<uint8_t> bad = record;
    StoreLE16(bad.data(), static_cast<uint16_t>(d.origin));
    StoreLE16(bad.data() + 22, d.stated);
    LabelBlock block = {};
    TransferContext r;
    r.source = StoredEnd(bad.data(), static_cast<int32_t>(d.length));
    r.target = LiveEnd(&block, kAddressDetached);
    EXPECT_EQ(TransferLabelText(&r), d.code) << d.length << " " << d.origin << " " << d.stated;
    FreeLabelText(&block);
  }
  // An anchor that is no finite number reads as unset.
  std::vector<uint8_t> nan = record;
  const double notANumber = std::nan("");
  std::memcpy(nan.data() + 14, &notANumber, sizeof notANumber);
  LabelBlock unset = {};
  TransferContext r;
  r.source = StoredEnd(nan.data(), static_cast<int32_t>(nan.size()));
  r.target = LiveEnd(&unset, kAddressDetached);
  ASSERT_EQ(TransferLabelText(&r), kResultOk);
  EXPECT_EQ(unset.anchorParameter, kLabelAnchorUnset);
  FreeLabelText(&unset);
}

TEST_F(AutoLabelTest, StoredSequences) {
  uint8_t six[8] = {3, 0, 2, 0, 0, 0, 9, 9};
  LabelSequence s = {0, 0, 7};
  TransferContext in;
  in.source = StoredEnd(six, 6);
  in.target = LiveEnd(&s, kAddressDetached);
  EXPECT_EQ(TransferLabelSequence(&in), kResultOk);
  EXPECT_EQ(s.nextLetter, 3);
  EXPECT_EQ(s.round, 2);
  EXPECT_EQ(s.counter, 1);
  in.source = StoredEnd(six, 5);
  EXPECT_EQ(TransferLabelSequence(&in), kResultDamaged);
  in.source = StoredEnd(six, 8);
  EXPECT_EQ(TransferLabelSequence(&in), kResultRecordLong);

  // The 78-byte record: entry 11 holds the fillers' sequence.
  page()->labelSequences[18] = {2, 1, 5};
  page()->labelSequences[1] = {4, 0, 9};
  uint8_t all[kStoredSequencesBytes];
  TransferContext out;
  out.source = LiveEnd(page()->labelSequences, kAddressDetached);
  out.target = StoredEnd(all, sizeof all);
  ASSERT_EQ(TransferLabelSequences(&out), kResultOk);
  EXPECT_EQ(LoadLE16(all + 11 * 6), 2);
  EXPECT_EQ(LoadLE16(all + 1 * 6), 4);
  LabelSequence back[kLabelSequenceCount] = {};
  TransferContext read;
  read.source = StoredEnd(all, sizeof all);
  read.target = LiveEnd(back, kAddressDetached);
  ASSERT_EQ(TransferLabelSequences(&read), kResultOk);
  EXPECT_EQ(back[18].nextLetter, 2);
  EXPECT_EQ(back[1].nextLetter, 4);
  EXPECT_EQ(back[1].counter, 1);
  // A letter index above 512 makes the record ignored.
  StoreLE16(all + 5 * 6, 513);
  back[1] = {7, 7, 7};
  EXPECT_EQ(TransferLabelSequences(&read), kResultOk);
  EXPECT_EQ(back[1].nextLetter, 7);
  read.source = StoredEnd(all, 77);
  EXPECT_EQ(TransferLabelSequences(&read), kResultDamaged);
}

// The sequence's next label as the formatter once made it (snprintf), from
// the sequence's state before the call: the reference the pieces must match.
std::string ReferenceSequenceLabel(const LabelSequence& s, int32_t sequence, size_t size) {
  std::string_view all = ListString(10, sequence);
  const std::string_view letters = all.substr(0, Utf8PrefixBytes(all, 40));
  int32_t count = 0;
  for (unsigned char c : letters) count += (c & 0xC0) != 0x80;
  char text[64];
  if (count == 0) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", s.counter);
    const std::string_view format = ListString(10, 18);
    const size_t at = format.find("%d");
    if (at == std::string_view::npos) {
      std::snprintf(text, sizeof text, "%.*s%s", static_cast<int>(format.size()), format.data(), number);
    } else {
      std::snprintf(text, sizeof text, "%.*s%s%.*s", static_cast<int>(at), format.data(), number,
                    static_cast<int>(format.size() - at - 2), format.data() + at + 2);
    }
  } else {
    const int32_t next = std::max(0, std::min(s.nextLetter, count - 1));
    const size_t start = Utf8PrefixBytes(letters, static_cast<size_t>(next));
    const std::string_view letter = letters.substr(start, Utf8PrefixBytes(letters, static_cast<size_t>(next) + 1) - start);
    if (s.round > 0) {
      std::snprintf(text, sizeof text, "%.*s[%d]", static_cast<int>(letter.size()), letter.data(), s.round);
    } else {
      std::snprintf(text, sizeof text, "%.*s", static_cast<int>(letter.size()), letter.data());
    }
  }
  std::vector<char> buffer(size);
  CopyUtf8(buffer.data(), size, text);
  return buffer.data();
}

TEST_F(AutoLabelTest, SequenceLabelsMatchTheFormattedReference) {
  const int32_t numbers[] = {0, 1, 9, 10, 99, 12345, -1, -40, 2147483646, -2147483647 - 1};
  const int32_t letters[] = {-3, 0, 1, 7, 25, 26, 1000};
  const size_t sizes[] = {1, 2, 3, 5, 256};
  for (int32_t sequence = 0; sequence < kLabelSequenceCount; ++sequence) {
    for (int32_t number : numbers) {
      for (int32_t letter : letters) {
        for (size_t size : sizes) {
          LabelSequence& s = page()->labelSequences[sequence];
          s.round = number;
          s.counter = number;
          s.nextLetter = letter;
          const std::string expected = ReferenceSequenceLabel(s, sequence, size);
          std::vector<char> text(size, 'x');
          NextSequenceLabel(sequence, text.data(), size);
          EXPECT_EQ(std::string(text.data()), expected) << sequence << " " << number << " " << letter << " " << size;
        }
      }
    }
  }
}

}  // namespace
