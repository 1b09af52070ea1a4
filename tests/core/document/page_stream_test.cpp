// Page streams: what a page is written as, objects left out of a narrower
// layout, the selection, the marked system, labels and sequences, and the
// reader's rules for page-level and object chunks.
#include "core/document/page_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "core/document/document_layout.h"
#include "core/model/construction_codes.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/storage/record_header.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/test_constructions.h"
#include "text/labels/auto_labels.h"

namespace {

using Ids = std::vector<uint32_t>;

// Adds nothing to the fixture but a suite name. Sketches from NewPage and ReadStream are freed
// with the test, so the tests below release none of them and may reuse one pointer for several
// reads.
class PageStreamTest : public DocumentTest {};

// Pins the exact order of chunk ids, so a chunk added, dropped or moved by the writer fails here
// even when the reader would accept the stream.
TEST_F(PageStreamTest, AnEmptyPageIsItsHeaderItsPageLevelChunksAndItsEnd) {
  Sketch* page = NewPage();
  std::vector<uint8_t> stream = WriteStream(page, false);
  Ids expected = {kChunkPageHeader};
  // The label sequences take 18 consecutive ids, from kChunkLabelSequence to kChunkLabelSequence +
  // 17.
  for (uint32_t k = 0; k < 18; ++k) expected.push_back(kChunkLabelSequence + k);
  expected.insert(expected.end(), {kChunkFillerSequence, kChunkBuildTag, kChunkResolution, 10002, 10003, 10004});
  // An id may occur more than once in a stream: this adds 12 entries of 10020, not the two values
  // 12 and 10020.
  expected.insert(expected.end(), 12, 10020);
  expected.insert(expected.end(), {10021, 10022, 10040, 10040, 10040, 10041, 10042, kChunkPageEnd});
  EXPECT_EQ(ChunkIds(stream), expected);
  std::vector<uint8_t> tag = ChunkData(stream, kChunkBuildTag);
  // The literal has 23 characters; the length 24 takes in its closing NUL, which is part of the
  // stored data.
  EXPECT_EQ(std::string(tag.begin(), tag.end()), std::string("DVL4_W_0516/Aug  7 2002", 24));
  // The number of objects is a little-endian 32-bit word at byte 24 of the page header; the
  // handheld test reads it at the same place.
  EXPECT_EQ(LoadLE32(ChunkData(stream, kChunkPageHeader).data() + 24), 0u);

  Sketch* read = nullptr;
  EXPECT_EQ(ReadStream(stream, NativeLayout(kStreamDocument), &read), kResultOk);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->firstObject, nullptr);
}

// Compares the whole id list, so a page-level chunk that slipped into a clip would fail. The font
// and style chunks stand before the first object, because a reader that meets them after the
// objects gives a notice (see FontAfterObjects below).
TEST_F(PageStreamTest, AClipStreamCarriesNoPageLevelChunksButItsGivens) {
  Sketch* tool = NewPage();
  {
    ScopedCurrentPage current(tool);
    SketchObject* a = FreePoint(0, 0);
    // A given is recorded by the handle and type of its object. The stream names it by object
    // number instead, as the hand-made givens chunks further down show.
    tool->givensMap = static_cast<GivenEntry*>(EngineAlloc(sizeof(GivenEntry), 0));
    tool->givensMap[0] = {a->handle, a->type};
    tool->givenCount = 1;
  }
  EXPECT_EQ(ChunkIds(WriteStream(tool, true)),
            (Ids{kChunkClipHeader, kChunkFont, kChunkStyle, kChunkObjectHeader, kChunkGeometry + 1, kChunkObjectEnd,
                 kChunkToolGivens, kChunkClipEnd}));
}

