// The native document file: the smallest useful document read by hand, its
// damaged variants, the header and section rules, tools and menu blocks,
// the handheld variant, and round trips of what the writer makes.
#include "core/document/document_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/layer_hooks.h"
#include "core/model/sketch.h"
#include "kinds/data/point_kind_data.h"
#include "kinds/data/straight_kind_data.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/test_constructions.h"

namespace {

// What the writer makes of the large page of ALargePageIsWrittenToTheSameBytesAsAlways.
constexpr size_t kLargePageBytes = 1563038;
constexpr uint64_t kLargePageHash = 17601873604497004146u;

class DocumentFileTest : public DocumentTest {};

TEST_F(DocumentFileTest, TheSmallestUsefulDocumentReads) {
  ASSERT_EQ(Read(W1()), kResultOk);
  EXPECT_FALSE(copy_);
  EXPECT_EQ(document_->changed, 0);
  EXPECT_FALSE(DocumentIsModified(document_));
  ASSERT_EQ(document_->pageCount, 1);
  EXPECT_EQ(document_->windowWidth, 800);
  EXPECT_EQ(document_->windowHeight, 600);
  Sketch* page = Page(0);
  EXPECT_EQ(page->pageId, 0x8001);
  EXPECT_EQ(document_->currentPage, page);
  auto objects = Objects(page);
  ASSERT_EQ(objects.size(), 3u);
  const LineRecord& line = KindData<StraightKindData>(objects[2])->line;
  EXPECT_EQ(objects[2]->constructionCode, kCodeSegment);
  EXPECT_EQ(objects[2]->defined, 1);
  EXPECT_EQ(line.x1, 100);
  EXPECT_EQ(line.y1, 100);
  EXPECT_EQ(line.x2, 200);
  EXPECT_EQ(line.y2, 100);
  EXPECT_EQ(objects[0]->colour, static_cast<int32_t>(Rgb(255, 0, 0)));
  EXPECT_EQ(objects[2]->colour, static_cast<int32_t>(Rgb(0, 0, 128)));
  EXPECT_EQ(page->selectionHead, nullptr);
}

// Damaged and unknown variants of W1: the code, whether the document opens,
// and how many objects its page keeps.
struct W1Variant {
  const char* name;
  W1Options options;
  ResultCode result;
  size_t objects;  // when it opens
};

class W1VariantTest : public DocumentTest, public ::testing::WithParamInterface<W1Variant> {};

TEST_P(W1VariantTest, GivesItsCode) {
  const W1Variant& v = GetParam();
  EXPECT_EQ(Read(W1(v.options)), v.result);
  if (IsFatalError(v.result)) {
    EXPECT_EQ(document_, nullptr);
    return;
  }
  ASSERT_NE(document_, nullptr);
  EXPECT_TRUE(copy_);
  EXPECT_EQ(document_->changed, 1);
  ASSERT_EQ(document_->pageCount, 1);
  EXPECT_EQ(Objects(Page(0)).size(), v.objects);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, W1VariantTest,
    ::testing::Values(W1Variant{"ObjectHeaderOfAnotherId", {.segmentHeaderId = 2001}, kResultDamaged, 0},
                      W1Variant{"LastObjectWithoutItsEnd", {.segmentEnd = false}, kResultDamaged, 0},
                      W1Variant{"UnknownStoredKind", {.segmentKind = 30}, kResultUnknownObjects, 2},
                      W1Variant{"OneObjectMoreThanStored", {.objectCount = 4}, kResultDamaged, 0},
                      W1Variant{"ParentCountBeyondItsChunk", {.parentCount = 5}, kResultDamaged, 0},
                      W1Variant{"HeaderOf12Bytes", {.objectHeaderBytes = 12}, kResultRecordShort, 3},
                      W1Variant{"HeaderOf14Bytes", {.objectHeaderBytes = 14}, kResultRecordShort, 3},
                      W1Variant{"HeaderOf11Bytes", {.objectHeaderBytes = 11}, kResultDamaged, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentFileTest, AShortObjectHeaderTakesItsKindsDefaultColour) {
  ASSERT_EQ(Read(W1({.objectHeaderBytes = 12})), kResultRecordShort);
  SketchObject* point = Objects(Page(0))[0];
  EXPECT_EQ(point->colour, static_cast<int32_t>(Page(0)->prefs.colours.colours[kColourPoints]));
}

TEST_F(DocumentFileTest, AFileEndingInsideItsPageOpensAsACopyWithWhatWasRead) {
  std::vector<uint8_t> bytes = W1();
  // Right after the segment's 2007: no 1001, 903 or 901.
  bytes.resize(bytes.size() - 3 * 8);
  EXPECT_EQ(Read(bytes), kResultUnknownObjects);
  EXPECT_TRUE(copy_);
  ASSERT_EQ(document_->pageCount, 1);
  EXPECT_EQ(Objects(Page(0)).size(), 3u);

  // Inside the first object: the page holds nothing.
  std::vector<uint8_t> early = W1();
  early.resize(4 + 36 + 36 + 44 + 10);
  EXPECT_EQ(Read(early), kResultSectionsSkipped);
  EXPECT_TRUE(copy_);
  ASSERT_EQ(document_->pageCount, 1);
  EXPECT_TRUE(Objects(Page(0)).empty());

  // Inside the magic or the header record: the stream's own end.
  EXPECT_EQ(Read({'D', 'V', 'L'}), kResultEndOfData);
  std::vector<uint8_t> whole = W1();
  EXPECT_EQ(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + 20)), kResultEndOfData);
}

TEST_F(DocumentFileTest, HeaderRecordsThatRefuseTheDocument) {
  // Chunk 901 where 900 belongs.
  Bytes wrongId;
  wrongId.Raw({'D', 'V', 'L', '4'}).Chunk(kChunkDocumentEnd, DocumentHeaderRecord(4, 1, 0, 0));
  EXPECT_EQ(Read(wrongId.v), kResultOtherVersion);
  // A minimum reader version of 5, before any section is read.
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0, 5), {PageSection(W1PageStream())})),
            kResultOtherVersion);
  // A newer format version reads nothing and then has nothing: 34.
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(5, 1, 0, 0), {PageSection(W1PageStream())})),
            kResultOtherVersion);
}

