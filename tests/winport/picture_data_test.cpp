// Pictures in record streams: their chunks in page streams read and written
// back, chunk by chunk, copied, and left out of the handheld layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/document/document_layout.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/storage/dib_chunk.h"
#include "core/storage/packed_dib.h"
#include "core/storage/record_header.h"
#include "core/storage/record_stream.h"
#include "kinds/data/picture_kind_data.h"
#include "kinds/pictures/pictures.h"
#include "platform/dib_image.h"
#include "resources/construction_code_ids.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/sketch_harness.h"
#include "tests/support/test_dibs.h"
#include "winport/picture_data.h"

namespace {

// Three pixels of 24 bits are 9 bytes, padded to 12 in a DIB row, so mistakes in the row padding
// show up. No two pixels are alike.
const uint32_t kSix[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};  // 3 x 2

/* Metafile bits no player reads here: an EMR_HEADER's first words and a pattern. */
GlobalHandle OpaqueMetafile(size_t size) {
  std::vector<uint8_t> bits(size);
  // The step of 7 is odd, so a byte value comes back only after 256 bytes and a shifted copy does
  // not compare equal.
  for (size_t i = 0; i < size; ++i) bits[i] = static_cast<uint8_t>(i * 7 + 3);
  // Overwrites the start of the pattern with record type 1, so the size must be at least 4.
  StoreLE32(bits.data(), 1);
  return TestDibBlock(bits);
}

// Puts the picture functions into the services table, through which whole pages are written and
// read with the pictures' chunks. The helpers make pictures and pick their chunks out of a written
// stream, so that a page can be written, read back and written again for comparison.
class PictureStreamTest : public DocumentTest {
 protected:
  PictureStreamTest() {
    UiServices& s = ui_.Services();
    s.SetPictureData = winport::SetPictureData;
    s.FreePictureData = winport::FreePictureData;
    s.WritePictureChunks = winport::WritePictureChunks;
    s.ReadPictureChunk = winport::ReadPictureChunk;
  }

  /* A picture on the current page of the construction, given the image; its frame from the image at (x, y). */
  SketchObject* Picture(int32_t code, std::initializer_list<SketchObject*> parents, GlobalHandle dib,
                        GlobalHandle metafile = nullptr, int16_t x = 0, int16_t y = 0) {
    HandleList list = 0;
    for (SketchObject* p : parents) ListAppendObject(&list, p);
    CreationSpec spec{code, 0, kShown, kKindPicture, kLineNormal, kTypePicture, 0xFFFFFF};
    int32_t status = 0;
    SketchObject* picture = CreateObjectNoUndo(&spec, nullptr, list, 0, nullptr, &status, false);
    EXPECT_NE(picture, nullptr);
    // The frame starts empty at (x, y) and gets its size from the image and the recompute: 3 x 2
    // pixels at (10, 20) end as {10, 20, 13, 22}.
    picture->bounds = {x, y, x, y};
    // The metafile comes first in PictureData, the reverse of this helper's parameters.
    PictureData data{metafile, dib};
    winport::SetPictureData(picture, &data);
    // Runs after the image is set, because the frame of a picture with parents is worked out from
    // their points.
    RecomputeObject(picture, nullptr, false);
    return picture;
  }
  static const PictureKindData& Data(const SketchObject* p) { return *PictureOf(p); }
  /* The picture chunks of a page stream (ids 8000 to 8002 and the pictures' records 2216 and 2316), in order. */
  static std::vector<std::vector<uint8_t>> PictureChunks(const std::vector<uint8_t>& stream) {
    std::vector<std::vector<uint8_t>> chunks;
    // A chunk is a length and an id, four bytes each and little-endian, followed by the data. The
    // length leaves out those 8 bytes, so 4 bytes of data move the position by 12.
    for (size_t at = 0; at + 8 <= stream.size();) {
      const uint32_t length = LoadLE32(stream.data() + at), id = LoadLE32(stream.data() + at + 4);
      const uint32_t geometry = kChunkGeometry + uint32_t{kKindPicture};
      const uint32_t sizes = kChunkKindData + uint32_t{kKindPicture};
      if ((id >= kChunkPictureMetafile && id <= kChunkPictureDib) || id == geometry || id == sizes) {
        // The head is copied along with the data, so comparing two lists also compares ids and
        // lengths.
        chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      }
      at += 8 + length;
    }
    return chunks;
  }
  static std::vector<SketchObject*> Pictures(const Sketch* page) {
    std::vector<SketchObject*> found;
    for (SketchObject* o : OrderOf(page)) {
      if (o->kind == kKindPicture) found.push_back(o);
    }
    return found;
  }
};

TEST_F(PictureStreamTest, FreePinnedAndFramedPicturesComeBackByteForByte) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  const std::vector<uint8_t> dib = MakeTestDib({40, 24}, 3, 2, kSix);
  SketchObject* free = Picture(kCodeIndependent, {}, TestDibBlock(dib), nullptr, 10, 20);
  SketchObject* pinned = Picture(kCodePictureAtPoint, {MakeFreePoint(100, 50)}, TestDibBlock(dib));
  PictureKindData* p = PictureOf(pinned);
  p->width = 40;  // resized: the natural size stays the image's
  p->height = 30;
  // The frame follows the new size only after a recompute: from (100, 50) it then reaches (140,
  // 80).
  RecomputeObject(pinned, nullptr, false);
  Picture(kCodePictureBetweenPoints, {MakeFreePoint(200, 210), MakeFreePoint(260, 250)}, TestDibBlock(dib));
  ASSERT_EQ(free->bounds.right, 13);