TEST_F(PageStreamTest, TheSelectionAndTheMarkedSystemComeBack) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  BuildEveryConstruction();  // selects c1, then A, and marks the coordinate system
  std::vector<SketchObject*> order = Objects(page);
  // Objects are named in a stream by their place in page order, counted from 1: the first object
  // is 1, and number n is entry n - 1 of the list. An object that is not on the page would give
  // one more than the number of objects.
  auto number = [&](const SketchObject* o) {
    return static_cast<uint32_t>(std::find(order.begin(), order.end(), o) - order.begin() + 1);
  };
  std::vector<SketchObject*> selected = SelectionOf(page);  // newest first
  ASSERT_EQ(selected.size(), 2u);
  std::vector<uint8_t> stream = WriteStream(page, false);
  std::vector<uint8_t> selection = ChunkData(stream, kChunkSelection);
  // Two selected objects at four bytes each; the chunk has no count word, so its length alone
  // tells how many there are.
  ASSERT_EQ(selection.size(), 8u);
  // The file holds the selection oldest first, the reverse of the list SelectionOf returns. The
  // reader can then select the objects in file order and end with the newest in front again, which
  // the checks on readSelection confirm.
  EXPECT_EQ(LoadLE32(selection.data()), number(selected[1]));
  EXPECT_EQ(LoadLE32(selection.data() + 4), number(selected[0]));
  // The marked system is stored as a single object number in a chunk of its own, apart from the
  // selection.
  uint32_t system = number(page->marks.slot[kSlotCoordinateSystem].object);
  EXPECT_EQ(LoadLE32(ChunkData(stream, kChunkMarkedSystem).data()), system);

  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, NativeLayout(kStreamDocument), &read), kResultOk);
  std::vector<SketchObject*> readOrder = Objects(read);
  std::vector<SketchObject*> readSelection = SelectionOf(read);
  ASSERT_EQ(readSelection.size(), 2u);
  // The sketch read has objects of its own, so pointers cannot be compared across the two pages.
  // The number written for an object, less one, finds its counterpart in readOrder.
  EXPECT_EQ(readSelection[0], readOrder[number(selected[0]) - 1]);
  EXPECT_EQ(readSelection[1], readOrder[number(selected[1]) - 1]);
  EXPECT_EQ(read->marks.slot[kSlotCoordinateSystem].object, readOrder[system - 1]);
  // Naming the right object is not enough: the slot must also be in the set state after reading.
  EXPECT_EQ(read->marks.slot[kSlotCoordinateSystem].state, kMarkStateSet);
}

TEST_F(PageStreamTest, LabelsStylesAndSequencesComeBack) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  BuildEveryConstruction();
  // Changed after the constructions are built, since making labelled objects could move the
  // sequence on. The 5 and the 2 are looked for again as nextLetter and round.
  page->labelSequences[kKindPoint] = {5, 2, 40};
  std::vector<SketchObject*> order = Objects(page);
  std::vector<uint8_t> stream = WriteStream(page, false);
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, NativeLayout(kStreamDocument), &read), kResultOk);
  std::vector<SketchObject*> back = Objects(read);
  ASSERT_EQ(back.size(), order.size());
  // Pairs the objects by index, which the equal sizes asserted above allow.
  for (size_t i = 0; i < order.size(); ++i) {
    const LabelBlock& was = order[i]->label;
    const LabelBlock& is = back[i]->label;
    // The remaining fields of such a label are not compared, because the file carries no record
    // they could come from.
    if (was.origin < kLabelAskedShown) continue;  // not stored: made again
    EXPECT_EQ(LabelText(back[i]), LabelText(order[i])) << i;
    EXPECT_EQ(is.origin, was.origin) << i;
    EXPECT_EQ(is.shown, was.shown) << i;
    EXPECT_EQ(is.offsetX, was.offsetX) << i;
    EXPECT_EQ(is.style.size, was.style.size) << i;
    EXPECT_EQ(is.style.bold, was.style.bold) << i;
  }
  EXPECT_EQ(read->labelSequences[kKindPoint].nextLetter, 5);
  EXPECT_EQ(read->labelSequences[kKindPoint].round, 2);
  EXPECT_STREQ(read->name, "Constructions");
}