TEST_F(DocumentFileTest, AShortHeaderRecordReadsItsMissingFieldsAsZero) {
  Bytes shortRecord;
  shortRecord.Raw({'D', 'V', 'L', '4'}).Chunk(kChunkDocumentHeader, Bytes().U16({4, 1})).Append(PageSection(W1PageStream()));
  ASSERT_EQ(Read(shortRecord.v), kResultOk);
  EXPECT_EQ(document_->pageCount, 1);
  EXPECT_EQ(document_->showPageTabs, 0);
  EXPECT_EQ(document_->windowWidth, 50);  // at least 50
}

TEST_F(DocumentFileTest, MagicsOfOtherFormats) {
  struct Case {
    std::vector<uint8_t> bytes;
    ResultCode result;
  } cases[] = {
      {{'X', 'Y', 'Z', '!'}, kResultNotADocument},
      {{0, 0, 0x40, 0, 0, 11}, kResultNotADocument},
      {{0, 0, 1, 0, 0, 9}, kResultVersion1Or2},
      {{0, 0, 1, 0, 0, 13}, kResultOtherVersion},
      {{0, 0, 1, 0, 0, 11}, kResultOtherVersion},     // a byte-swapped previous version: not read by this build
      {{'D', 'V', 'L', 'k', 0, 0}, kResultOtherVersion},  // the previous version in this byte order: likewise
      {{'D', 'V', 'L', 'c', 0, 0, 0, 0, 0, 0, 0, 0}, kResultEndOfData},  // its one tool section cannot be read
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.result) << int(c.bytes[0]) << " " << int(c.bytes[2]);
}