  const std::vector<uint8_t> written = WriteStream(page, false);
  Sketch* back = nullptr;
  ASSERT_EQ(ReadStream(written, NativeLayout(kStreamDocument), &back), kResultOk);
  const std::vector<SketchObject*> read = Pictures(back);
  ASSERT_EQ(read.size(), 3u);
  // In order: the image's size at a free position, the resized picture at its point, and the frame
  // spanned by two points, which ignores the image's size.
  const Rect16 frames[] = {{10, 20, 13, 22}, {100, 50, 140, 80}, {200, 210, 260, 250}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&read[i]->bounds, &frames[i], sizeof(Rect16)), 0) << i;
    EXPECT_EQ(TestBlockBytes(Data(read[i]).data.dib), dib) << i;
    // The natural size is that of the image in all three, though two of the frames differ from it.
    EXPECT_EQ(Data(read[i]).naturalWidth, 3) << i;
  }
  EXPECT_EQ(Data(read[1]).width, 40);
  // Reading and writing again must give the same picture chunks. The rest of the stream is not
  // part of this comparison.
  EXPECT_EQ(PictureChunks(WriteStream(back, false)), PictureChunks(written));
}

TEST_F(PictureStreamTest, MetafileBitsAreKeptAsReadBeforeTheirDib) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  GlobalHandle metafile = OpaqueMetafile(120);
  // Copied before the handle is given to the picture, so the comparison does not depend on what
  // becomes of the block.
  const std::vector<uint8_t> bits = TestBlockBytes(metafile);
  const std::vector<uint8_t> dib = MakeTestDib({124, 32, 3, false, {0xFF0000, 0xFF00, 0xFF}}, 3, 2, kSix);
  Picture(kCodeIndependent, {}, TestDibBlock(dib), metafile);
  Picture(kCodeIndependent, {}, nullptr, OpaqueMetafile(64), 50, 50);  // only metafile bits
  const std::vector<uint8_t> written = WriteStream(page, false);
  std::vector<uint32_t> ids = ChunkIds(written);
  std::vector<uint32_t> pictureChunks;
  for (uint32_t id : ids) {
    if (id >= kChunkPictureMetafile && id <= kChunkPictureDib) pictureChunks.push_back(id);
  }
  // The first picture writes 8000 and 8002, the second just 8000. A reader must therefore accept a
  // picture without a DIB.
  EXPECT_EQ(pictureChunks, (std::vector<uint32_t>{8000, 8002, 8000})) << "the metafile first; no DIB is made of one";
  EXPECT_EQ(ChunkData(written, kChunkPictureMetafile), bits);

  Sketch* back = nullptr;
  ASSERT_EQ(ReadStream(written, NativeLayout(kStreamDocument), &back), kResultOk);
  const std::vector<SketchObject*> read = Pictures(back);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(TestBlockBytes(Data(read[0]).data.metafile), bits);
  EXPECT_EQ(TestBlockBytes(Data(read[0]).data.dib), dib);
  EXPECT_EQ(Data(read[1]).data.dib, nullptr);
  EXPECT_EQ(PictureChunks(WriteStream(back, false)), PictureChunks(written));
}

TEST_F(PictureStreamTest, TheHandheldLayoutLeavesPicturesOut) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  MakeFreePoint(5, 5);
  Picture(kCodeIndependent, {}, TestDibBlock(MakeTestDib({40, 24}, 3, 2, kSix)));
  Picture(kCodePictureAtPoint, {MakeFreePoint(9, 9)}, TestDibBlock(MakeTestDib({40, 24}, 3, 2, kSix)));
  ResultCode result = kResultOk;
  // The third argument asks for the handheld layout. The stream is still written; the result code
  // alone reports that objects are missing from it.
  const std::vector<uint8_t> written = WriteStream(page, false, true, &result);
  EXPECT_EQ(result, kResultObjectsLeftOut);
  std::vector<uint32_t> ids = ChunkIds(written);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kChunkPictureDib), 0);
  // The point a picture was pinned to stays, although the picture itself is left out.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kChunkObjectHeader), 2) << "the two points";
}