// Five objects are made and three are written. The image goes because of its own code; the
// segment, whose code would fit, goes because one of its parents is missing. The free points a, b
// and c stay.
TEST_F(PageStreamTest, ObjectsAHandheldFileCannotHoldAreLeftOutWithTheirDependents) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  SketchObject* a = FreePoint(10, 10);
  SketchObject* b = FreePoint(20, 10);
  // A colour-by-parameter image (stored code 75, above the handheld's 74) and a segment built on it.
  SketchObject* image = BuildObject(kCodeParamColoredImage, {a, b});
  ASSERT_NE(image, nullptr);
  BuildObject(kCodeSegment, {image, b});
  SketchObject* c = FreePoint(30, 10);
  // Selects an object that will be left out, to show that the writer leaves out its number as well
  // instead of naming an object that is not in the stream.
  SelectObject(image);
  ResultCode result = 0;
  std::vector<uint8_t> stream = WriteStream(page, false, true, &result);
  EXPECT_EQ(result, kResultObjectsLeftOut);
  // The header counts the objects written, not those on the page: 3, although the page holds 5. A
  // reader that was promised 5 would not find them.
  EXPECT_EQ(LoadLE32(ChunkData(stream, kChunkPageHeader).data() + 24), 3u);
  EXPECT_TRUE(ChunkData(stream, kChunkSelection).empty());  // the selected object was left out
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, kHandheldLayout, &read), kResultOk);
  std::vector<SketchObject*> back = Objects(read);
  ASSERT_EQ(back.size(), 3u);
  // Numbers close up over what was left out: c is the fifth object of the page but the third of
  // the stream. Its position shows that the right object took that place.
  EXPECT_EQ(PositionOf(back[2]).x, PositionOf(c).x);
}

TEST_F(PageStreamTest, HandheldLineStylesAndHiddenStatesAreClampedWithNotice5) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  // The two end points are made first, so the segment is the third object and is found at index 2
  // after each read.
  SketchObject* thick = BuildObject(kCodeSegment, {FreePoint(0, 0), FreePoint(9, 9)});
  thick->lineStyle = kLineThick;
  thick->colour = 0x123456;
  ResultCode result = 0;
  std::vector<uint8_t> stream = WriteStream(page, false, true, &result);
  // The thick line has a handheld form. The colour set above is lost in this layout, yet the
  // writer reports nothing for it.
  EXPECT_EQ(result, kResultOk);
  // A style without a handheld form: the writer replaces it by the normal line and says so in its
  // result, and the file can still be read.
  thick->lineStyle = 3;
  std::vector<uint8_t> clamped = WriteStream(page, false, true, &result);
  EXPECT_EQ(result, kResultValueClamped);
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, kHandheldLayout, &read), kResultOk);
  EXPECT_EQ(Objects(read)[2]->lineStyle, kLineThick);
  // The 12-byte header has no colour: the kind's default colour, with no notice in this layout.
  EXPECT_EQ(Objects(read)[2]->colour, static_cast<int32_t>(read->prefs.colours.colours[kColourStraight]));
  ASSERT_EQ(ReadStream(clamped, kHandheldLayout, &read), kResultOk);
  EXPECT_EQ(Objects(read)[2]->lineStyle, kLineNormal);
}

// --- The reader's rules, on streams made by hand -----------------------------------------------

struct ReadCase {
  // Becomes the name of the test, so it must be unique in the table and made of letters, digits
  // and underscores alone.
  const char* name;
  std::vector<uint8_t> stream;
  // Decides how the case is judged: with a fatal code no sketch may come back, with any other code
  // the sketch must exist and hold the number of objects given.
  ResultCode result;
  size_t objects;  // when the stream reads
};

class PageStreamRules : public DocumentTest, public ::testing::WithParamInterface<ReadCase> {};

// A fatal result must leave the pointer null, so a caller never gets a half-read page. The objects
// field is then not looked at, and stands as 0 in those cases.
TEST_P(PageStreamRules, GiveTheirCode) {
  const ReadCase& c = GetParam();
  Sketch* read = nullptr;
  EXPECT_EQ(ReadStream(c.stream, NativeLayout(kStreamDocument), &read), c.result);
  if (IsFatalError(c.result)) {
    EXPECT_EQ(read, nullptr);
    return;
  }
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Objects(read).size(), c.objects);
}