TEST_F(DocumentFileTest, PageSectionDispositions) {
  // Too old a reader, refused: 34.
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {PageSection(W1PageStream(), 5, 1)})),
            kResultOtherVersion);
  // Too old a reader, open as a copy, in a two-page file: the page is skipped (11).
  Bytes second = W1PageStream();
  ASSERT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 2, 0, 0),
                               {PageSection(W1PageStream(), 5, 3), PageSection(second)})),
            kResultSectionsSkipped);
  EXPECT_TRUE(copy_);
  EXPECT_EQ(document_->changed, 1);
  EXPECT_EQ(document_->pageCount, 1);
  EXPECT_EQ(notice_, nullptr);
  // A disposition above 5 refuses.
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {PageSection(W1PageStream(), 5, 6)})),
            kResultOtherVersion);
}

TEST_F(DocumentFileTest, SectionsOfUnknownKind) {
  Bytes unknownSkip = SectionHeaderChunk(4, 1, 1, 3, 3, 3).Chunk(1234, Bytes().U32({7})).Empty(kChunkSectionEnd);
  ASSERT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 1), {PageSection(W1PageStream()), unknownSkip})),
            kResultSectionsSkipped);
  EXPECT_EQ(document_->pageCount, 1);
  EXPECT_TRUE(copy_);
  // The writer's refusal is honoured.
  Bytes unknownRefuse = SectionHeaderChunk(9, 1, 1, 1, 3, 3).Empty(kChunkSectionEnd);
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 1), {PageSection(W1PageStream()), unknownRefuse})),
            kResultOtherVersion);
}

TEST_F(DocumentFileTest, DamagedSectionHeaders) {
  // Without its third notice, and a chunk other than 902 where a section begins.
  Bytes missing = Bytes().Chunk(kChunkSectionHeader, Bytes().U16({1, 4, 4, 1, 1, 2, 0, 0}).U32({0, 0}));
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {missing.Append(W1PageStream())})), kResultDamaged);
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {W1PageStream()})), kResultDamaged);
  // A page section whose 903 is missing.
  Bytes noEnd = SectionHeaderChunk(1, 4, 4, 1, 1, 2).Append(W1PageStream());
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {noEnd})), kResultDamaged);
}

TEST_F(DocumentFileTest, AHeaderCountingOneSectionTooManyOpensAsACopy) {
  std::vector<uint8_t> bytes = DocumentBytes(DocumentHeaderRecord(4, 2, 0, 0), {PageSection(W1PageStream())});
  bytes.resize(bytes.size() - 8);  // no 901 either
  EXPECT_EQ(Read(bytes), kResultSectionsSkipped);
  EXPECT_TRUE(copy_);
  EXPECT_EQ(document_->pageCount, 1);
}

TEST_F(DocumentFileTest, TheWritersSectionNoticesComeBackWithTheirCode) {
  // A page section of newer content, with the notice a newer writer gave it.
  Bytes newer;
  newer.Chunk(kChunkSectionHeader, Bytes()
                                       .U16({1, 5, 4, 1, 1, 3, 0, 0})
                                       .U32({0, 0})
                                       .U16({5})
                                       .Text("Newer")
                                       .Raw({0}));
  newer.Append(W1PageStream()).Empty(kChunkSectionEnd);
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {newer})), kResultOk);
  EXPECT_TRUE(copy_);  // disposition 3
  EXPECT_EQ(document_->changed, 1);
  EXPECT_STREQ(notice_, "Newer");

  // The same notice with a refusal: 34, and the notice is given.
  Bytes refused;
  refused.Chunk(kChunkSectionHeader,
                Bytes().U16({1, 4, 5, 1, 1, 2, 0, 0}).U32({0}).U16({4}).Text("Stop").Raw({0, 0}).U32({0}));
  refused.Append(W1PageStream()).Empty(kChunkSectionEnd);
  EXPECT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {refused})), kResultOtherVersion);
  EXPECT_STREQ(notice_, "Stop");
}