// Feeds single chunks to the reader. Chunk appends them to a stream in memory, the test seeks back
// to the start, and each Next reads one chunk into picture_, which begins without an image. What
// one call leaves in the picture and the stream position is what the following call meets.
class PictureChunkTest : public PictureStreamTest {
 protected:
  void SetUp() override {
    page_ = NewPage();
    // The helper creates on the current page, so the new page has to be made current before the
    // picture is.
    current_ = SetCurrentPage(page_);
    picture_ = Picture(kCodeIndependent, {}, nullptr);
    ASSERT_EQ(StreamOpenMemory(0, &stream_), kResultOk);
  }
  void TearDown() override {
    StreamDiscard(stream_);
    SetCurrentPage(current_);
  }
  void Chunk(uint32_t id, const std::vector<uint8_t>& data) {
    ASSERT_EQ(StreamWriteChunk(stream_, static_cast<uint32_t>(data.size()), id, data.data()), kResultOk);
  }
  /* The DibChunk of the DIB: {tag, version 2, length} big-endian and the DIB. */
  static std::vector<uint8_t> DibChunk(const std::vector<uint8_t>& dib) {
    // This inner header is big-endian, unlike the chunk head around it. A DIB of 64 bytes has the
    // length bytes 0, 0, 0, 0x40.
    std::vector<uint8_t> d = {0x20, 0x44, 0x49, 0x42, 0, 0, 0, 2};
    const auto n = static_cast<uint32_t>(dib.size());
    d.insert(d.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    d.insert(d.end(), dib.begin(), dib.end());
    return d;
  }
  ResultCode Next() { return winport::ReadPictureChunk(stream_, picture_, nullptr); }
  int32_t Position() {
    int32_t at = -1;
    StreamTell(stream_, &at);
    return at;
  }

  Sketch* page_ = nullptr;
  // The page that was current before SetUp, put back by TearDown; not the one under test.
  Sketch* current_ = nullptr;
  SketchObject* picture_ = nullptr;
  StreamHandle stream_ = 0;
};

TEST_F(PictureChunkTest, EachChunkIsTakenOnceAndTheStreamKeepsStep) {
  const std::vector<uint8_t> topDown = MakeTestDib({40, 24, 0, true}, 3, 2, kSix);
  Chunk(8001, {1, 2, 3, 4});
  Chunk(kChunkPictureDib, DibChunk(topDown));
  // A second DIB with another depth, so that the depth found afterwards tells which of the two was
  // kept.
  Chunk(kChunkPictureDib, DibChunk(MakeTestDib({40, 8}, 3, 2, kSix)));
  Chunk(kChunkPictureMetafile, {});
  Chunk(kChunkPictureMetafile, {1, 0, 0, 0, 9, 9});
  ASSERT_EQ(StreamSeek(stream_, 0, SEEK_SET), kResultOk);
  EXPECT_EQ(Next(), kResultRecordLong) << "an id of no picture chunk";
  // The head of 8 bytes and the 4 of data are both passed, although the chunk was refused. Without
  // that the next call would take data for a chunk head.
  EXPECT_EQ(Position(), 12);
  ASSERT_EQ(Next(), kResultOk);
  EXPECT_EQ(TestBlockBytes(Data(picture_).data.dib), MakeTestDib({40, 24}, 3, 2, kSix)) << "turned bottom-up";
  EXPECT_EQ(Data(picture_).naturalWidth, 3);
  EXPECT_EQ(Data(picture_).naturalHeight, 2);
  EXPECT_EQ(Data(picture_).width, 3) << "a picture without sizes takes its image's";
  EXPECT_EQ(Next(), kResultOk) << "a second DIB is passed over";
  // Offset 14 of the header is the bit depth: still 24 from the first DIB, not 8.
  EXPECT_EQ(LoadLE16(DibHeader(Data(picture_).data.dib) + 14), 24);
  EXPECT_EQ(Next(), kResultRecordLong) << "empty metafile bits";
  EXPECT_EQ(Data(picture_).data.metafile, nullptr);
  // The empty chunk before did not count as the picture's metafile, so this one is still taken.
  ASSERT_EQ(Next(), kResultOk);
  EXPECT_EQ(TestBlockBytes(Data(picture_).data.metafile), (std::vector<uint8_t>{1, 0, 0, 0, 9, 9}));
  EXPECT_EQ(Next(), kResultEndOfData);
}

TEST_F(PictureChunkTest, MetafileBitsPastTheStreamAllocateNothing) {
  // A chunk header promising 1 MB of metafile bits with 4 bytes behind it.
  uint8_t head[12] = {};
  // Written as raw bytes, because the Chunk helper would store a length that matches its data.
  StoreLE32(head, 1u << 20);
  StoreLE32(head + 4, kChunkPictureMetafile);
  ASSERT_EQ(StreamWrite(stream_, head, sizeof head), kResultOk);
  ASSERT_EQ(StreamSeek(stream_, 0, SEEK_SET), kResultOk);
  const uint64_t refused = EngineInjectedFailures();
  {
    // Requests above 4096 bytes fail and are counted while this is in scope. An unchanged count
    // afterwards shows that the megabyte was never asked for: the length is held against the
    // stream before memory is allocated.
    ScopedAllocFaults faults({.failAbove = 4096});
    EXPECT_EQ(Next(), kResultRecordLong);
  }
  EXPECT_EQ(EngineInjectedFailures(), refused);
  EXPECT_EQ(Data(picture_).data.metafile, nullptr);
}

TEST_F(PictureChunkTest, CopyingAPictureGivesTheSameImage) {
  // Run-coded with 4 bits a pixel. The copy must keep this form and not unpack it.
  const std::vector<uint8_t> dib = MakeTestDib({40, 4, 2}, 3, 2, kSix);
  SketchObject* source = Picture(kCodeIndependent, {}, TestDibBlock(dib), OpaqueMetafile(40));
  // End of data is the good outcome here, also for a source without an image below.
  EXPECT_EQ(CopyPictureData(picture_, source), kResultEndOfData);
  EXPECT_EQ(TestBlockBytes(Data(picture_).data.dib), dib);
  EXPECT_EQ(TestBlockBytes(Data(picture_).data.metafile), TestBlockBytes(Data(source).data.metafile));
  SketchObject* empty = Picture(kCodeIndependent, {}, nullptr);
  SketchObject* target = Picture(kCodeIndependent, {}, nullptr);
  EXPECT_EQ(CopyPictureData(target, empty), kResultEndOfData);
  EXPECT_FALSE(HasPictureImage(Data(target).data));
}

TEST_F(PictureChunkTest, ABitmapIsWrittenAsADibOfItsDepth) {
  PixelImage bitmap;
  bitmap.width = 2;
  bitmap.height = 1;
  bitmap.bitsPerPixel = 24;
  bitmap.stride = 8;
  // Red comes first in these bytes, while a 24-bit DIB stores blue first, so writing has to swap
  // them. The last two bytes pad the row of 6 to the stride of 8.
  bitmap.pixels = {255, 0, 0, 0, 0, 255, 0, 0};  // red, blue
  ASSERT_EQ(winport::WriteBitmapDibChunk(stream_, bitmap), kResultOk);
  ASSERT_EQ(StreamSeek(stream_, 0, SEEK_SET), kResultOk);
  ASSERT_EQ(Next(), kResultOk);
  const uint32_t colours[] = {0xFF0000, 0x0000FF};
  EXPECT_EQ(TestBlockBytes(Data(picture_).data.dib), MakeTestDib({40, 24}, 2, 1, colours));
  bitmap.bitsPerPixel = 12;
  EXPECT_EQ(winport::WriteBitmapDibChunk(stream_, bitmap), kResultDataMissing) << "no such depth";
}

TEST(PictureDataTest, AMetafileFrameGivesItsSizeAtTheResolution) {
  std::vector<uint8_t> header(88, 0);
  StoreLE32(header.data(), 1);
  const int32_t frame[4] = {-1270, 0, 1270, 5080};  // 0.01 mm: one inch wide, two high
  // The frame is four 32-bit numbers from offset 24: left, top, right, bottom. An inch is 2540 of
  // its units, so 1270 - (-1270) = 2540 gives 100 pixels at 100 dpi, and 5080 gives 200. The
  // negative left edge shows that the width is a difference and not just the right edge.
  for (int i = 0; i < 4; ++i) StoreLE32(header.data() + 24 + 4 * i, static_cast<uint32_t>(frame[i]));
  GlobalHandle bits = TestDibBlock(header);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(winport::MetafileFrameSize(bits, 100, &w, &h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
  StoreLE32(GlobalHandleData(bits), 2);
  EXPECT_FALSE(winport::MetafileFrameSize(bits, 100, &w, &h)) << "no header record";
  FreeGlobalHandle(bits);
}

}  // namespace