// The last part of most streams below. A page that starts with the clip header may end with it
// too, as ClipHeaderAccepted shows, while kChunkClipEnd is refused in a document stream.
const Bytes kEnd = Bytes().Empty(kChunkPageEnd);
// Append returns a reference to the temporary point; the copy into this constant is made before
// that temporary goes. The points are objects 1 and 2 wherever they come first in a stream.
const Bytes kTwoPoints = PointObject(0, 0).Append(PointObject(5, 5));

/* More points than the object table's first room holds. */
Bytes SeventeenPoints() {
  // Used with a header that promises 0xFFFFFFFF objects: all seventeen are read, then the end
  // chunk comes where another object is due, and the page is damaged.
  Bytes b;
  for (int i = 0; i < 17; ++i) b.Append(PointObject(i, i));
  return b;
}

// In a hand-made object header the first word is the construction code (0 for a free object, 2 for
// a segment) and the fifth the type. A skipped object keeps its number: in ParentOfASkippedObject
// the segment of code 300 is number 3 and the next point number 4, so the segment on 3 and 4 is
// left out and three objects remain. With a count of 3, a third object naming parent 3 names
// itself and is left out, while parent 4 lies outside the table and damages the page.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageStreamRules,
    ::testing::Values(
        ReadCase{"LongerHeader", Stream({PageHeaderChunk(0, kChunkPageHeader, 40), kEnd}), kResultRecordLong, 0},
        // The largest count: the table still grows with the objects read (its room was counted in 32 bits).
        ReadCase{"CountOfAllOnes", Stream({PageHeaderChunk(0xFFFFFFFF), SeventeenPoints(), kEnd}), kResultDamaged, 0},
        ReadCase{"ShorterHeader", Stream({PageHeaderChunk(0, kChunkPageHeader, 34), kEnd}), kResultDamaged, 0},
        ReadCase{"ClipHeaderAccepted", Stream({PageHeaderChunk(0, kChunkClipHeader), kEnd}), kResultOk, 0},
        ReadCase{"WrongEnd", Stream({PageHeaderChunk(0), Bytes().Empty(kChunkClipEnd)}), kResultDamaged, 0},
        ReadCase{"FontAfterObjects",
                 Stream({PageHeaderChunk(2), kTwoPoints, Bytes().Chunk(kChunkFont, Bytes().U16({0, 0})), kEnd}),
                 kResultRecordLong, 2},
        ReadCase{"SelectionBeforeObjects",
                 Stream({PageHeaderChunk(2), Bytes().Chunk(kChunkSelection, Bytes().U32({1})), kTwoPoints, kEnd}),
                 kResultRecordLong, 2},
        ReadCase{"SelectionNamingNothing",
                 Stream({PageHeaderChunk(2), kTwoPoints, Bytes().Chunk(kChunkSelection, Bytes().U32({2, 9, 0})), kEnd}),
                 kResultRecordLong, 2},
        ReadCase{"ReservedId", Stream({PageHeaderChunk(0), Bytes().Chunk(8500, Bytes().U32({1})), kEnd}),
                 kResultRecordLong, 0},
        ReadCase{"HighIdSkipped", Stream({PageHeaderChunk(0), Bytes().Chunk(9500, Bytes().U32({1})), kEnd}),
                 kResultOk, 0},
        ReadCase{"UnknownLowIdWhereAnObjectBelongs",
                 Stream({PageHeaderChunk(1), Bytes().Chunk(1234, Bytes().U32({1})), PointObject(0, 0), kEnd}),
                 kResultDamaged, 0},
        ReadCase{"MarkOfThreeBytes",
                 Stream({PageHeaderChunk(0), Bytes().Chunk(kChunkMarkedSystem, Bytes().Raw({1, 0, 0})), kEnd}),
                 kResultDamaged, 0},
        ReadCase{"MarkNamingAPoint",
                 Stream({PageHeaderChunk(2), kTwoPoints, Bytes().Chunk(kChunkMarkedSystem, Bytes().U32({1})), kEnd}),
                 kResultRecordLong, 2},
        ReadCase{"HandheldSequencesInANativeStream",
                 Stream({PageHeaderChunk(0), Bytes().Chunk(kChunkHandheldSequences, Bytes().U16({0, 0, 0})), kEnd}),
                 kResultDamaged, 0},
        ReadCase{"ShortSequence",
                 Stream({PageHeaderChunk(0), Bytes().Chunk(kChunkLabelSequence + 1, Bytes().U16({0, 0})), kEnd}),
                 kResultDamaged, 0},
        ReadCase{"SequenceOfNoKindSkipped",
                 Stream({PageHeaderChunk(0), Bytes().Chunk(kChunkLabelSequence + 40, Bytes().U16({0})), kEnd}),
                 kResultOk, 0},
        ReadCase{"ForwardParent", Stream({PageHeaderChunk(3), kTwoPoints, SegmentObject(1, 3), kEnd}),
                 kResultUnknownObjects, 2},
        ReadCase{"ParentOutsideTheTable", Stream({PageHeaderChunk(3), kTwoPoints, SegmentObject(1, 4), kEnd}),
                 kResultDamaged, 0},
        ReadCase{"UnknownConstructionThenMore",
                 Stream({PageHeaderChunk(4), kTwoPoints, SegmentObject(1, 2, 300), SegmentObject(1, 2), kEnd}),
                 kResultUnknownObjects, 3},
        ReadCase{"ParentOfASkippedObject",
                 Stream({PageHeaderChunk(5), kTwoPoints, SegmentObject(1, 2, 300), PointObject(1, 1),
                         SegmentObject(3, 4), kEnd}),
                 kResultUnknownObjects, 3},
        // A type whose code reads another kind's record leaves the object out.
        ReadCase{"SegmentOfACircleType",
                 Stream({PageHeaderChunk(3), kTwoPoints,
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({2, 0, 0, 2, 28, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkParents, Bytes().U32({2, 1, 2}))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultUnknownObjects, 2},
        ReadCase{"FreePointOfASegmentType",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 14, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultUnknownObjects, 0},
        ReadCase{"CaptionOfAPointType",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 0, 4, 1}).Raw({0, 0, 0, 0}))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultUnknownObjects, 0},
        ReadCase{"EmptyParentsChunk",
                 Stream({PageHeaderChunk(3), kTwoPoints,
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({2, 0, 0, 2, 14, 1}).Raw({0, 0, 0, 0}))
                             .Empty(kChunkParents)
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultDamaged, 0},
        ReadCase{"FreePointWithoutItsGeometry",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultDamaged, 0},
        ReadCase{"StyleIndexNamingNothing",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkStyleIndex, Bytes().U16({7}))
                             .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultRecordLong, 1},
        ReadCase{"ReservedExtraAndNotSelectable",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                             .Chunk(8001, Bytes().U32({0}))
                             .Empty(kChunkNotSelectable)
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultRecordLong, 1},
        ReadCase{"LabelRecordTooShort",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkLabel, Bytes().U16({6, 1, 0, 8, 5, 0, 0}).F64(0))
                             .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultDamaged, 0},
        ReadCase{"LabelOfUnknownOrigin",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkLabel, Bytes().U16({9, 1, 0, 8, 5, 0, 0}).F64(0).U16({1}).Raw({'A', 0}))
                             .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultUnknownObjects, 0},
        ReadCase{"KindDataOfAKindWithout",
                 Stream({PageHeaderChunk(1),
                         Bytes()
                             .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                             .Chunk(kChunkKindData + 1, Bytes().U16({1}))
                             .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                             .Empty(kChunkObjectEnd),
                         kEnd}),
                 kResultRecordLong, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageStreamTest, ALabelRecordComesBackIntoItsObject) {
  // The label words begin with origin, shown, flags and horizontal offset; the anchor follows as a
  // double, then the text length and the text. The length 6 counts the letters alone. The NUL
  // makes 7 bytes, and a second zero pads them to 8.
  std::vector<uint8_t> stream =
      Stream({PageHeaderChunk(1),
              Bytes()
                  .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0, 0, 0, 0}))
                  .Chunk(kChunkLabel, Bytes().U16({7, 1, 3, 0xFFF4, 5, 0, 0}).F64(0.25).U16({6}).Text("Vertex").Raw({0, 0}))
                  .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                  .Empty(kChunkObjectEnd),
              kEnd});
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, NativeLayout(kStreamDocument), &read), kResultOk);
  SketchObject* point = Objects(read)[0];
  EXPECT_EQ(LabelText(point), "Vertex");
  // The stored origin 7 is kLabelTyped. It is high enough to be kept, unlike the origins below
  // kLabelAskedShown, which are made again.
  EXPECT_EQ(point->label.origin, kLabelTyped);
  EXPECT_EQ(point->label.shown, 1);
  EXPECT_EQ(point->label.flags, 3);
  // The offset is a signed 16-bit word: 0xFFF4 is 65524, and 65524 - 65536 = -12.
  EXPECT_EQ(point->label.offsetX, -12);
  // The anchor is read, but a point has no path: placing its label clears it.
  EXPECT_EQ(point->label.anchorParameter, kLabelAnchorUnset);
}