TEST_F(DocumentFileTest, ToolSections) {
  SketchDocument* written = MakeSceneDocument(3);
  Sketch* tool = NewSketch(0, nullptr);
  {
    ScopedCurrentPage current(tool);
    SketchObject* a = FreePoint(0, 0);
    SketchObject* b = FreePoint(10, 0);
    BuildObject(kCodeSegment, {a, b});
    tool->givensMap = static_cast<GivenEntry*>(EngineAlloc(2 * sizeof(GivenEntry), 0));
    tool->givensMap[0] = {a->handle, a->type};
    tool->givensMap[1] = {b->handle, b->type};
    tool->givenCount = 2;
  }
  ASSERT_EQ(AttachDocumentItem(written, tool, kDocumentTools), kResultOk);
  ResultCode result = 0;
  std::vector<uint8_t> bytes = Write(written, false, &result);
  EXPECT_EQ(result, kResultOk);
  ASSERT_EQ(Read(bytes), kResultOk);
  ASSERT_EQ(layers::ToolCount(document_->tools), 1);
  Sketch* read = nullptr;
  ASSERT_EQ(layers::AcquireTool(document_->tools, 0, &read), kResultOk);
  layers::ReleaseTool(document_->tools, 0);
  EXPECT_EQ(read->toolObjectCount, 3);
  EXPECT_EQ(read->givenCount, 2);
  EXPECT_EQ(ObjectFromHandle(read->givensMap[0].object), read->toolObjects[0]);
  EXPECT_EQ(read->toolObjects[2]->scriptIndex, 2);

  // Without the document's page: 40; as a Tool Folder document: 0 and the tool.
  RemoveDocumentItem(written, 0, kDocumentPages, true);
  std::vector<uint8_t> toolsOnly = Write(written, false, &result);
  EXPECT_EQ(Read(toolsOnly), kResultNoSketches);
  EXPECT_EQ(Read(toolsOnly, true), kResultOk);
  EXPECT_EQ(layers::ToolCount(document_->tools), 1);
  EXPECT_EQ(document_->pageCount, 0);
  FreeSketchDocument(written);
}

TEST_F(DocumentFileTest, AToolOfWrittenVersion3IsSkippedAndThePagesOpen) {
  Bytes oldTool = SectionHeaderChunk(2, 3, 3, 3, 3, 4).Chunk(kChunkClipHeader, Bytes().U32({0, 0, 0, 0, 0, 0, 0, 0, 0}));
  oldTool.Empty(kChunkSectionEnd);
  ASSERT_EQ(Read(DocumentBytes(DocumentHeaderRecord(4, 1, 1, 0), {PageSection(W1PageStream()), oldTool})),
            kResultSectionsSkipped);
  EXPECT_EQ(document_->pageCount, 1);
  EXPECT_EQ(layers::ToolCount(document_->tools), 0);
}

TEST_F(DocumentFileTest, MenuBlocksRoundTripByteForByte) {
  SketchDocument* written = MakeSceneDocument(3);
  const uint8_t block[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(AddMenuBlock(written, block, sizeof block), kResultOk);
  ASSERT_EQ(AddMenuBlock(written, block, 2), kResultOk);
  RemoveDocumentItem(written, 1, kDocumentMenuBlocks, false);  // an empty entry is not written
  std::vector<uint8_t> bytes = Write(written);
  FreeSketchDocument(written);
  ASSERT_EQ(Read(bytes), kResultOk);
  ASSERT_EQ(document_->menuBlockCount, 1);
  ASSERT_EQ(document_->menuBlocks[0].length, 6);
  EXPECT_EQ(std::memcmp(document_->menuBlocks[0].bytes, block, 6), 0);
}

TEST_F(DocumentFileTest, EveryConstructionRoundTripsByteForByte) {
  SketchDocument* written = MakeSceneDocument(2);
  written->currentPage = written->pages[1];
  written->showPageTabs = 0;
  ResultCode result = -1;
  std::vector<uint8_t> first = Write(written, false, &result);
  EXPECT_EQ(result, kResultOk);
  ASSERT_EQ(Read(first), kResultOk);
  EXPECT_FALSE(copy_);
  std::vector<uint8_t> second = Write(document_, false, &result);
  EXPECT_EQ(result, kResultOk);
  EXPECT_EQ(first, second);
  // The pages keep their order, ids, names and objects.
  ASSERT_EQ(document_->pageCount, 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Page(i)->pageId, written->pages[i]->pageId);
    EXPECT_STREQ(Page(i)->name, written->pages[i]->name);
    EXPECT_EQ(Objects(Page(i)).size(), Objects(written->pages[i]).size());
  }
  EXPECT_EQ(document_->windowWidth, 800);
  EXPECT_EQ(document_->showPageTabs, 0);
  EXPECT_EQ(GetCurrentPageIndex(document_), 1);
  FreeSketchDocument(written);
}

