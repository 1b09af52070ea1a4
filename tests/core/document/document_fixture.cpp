/*
 * Builds document files byte by byte and carries them through the reader and writer for the tests.
 * The free functions nest chunks into objects, page streams, sections and whole documents, mostly
 * without checking that counts agree with contents, so damage can be written on purpose. The
 * fixture's methods turn such bytes into memory streams and take written streams back as bytes.
 * Its latest document and notice last until the next Read or the destructor, while sketches from
 * ReadStream and NewPage collect in a list that the destructor disposes of.
 */
#include "tests/core/document/document_fixture.h"

#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/document/document_file.h"
#include "core/document/page_stream.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/storage/record_header.h"
#include "core/storage/record_stream.h"
#include "tests/support/test_page.h"

namespace {

/* A memory stream that reads a copy of the bytes. */
StreamHandle OpenBytes(const std::vector<uint8_t>& bytes) {
  // Empty input still gets a one-byte block, so the stream opens on a real allocation with length
  // 0. The callers end the stream with StreamDiscard.
  void* block = EngineAlloc(bytes.empty() ? 1 : bytes.size(), 0);
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  StreamHandle h = 0;
  EXPECT_EQ(StreamOpenOnBlock(block, static_cast<int32_t>(bytes.size()), &h), kResultOk);
  return h;
}

/* The contents of a memory stream written to, which is closed and taken. */
std::vector<uint8_t> TakeBytes(StreamHandle h) {
  StreamClose(h, nullptr);
  int32_t length = 0;
  auto* data = static_cast<uint8_t*>(StreamTakeContents(h, &length));
  // A stream that yields no contents is discarded here, and the caller sees an empty vector.
  if (!data) {
    StreamDiscard(h);
    return {};
  }
  std::vector<uint8_t> bytes(data, data + length);
  EngineFree(data);
  return bytes;
}

}  // namespace

// --- Bytes ---------------------------------------------------------------------------------

Bytes& Bytes::Raw(std::initializer_list<uint8_t> bytes) {
  v.insert(v.end(), bytes);
  return *this;
}

Bytes& Bytes::Append(const Bytes& other) {
  v.insert(v.end(), other.v.begin(), other.v.end());
  return *this;
}

Bytes& Bytes::U16(std::initializer_list<uint16_t> values) {
  // Low byte first on every host: 0x8001 becomes 01 80.
  for (uint16_t x : values) Raw({static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8)});
  return *this;
}

Bytes& Bytes::U32(std::initializer_list<uint32_t> values) {
  for (uint32_t x : values) U16({static_cast<uint16_t>(x), static_cast<uint16_t>(x >> 16)});
  return *this;
}

Bytes& Bytes::F64(double value) {
  uint8_t b[8];
  // Copies the host's own representation of the double, whereas U16 and U32 shift their bytes out
  // in a fixed order.
  std::memcpy(b, &value, sizeof b);
  v.insert(v.end(), b, b + 8);
  return *this;
}

Bytes& Bytes::Text(const std::string& text) {
  v.insert(v.end(), text.begin(), text.end());
  return *this;
}

Bytes& Bytes::Chunk(uint32_t id, const Bytes& data) {
  // The length comes before the id and leaves out these eight bytes: two doubles give length 16
  // and a chunk of 24 bytes.
  U32({static_cast<uint32_t>(data.size()), id});
  return Append(data);
}

Bytes& Bytes::Empty(uint32_t id) { return U32({0, id}); }

// --- W1 ---------------------------------------------------------------------------------------

Bytes W1PageStream(const W1Options& o) {
  Bytes s;
  // The data is 36 bytes, 44 with its chunk header. The object count is written as given although
  // three objects follow, so a count of 4 promises one more than is stored.
  s.Chunk(kChunkPageHeader,
          Bytes().U32({0}).U16({0, 0, 0x8001, 0}).U32({0}).U16({1, 1, 0, 0}).U32({o.objectCount, 0, 0}));
  auto point = [&](double x, uint16_t headerBytes) {
    Bytes header = Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0xFF, 0, 0, 0});
    // The full header is 16 bytes with the colour in the last four. A size of 12 drops the colour,
    // 14 halves it, and 11 also cuts into the sixth word.
    header.v.resize(headerBytes);
    s.Chunk(kChunkObjectHeader, header);
    s.Chunk(kChunkGeometry + 1, Bytes().F64(x).F64(100));
    s.Empty(kChunkObjectEnd);
  };
  point(100, o.objectHeaderBytes);
  // The second point keeps its full header, so a shortened size affects the first object alone.
  point(200, 16);
  s.Chunk(o.segmentHeaderId, Bytes().U16({2, 0, 0, o.segmentKind, 14, 1}).Raw({0, 0, 0x80, 0}));
  // The parents 1 and 2 are the two points, counted from 1. The chunk holds two entries whatever
  // the count says, so a count of 5 reaches beyond its 12 bytes.
  s.Chunk(kChunkParents, Bytes().U32({o.parentCount, 1, 2}));
  if (o.segmentEnd) s.Empty(kChunkObjectEnd);
  s.Empty(kChunkPageEnd);
  return s;
}