TEST_F(PageStreamTest, AxesKeepTheirDirectionAndName) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  SketchObject* origin = FreePoint(100, 100);
  SketchObject* unit = BuildObject(kCodeUnitPointX, {origin}, {40});
  // The last argument carries the plain number 1 in the place of a pointer, so nothing may follow
  // it as an address. This axis comes back as "x"; the one below, made without it, comes back as
  // "y".
  BuildObject(kCodeAxisFromUnitPoint, {origin, unit}, {}, reinterpret_cast<void*>(1));
  // The inner call runs first, so the second unit point is object 4 and its axis object 5, found
  // at index 4 below.
  BuildObject(kCodeAxisFromUnitPoint, {origin, BuildObject(kCodeSecondUnitPoint1, {unit})});
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(WriteStream(page, false), NativeLayout(kStreamDocument), &read), kResultOk);
  std::vector<SketchObject*> back = Objects(read);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(LabelText(back[2]), "x");
  EXPECT_EQ(LabelText(back[4]), "y");
  // The second axis rests on a chain of parents (origin, unit point, second unit point), so it is
  // defined only if all of them were read and computed.
  EXPECT_EQ(back[4]->defined, 1);
}

TEST_F(PageStreamTest, AFreeMeasurementPointOfAVersion4ClipIsACalculation) {
  // The header differs from that of a free point in its type alone, 33 instead of 10. The givens
  // chunk holds the count 1 and then the object number 1.
  std::vector<uint8_t> stream =
      Stream({PageHeaderChunk(1, kChunkClipHeader),
              Bytes()
                  .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 33, 1}).Raw({0, 0, 0, 0}))
                  .Chunk(kChunkLabel, Bytes().U16({6, 0, 0, 8, 5, 0, 0}).F64(0).U16({1}).Raw({'m', 0}))
                  .Chunk(kChunkStyleIndex, Bytes().U16({0}))
                  .Chunk(kChunkGeometry + 1, Bytes().F64(1).F64(1))
                  .Empty(kChunkObjectEnd),
              Bytes().Chunk(kChunkToolGivens, Bytes().U32({1, 1})), Bytes().Empty(kChunkClipEnd)});
  Sketch* read = nullptr;
  // Its label and style come before the point geometry, which is dropped (the style names nothing: 4).
  ASSERT_EQ(ReadStream(stream, NativeLayout(kStreamClip), &read), kResultRecordLong);
  // The result above is a notice, not a failure, so the page has to be there with its object.
  ASSERT_EQ(Objects(read).size(), 1u);
  EXPECT_EQ(Objects(read)[0]->kind, kKindCalculation);
  EXPECT_EQ(LabelText(Objects(read)[0]), "m");
  // The object still counts as a given after its change of kind; otherwise the givens chunk would
  // not match the free objects and the clip would be damaged.
  EXPECT_EQ(read->givenCount, 1);
}

