// Fixtures of the document tests: documents read from and written to
// memory with the construction kinds and the recording services installed,
// and the bytes of hand-made documents (the smallest useful document, "W1":
// one page with two free points and the segment between them, and its
// parts for variants).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/result_code.h"
#include "core/document/document_layout.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/page_fixture.h"

struct Sketch;
struct SketchDocument;
struct SketchObject;

// Little-endian bytes built piece by piece.
class Bytes {
 public:
  Bytes& Raw(std::initializer_list<uint8_t> bytes);
  Bytes& Append(const Bytes& other);
  Bytes& U16(std::initializer_list<uint16_t> values);
  Bytes& U32(std::initializer_list<uint32_t> values);
  Bytes& F64(double value);
  Bytes& Text(const std::string& text);  // the characters only
  /* A chunk {length, id, data}. */
  Bytes& Chunk(uint32_t id, const Bytes& data);
  Bytes& Empty(uint32_t id);
  size_t size() const { return v.size(); }
  std::vector<uint8_t> v;
};

// The parts of W1 a variant changes.
struct W1Options {
  uint32_t objectCount = 3;             // in the page header
  uint32_t segmentHeaderId = 2000;      // the segment's first chunk
  uint16_t segmentKind = 2;             // its stored kind
  uint32_t parentCount = 2;             // the count word of its parents chunk (which holds two numbers)
  bool segmentEnd = true;               // its 2007
  uint16_t objectHeaderBytes = 16;      // of the first point
};

/* The page stream of W1 (1000 to 1001). */
Bytes W1PageStream(const W1Options& options = {});

/* The 28-byte record of chunk 900. */
Bytes DocumentHeaderRecord(uint16_t version, uint16_t pages, uint16_t tools, uint16_t menus, uint16_t minimum = 4,
                           uint16_t current = 0);

/* A section header chunk (902) with three empty notices. */
Bytes SectionHeaderChunk(uint16_t kind, uint16_t written, uint16_t minimum, uint16_t unknownKind,
                         uint16_t readerTooOld, uint16_t contentNewer);

/* "DVL4", the header chunk and the sections as given, then 901. */
std::vector<uint8_t> DocumentBytes(const Bytes& header, std::initializer_list<Bytes> sections);

/* A page section: its header (dispositions 1, 1, 2 unless given), the stream, 903. */
Bytes PageSection(const Bytes& stream, uint16_t minimum = 4, uint16_t readerTooOld = 1);

/* The whole W1 document. */
std::vector<uint8_t> W1(const W1Options& options = {});

// Parts of page streams made by hand.
/* A page header chunk (1000, or 1002) of `bytes` bytes counting the objects. */
Bytes PageHeaderChunk(uint32_t objects, uint32_t id = kChunkPageHeader, size_t bytes = 36);
/* A free point at (x, y), red: 2000, 2201, 2007. */
Bytes PointObject(double x, double y);
/* A segment (or another construction code) on two object numbers. */
Bytes SegmentObject(uint32_t first, uint32_t second, uint16_t storedCode = 2);
/* The parts one after the other. */
std::vector<uint8_t> Stream(std::initializer_list<Bytes> parts);
/* The data of the first chunk of the id in a stream; empty when there is none. */
std::vector<uint8_t> ChunkData(const std::vector<uint8_t>& stream, uint32_t id);
/* The data of every chunk of the id in a stream, in order. */
std::vector<std::vector<uint8_t>> ChunksOf(const std::vector<uint8_t>& stream, uint32_t id);
/* A caption object made by hand (2000, the style chunks, 2007). */
Bytes CaptionObject(const Bytes& styleChunks);
/* A font chunk (1201): the style word and the face name, with its NUL unless not asked for, padded to even. */
Bytes FontChunk(uint16_t styleWord, const std::string& name, bool nul = true);
/* A style chunk (1203) of the font index and size, plain. */
Bytes StyleChunk(uint16_t fontIndex, uint16_t size);

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest();
  ~DocumentTest() override;

  /*
  ** Reads the bytes as a document into document_ (replacing one read
  ** before); copy_ and notice_ follow. With a plan, the reader's
  ** allocations fail by it.
  */
  ResultCode Read(const std::vector<uint8_t>& bytes, bool toolsOnly = false, const AllocFaultPlan* plan = nullptr);
  /* The document written into a memory stream; *result the writer's code. */
  std::vector<uint8_t> Write(SketchDocument* document, bool handheld = false, ResultCode* result = nullptr);
  /* A page stream alone into a new sketch (freed with the test). */
  ResultCode ReadStream(const std::vector<uint8_t>& bytes, const LayoutDescriptor& layout, Sketch** sketch);
  /* The sketch written as a page stream alone. */
  std::vector<uint8_t> WriteStream(Sketch* sketch, bool clip, bool handheld = false, ResultCode* result = nullptr);
  /* The chunk ids of a page stream, in order. */
  static std::vector<uint32_t> ChunkIds(const std::vector<uint8_t>& stream);

  /* A new page of no document, freed with the test. */
  Sketch* NewPage();
  Sketch* Page(int32_t index) const;
  static std::vector<SketchObject*> Objects(const Sketch* page);

  NoObjectLeft noObjectLeft_;
  RecordingUi ui_;
  FactoryPrefs prefs_;
  InstalledKinds kinds_;
  SketchDocument* document_ = nullptr;
  bool copy_ = false;
  char* notice_ = nullptr;
  std::vector<Sketch*> sketches_;
};