Bytes DocumentHeaderRecord(uint16_t version, uint16_t pages, uint16_t tools, uint16_t menus, uint16_t minimum,
                           uint16_t current) {
  // Fourteen words, 28 bytes. The section counts are not derived from the sections that follow,
  // which lets a test announce two pages and supply one.
  return Bytes().U16({version, pages, tools, menus, 0, 0, 1, minimum, current, 800, 600, 3, 0, 0});
}

Bytes SectionHeaderChunk(uint16_t kind, uint16_t written, uint16_t minimum, uint16_t unknownKind,
                         uint16_t readerTooOld, uint16_t contentNewer) {
  // Each zero in the last group is one empty notice: a length word of 0 and two zero bytes. By
  // comparison, "Stop" takes a length word of 4, its letters and two zero bytes.
  return Bytes().Chunk(kChunkSectionHeader, Bytes()
                                                .U16({kind, written, minimum, unknownKind, readerTooOld, contentNewer, 0, 0})
                                                .U32({0, 0, 0}));
}

std::vector<uint8_t> DocumentBytes(const Bytes& header, std::initializer_list<Bytes> sections) {
  Bytes b;
  b.Raw({'D', 'V', 'L', '4'}).Chunk(kChunkDocumentHeader, header);
  for (const Bytes& s : sections) b.Append(s);
  // The end marker is the last eight bytes, so a test can remove it by shortening the result by 8.
  b.Empty(kChunkDocumentEnd);
  return b.v;
}

Bytes PageSection(const Bytes& stream, uint16_t minimum, uint16_t readerTooOld) {
  // The written version stays 4. A minimum of 5 makes the reader too old, and readerTooOld then
  // decides: 1 refuses the document, 3 skips the page and opens a copy.
  return SectionHeaderChunk(1, 4, minimum, 1, readerTooOld, 2).Append(stream).Empty(kChunkSectionEnd);
}

std::vector<uint8_t> W1(const W1Options& options) {
  return DocumentBytes(DocumentHeaderRecord(4, 1, 0, 0), {PageSection(W1PageStream(options))});
}

Bytes PageHeaderChunk(uint32_t objects, uint32_t id, size_t bytes) {
  Bytes data = Bytes().U32({0}).U16({0, 0, 0x8002, 0}).U32({0}).U16({1, 1, 0, 0}).U32({objects, 0, 0});
  // Below 36 this cuts fields off the end; above 36 it adds zero bytes.
  data.v.resize(bytes);
  return Bytes().Chunk(id, data);
}

Bytes PointObject(double x, double y) {
  return Bytes()
      .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 1, 10, 1}).Raw({0xFF, 0, 0, 0}))
      .Chunk(kChunkGeometry + 1, Bytes().F64(x).F64(y))
      .Empty(kChunkObjectEnd);
}

// Parents are object numbers counted from 1, so both points must come earlier in the stream to be
// the ones meant.
Bytes SegmentObject(uint32_t first, uint32_t second, uint16_t storedCode) {
  return Bytes()
      .Chunk(kChunkObjectHeader, Bytes().U16({storedCode, 0, 0, 2, 14, 1}).Raw({0, 0, 0x80, 0}))
      .Chunk(kChunkParents, Bytes().U32({2, first, second}))
      .Empty(kChunkObjectEnd);
}

std::vector<uint8_t> Stream(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.Append(p);
  return b.v;
}

std::vector<std::vector<uint8_t>> ChunksOf(const std::vector<uint8_t>& stream, uint32_t id) {
  std::vector<std::vector<uint8_t>> found;
  // Steps from chunk to chunk by 8 plus the length, so bytes inside a chunk's data are not
  // mistaken for an id. A tail shorter than eight bytes ends the walk.
  for (size_t at = 0; at + 8 <= stream.size();) {
    uint32_t length = LoadLE32(stream.data() + at);
    if (LoadLE32(stream.data() + at + 4) == id) {
      found.emplace_back(stream.begin() + static_cast<ptrdiff_t>(at + 8),
                         stream.begin() + static_cast<ptrdiff_t>(at + 8 + length));
    }
    at += 8 + length;
  }
  return found;
}

Bytes CaptionObject(const Bytes& styleChunks) {
  return Bytes()
      .Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 0, 19, 1}).Raw({0, 0, 0, 0}))
      .Append(styleChunks)
      .Empty(kChunkObjectEnd);
}