TEST_F(PageStreamTest, ToolGivensThatDoNotMatchTheFreeObjectsAreDamage) {
  // Builds a clip that differs in its givens part alone. Both points are free, so a valid chunk
  // must name them both.
  auto clip = [](const Bytes& givens) {
    return Stream({PageHeaderChunk(2, kChunkClipHeader), kTwoPoints, givens, Bytes().Empty(kChunkClipEnd)});
  };
  Sketch* read = nullptr;
  // The count 2, then the objects 2 and 1: the givens may stand in another order than the objects.
  EXPECT_EQ(ReadStream(clip(Bytes().Chunk(kChunkToolGivens, Bytes().U32({2, 2, 1}))), NativeLayout(kStreamClip), &read),
            kResultOk);
  for (const Bytes& givens : {Bytes().Chunk(kChunkToolGivens, Bytes().U32({1, 1})),        // fewer than the givens
                              Bytes().Chunk(kChunkToolGivens, Bytes().U32({2, 1})),        // shorter than its count
                              Bytes().Chunk(kChunkToolGivens, Bytes().U32({2, 1, 7})),     // outside the table
                              Bytes().Chunk(kChunkToolGivens, Bytes().U16({1})),           // no count word
                              Bytes().Empty(kChunkClipEnd)}) {                             // missing
    EXPECT_EQ(ReadStream(clip(givens), NativeLayout(kStreamClip), &read), kResultDamaged);
  }
  // In clip mode the end of the stream is fatal.
  std::vector<uint8_t> cut = clip(Bytes().Chunk(kChunkToolGivens, Bytes().U32({2, 2, 1})));
  // An empty chunk is eight bytes, four of length and four of id, so this removes exactly the
  // clip's end chunk and leaves everything before it whole.
  cut.resize(cut.size() - 8);
  EXPECT_EQ(ReadStream(cut, NativeLayout(kStreamClip), &read), kResultEndOfData);
}