// A large page (every construction, then 30 000 points, segments and
// midpoints with their automatic labels) is written to the very bytes the
// writer has always made for it, and reads back to the same bytes: the
// checksum guards the writer's output at a size where its tables, its
// numbering and the memory stream's blocks all grow.
TEST_F(DocumentFileTest, ALargePageIsWrittenToTheSameBytesAsAlways) {
  SketchDocument* written = MakeSceneDocument(1);
  {
    ScopedCurrentPage current(written->pages[0]);
    BuildLargePage(30000);
  }
  ResultCode result = -1;
  std::vector<uint8_t> first = Write(written, false, &result);
  EXPECT_EQ(result, kResultOk);
  uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (uint8_t b : first) hash = (hash ^ b) * 1099511628211u;
  EXPECT_EQ(first.size(), kLargePageBytes);
  EXPECT_EQ(hash, kLargePageHash);
  ASSERT_EQ(Read(first), kResultOk);
  EXPECT_EQ(Write(document_, false, &result), first);
  FreeSketchDocument(written);
}

TEST_F(DocumentFileTest, TheHandheldVariant) {
  SketchDocument* written = MakeSceneDocument(2);
  SetDocumentChanged(written, 1);
  ResultCode result = 0;
  std::vector<uint8_t> bytes = Write(written, true, &result);
  EXPECT_GE(result, kResultHandheldSave);
  EXPECT_FALSE(IsFatalError(result));
  CommitSavedState(written, result, true);
  EXPECT_TRUE(DocumentIsModified(written));  // a handheld save is not a save of the document
  FreeSketchDocument(written);
  // Version 1 reads as an older format: a copy.
  ASSERT_EQ(Read(bytes), kResultOlderFormat);
  EXPECT_TRUE(copy_);
  EXPECT_EQ(document_->pageCount, 2);
  EXPECT_EQ(layers::ToolCount(document_->tools), 0);
  // Written again in the handheld variant, it gives the same bytes.
  EXPECT_EQ(Write(document_, true), bytes);
}

TEST_F(DocumentFileTest, ReadingTheSameFileTwiceGivesTheSameObjects) {
  SketchDocument* written = MakeSceneDocument(1);
  std::vector<uint8_t> bytes = Write(written);
  FreeSketchDocument(written);
  ASSERT_EQ(Read(bytes), kResultOk);
  SketchDocument* first = document_;
  document_ = nullptr;
  ASSERT_EQ(Read(bytes), kResultOk);
  auto a = Objects(first->pages[0]), b = Objects(Page(0));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->constructionCode, b[i]->constructionCode);
    EXPECT_EQ(a[i]->type, b[i]->type);
    EXPECT_EQ(a[i]->defined, b[i]->defined);
    EXPECT_EQ(a[i]->bounds.left, b[i]->bounds.left);
    EXPECT_EQ(a[i]->bounds.bottom, b[i]->bounds.bottom);
  }
  FreeSketchDocument(first);
}

TEST_F(DocumentFileTest, ReadingShortOfMemoryFailsWithNothingLeftBehind) {
  SketchDocument* written = MakeSceneDocument(2);
  std::vector<uint8_t> bytes = Write(written);
  FreeSketchDocument(written);
  ResultCode result = kResultOutOfMemory;
  int64_t n = 0;
  for (; result == kResultOutOfMemory && n < 20000; ++n) {
    int64_t before = EngineLiveBlocks();
    AllocFaultPlan plan{.succeedFirst = n};
    result = Read(bytes, false, &plan);
    if (result == kResultOutOfMemory) {
      ASSERT_EQ(document_, nullptr) << n;
      ASSERT_EQ(EngineLiveBlocks(), before) << n;
    } else {
      ASSERT_EQ(result, kResultOk) << n;
    }
  }
  EXPECT_GT(n, 100);
  ASSERT_NE(document_, nullptr);
  EXPECT_EQ(Write(document_), bytes);
}

}  // namespace