Bytes FontChunk(uint16_t styleWord, const std::string& name, bool nul) {
  Bytes data = Bytes().U16({styleWord}).Text(name);
  if (nul) data.Raw({0});
  // Pads to an even length. Without the terminator, a five-letter name makes 7 bytes and still
  // gains a zero; a four-letter name makes 6 and ends with no zero.
  if (data.size() % 2) data.Raw({0});
  return Bytes().Chunk(kChunkFont, data);
}

Bytes StyleChunk(uint16_t fontIndex, uint16_t size) {
  return Bytes().Chunk(kChunkStyle, Bytes().U16({fontIndex, size, 2, 1, 1, 1, 1, 0, 0, 0}));
}

std::vector<uint8_t> ChunkData(const std::vector<uint8_t>& stream, uint32_t id) {
  for (size_t at = 0; at + 8 <= stream.size();) {
    uint32_t length = LoadLE32(stream.data() + at);
    if (LoadLE32(stream.data() + at + 4) == id) {
      auto begin = stream.begin() + static_cast<ptrdiff_t>(at + 8);
      // Gives the first match only, limited to the bytes left: a length of 20 with 12 bytes
      // remaining returns 12. An empty chunk and an absent one both give an empty vector.
      return {begin, begin + static_cast<ptrdiff_t>(std::min<size_t>(length, stream.size() - at - 8))};
    }
    at += 8 + length;
  }
  return {};
}

// --- The fixture ------------------------------------------------------------------------------

DocumentTest::DocumentTest() { StreamTableCreate(); }

DocumentTest::~DocumentTest() {
  FreeSketchDocument(document_);
  EngineFree(notice_);
  for (Sketch* s : sketches_) DisposeSketch(s);
}

// Frees the previous document and notice first, so pointers into them end here. A test that wants
// to keep a document sets document_ to null before reading again.
ResultCode DocumentTest::Read(const std::vector<uint8_t>& bytes, bool toolsOnly, const AllocFaultPlan* plan) {
  FreeSketchDocument(document_);
  EngineFree(notice_);
  document_ = nullptr;
  notice_ = nullptr;
  StreamHandle h = OpenBytes(bytes);
  // Set only after the input block and stream exist, so the plan's count starts with the reader's
  // own allocations. It is cleared before the stream is discarded.
  if (plan) SetAllocFaultPlan(*plan);
  ResultCode r = ReadDocument(h, &document_, &copy_, nullptr, &notice_, toolsOnly);
  ClearAllocFaultPlan();
  StreamDiscard(h);
  return r;
}

std::vector<uint8_t> DocumentTest::Write(SketchDocument* document, bool handheld, ResultCode* result) {
  StreamHandle h = 0;
  EXPECT_EQ(StreamOpenMemory(0, &h), kResultOk);
  ResultCode r = WriteDocument(h, document, handheld);
  if (result) *result = r;
  // The bytes are taken whatever the result code, and the document stays with the caller.
  return TakeBytes(h);
}

ResultCode DocumentTest::ReadStream(const std::vector<uint8_t>& bytes, const LayoutDescriptor& layout,
                                    Sketch** sketch) {
  StreamHandle h = OpenBytes(bytes);
  int32_t platform = 0;
  ResultCode r = ReadSketchStream(h, sketch, nullptr, false, layout, nullptr, &platform);
  StreamDiscard(h);
  // A sketch handed back along with an error code is registered too, so the destructor disposes of
  // it.
  if (*sketch) sketches_.push_back(*sketch);
  return r;
}

std::vector<uint8_t> DocumentTest::WriteStream(Sketch* sketch, bool clip, bool handheld, ResultCode* result) {
  StreamHandle h = 0;
  EXPECT_EQ(StreamOpenMemory(0, &h), kResultOk);
  // The handheld flag has no effect when a clip is written.
  ResultCode r = clip ? WriteSketchAsClip(h, sketch, nullptr) : WriteSketchAsDocument(h, sketch, handheld, nullptr);
  if (result) *result = r;
  return TakeBytes(h);
}

std::vector<uint32_t> DocumentTest::ChunkIds(const std::vector<uint8_t>& stream) {
  std::vector<uint32_t> ids;
  for (size_t at = 0; at + 8 <= stream.size();) {
    uint32_t length = LoadLE32(stream.data() + at);
    ids.push_back(LoadLE32(stream.data() + at + 4));
    at += 8 + length;
  }
  return ids;
}

Sketch* DocumentTest::NewPage() {
  Sketch* page = NewSketch(0, nullptr);
  EXPECT_NE(page, nullptr);
  // The fixture keeps ownership, so a test must not dispose of the page itself.
  sketches_.push_back(page);
  return page;
}

Sketch* DocumentTest::Page(int32_t index) const { return GetDocumentPage(document_, index); }

std::vector<SketchObject*> DocumentTest::Objects(const Sketch* page) { return OrderOf(page); }