TEST_F(PageStreamTest, MeasurementsAndParametersKeepTheirKindData) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  // Makes four objects: the two points, the segment, then the measurement, which is therefore at
  // index 3 after reading. The calculation below is the fifth, at index 4.
  SketchObject* m = BuildObject(kCodeMeasureLength, {BuildObject(kCodeSegment, {FreePoint(100, 100), FreePoint(300, 100)})});
  ValueDataOf(m)->precision = 3;
  ASSERT_EQ(StoreLabelText(m, "len"), kResultOk);
  // Labels with an origin below kLabelAskedShown are not stored; marked as typed, "len" is written
  // and can be compared.
  m->label.origin = kLabelTyped;
  CalculationDefinition def = {};
  def.definition.form = kFormPlain;
  // Room for the tokens has to exist before one is stored. Reserving does not say how many are in
  // use, so the count is set separately below.
  ASSERT_TRUE(ReserveCalcTokens(&def.definition, 1));
  def.definition.tokens[0] = 7;
  def.definition.count = 1;
  // An independent object has no parents, so what it holds comes from the definition passed beside
  // this spec.
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindCalculation, kLineNormal, 62, 0};
  ASSERT_NE(CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false), nullptr);
  // The kind data is read into the reader's record, which the creation takes.
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(WriteStream(page, false), NativeLayout(kStreamDocument), &read), kResultOk);
  std::vector<SketchObject*> back = Objects(read);
  ASSERT_EQ(back.size(), 5u);
  ASSERT_EQ(back[3]->kind, kKindMeasurement);
  EXPECT_EQ(ValueDataOf(back[3])->precision, 3);
  EXPECT_EQ(LabelText(back[3]), "len");
  const CalculationKindData* parameter = CalculationDataOf(back[4]);
  // Checked before the tokens are touched: without its kind data the object would give a null
  // pointer here, and the lines below would crash instead of failing.
  ASSERT_NE(parameter, nullptr);
  ASSERT_EQ(parameter->tokenCount, 1);
  EXPECT_EQ(parameter->tokens[0], 7);
}

}  // namespace
