/*
 * Exercises a stream layer that stores length-and-id chunks in files or in chains of memory
 * blocks, both reached through small integer handles. A fixture gives each test a fresh stream
 * table, its own temporary folder and a count of live engine blocks, which many tests compare
 * again at the end to find leaks. The early tests pin exact bytes, error codes and block sizes,
 * while injected allocation failures and broken descriptors drive the error paths. Two later tests
 * run random operations on a memory stream and on a plain byte vector side by side and require the
 * same contents. A recurring rule is that a failed stream keeps its first error, and that a closed
 * memory stream still holds its handle until its contents are taken or it is discarded.
 */
#include "core/storage/record_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/storage/record_header.h"

namespace {

// Stream buffer iterators read raw bytes without skipping whitespace, so the result can be
// compared byte for byte. A file that cannot be opened gives an empty vector, which then fails the
// caller's comparison.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The count includes the descriptor that the directory iterator itself holds while it walks the
// folder. That extra one is present in both calls of a before-and-after pair, so differences are
// exact though the absolute number is one too high.
int OpenDescriptors() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

// Holds the state each test starts from. Tests may assume that no stream is open, that the next
// handle is 1 and that blocks_ is the level to return to once their streams are gone.
class RecordStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StreamTableCreate());
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/dravelin-streams-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The table makes its first chunk of slots with the first stream.
    StreamHandle first = 0;
    // Opening and discarding one stream puts the slot chunk into the baseline taken below. Without
    // it, a test that cleaned up fully would still end above blocks_.
    ASSERT_EQ(StreamOpenMemory(0, &first), 0);
    StreamDiscard(first);
    blocks_ = EngineLiveBlocks();
  }
  void TearDown() override {
    // The count has to be read before the table is freed, since it describes the streams in that
    // table.
    EXPECT_EQ(OpenStreamCount(), 0) << "a test left a stream open";
    StreamTableFree();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Every byte of a memory stream, through StreamTakeContents after close.
  std::vector<uint8_t> TakeAll(StreamHandle h) {
    // Closing comes first and must succeed: a stream that holds an error gives a null block and
    // length 0 when taken. The take also releases the handle, so callers must not use or discard
    // it afterwards.
    EXPECT_EQ(StreamClose(h, nullptr), 0);
    int32_t length = 0;
    auto* block = static_cast<uint8_t*>(StreamTakeContents(h, &length));
    std::vector<uint8_t> bytes(block, block + length);
    // The taken block belongs to the caller and comes from the engine allocator, so it goes back
    // there after its bytes are copied.
    EngineFree(block);
    return bytes;
  }

  std::string dir_;
  int64_t blocks_ = 0;
};

// The 8-byte header holds the length 6 and then the id 7, both little-endian, and six data bytes
// follow, 14 bytes in all.
const std::vector<uint8_t> kSixChunk = {6, 0, 0, 0, 7, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'};

TEST_F(RecordStreamTest, ChunkBytesOnFileAndMemory) {
  StreamHandle f = 0;
  ASSERT_EQ(StreamOpenFile(Path("six").c_str(), &f), 0);
  EXPECT_EQ(f, 1);
  ASSERT_EQ(StreamWriteChunk(f, 6, 7, "abcdef"), 0);
  // A chunk of length 0 may pass null data; it still writes its 8-byte header.
  ASSERT_EQ(StreamWriteChunk(f, 0, 9, nullptr), 0);
  StreamCloseReport report{};
  ASSERT_EQ(StreamClose(f, &report), 0);
  // The first chunk takes 8 + 6 bytes and the empty one 8, which makes 22. The largest chunk
  // counts data alone, hence 6 and not 14.
  EXPECT_EQ(report.dataLength, 22);
  EXPECT_EQ(report.largestChunk, 6u);
  std::vector<uint8_t> expected = kSixChunk;
  expected.insert(expected.end(), {0, 0, 0, 0, 9, 0, 0, 0});
  EXPECT_EQ(FileBytes(Path("six")), expected);

  StreamHandle m = 0;
  ASSERT_EQ(StreamOpenMemory(0, &m), 0);
  ASSERT_EQ(StreamWriteChunk(m, 6, 7, "abcdef"), 0);
  ASSERT_EQ(StreamWriteChunk(m, 0, 9, nullptr), 0);
  EXPECT_EQ(TakeAll(m), expected);
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, OddChunksArePaddedOnFilesOnly) {
  StreamHandle f = 0;
  ASSERT_EQ(StreamOpenFile(Path("odd").c_str(), &f), 0);
  ASSERT_EQ(StreamWriteChunk(f, 3, 5, "xyz"), 0);
  ASSERT_EQ(StreamClose(f, nullptr), 0);
  // The padding changes the header too: three bytes are stored with length 4 and a trailing zero,
  // so a reader of the file sees a 4-byte chunk. The memory stream below keeps length 3 and adds
  // nothing.
  EXPECT_EQ(FileBytes(Path("odd")), (std::vector<uint8_t>{4, 0, 0, 0, 5, 0, 0, 0, 'x', 'y', 'z', 0}));

  StreamHandle m = 0;
  ASSERT_EQ(StreamOpenMemory(0, &m), 0);
  ASSERT_EQ(StreamWriteChunk(m, 3, 5, "xyz"), 0);
  EXPECT_EQ(TakeAll(m), (std::vector<uint8_t>{3, 0, 0, 0, 5, 0, 0, 0, 'x', 'y', 'z'}));
}

TEST_F(RecordStreamTest, ChunksReadBackFromFileAndMemory) {
  for (bool file : {true, false}) {
    StreamHandle w = 0;
    // The memory stream starts with a 16-byte block, so the chunks soon spill into extension
    // blocks and reading has to cross their borders.
    ASSERT_EQ(file ? StreamOpenFile(Path("rt").c_str(), &w) : StreamOpenMemory(16, &w), 0);
    for (uint32_t i = 0; i < 50; ++i) {
      // Lengths are even, from 0 to 98, so the file adds no padding and the lengths read back
      // equal those written.
      std::vector<uint8_t> data(2 * i, static_cast<uint8_t>(i));
      ASSERT_EQ(StreamWriteChunk(w, 2 * i, 1000 + i, data.data()), 0);
    }
    StreamHandle r = 0;
    if (file) {
      ASSERT_EQ(StreamClose(w, nullptr), 0);
      ASSERT_EQ(StreamOpenFileForRead(Path("rt").c_str(), &r), 0);
    } else {
      // A memory stream is read through the handle that wrote it, after a rewind; a file has to be
      // closed and opened again for reading.
      ASSERT_EQ(StreamSeek(w, 0, SEEK_SET), 0);
      r = w;
    }
    for (uint32_t i = 0; i < 50; ++i) {
      ASSERT_EQ(StreamPeekChunkId(r), 1000 + i);
      uint32_t id = 0, length = 0;
      const uint8_t* data = nullptr;
      ASSERT_EQ(StreamReadChunk(r, &id, &length, &data), 0);
      EXPECT_EQ(id, 1000 + i);
      ASSERT_EQ(length, 2 * i);
      // An empty chunk hands back a null data pointer, which is the case for i == 0 alone.
      EXPECT_EQ(data == nullptr, i == 0);
      for (uint32_t k = 0; k < length; ++k) ASSERT_EQ(data[k], i);
    }
    // Peeking returns an id and not a result code, so 0 stands for failure and the reason must be
    // fetched with StreamError.
    EXPECT_EQ(StreamPeekChunkId(r), 0u);
    EXPECT_EQ(StreamError(r), kResultEndOfData);
    StreamCloseReport report{};
    // Running into the end during a peek is recorded as the stream's error, yet the close still
    // reports success.
    EXPECT_EQ(StreamClose(r, &report), 0);
    // 2 * 49 = 98. For the file this is a new stream that has written nothing, so reading chunks
    // raises the figure as well.
    EXPECT_EQ(report.largestChunk, 98u);
    // Closing a file stream frees its handle, but a closed memory stream keeps its blocks until
    // they are taken or discarded.
    if (!file) StreamDiscard(r);
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, WriteFailureOnAFullDeviceSticks) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenFile("/dev/full", &h), 0);
  // On Linux /dev/full refuses each write with ENOSPC. 131072 bytes are more than the C runtime's
  // usual buffer holds, so the failure shows up in this call and not at a later flush.
  std::vector<uint8_t> big(1 << 17, 1);
  EXPECT_EQ(StreamWrite(h, big.data(), static_cast<uint32_t>(big.size())), kResultDiskFull);
  uint8_t byte = 0;
  EXPECT_EQ(StreamWrite(h, "x", 1), kResultDiskFull);
  // Reading, seeking and writing chunks all return the first error from here on, instead of a
  // result of their own.
  EXPECT_EQ(StreamRead(h, &byte, 1), kResultDiskFull);
  EXPECT_EQ(StreamSeek(h, 0, SEEK_SET), kResultDiskFull);
  EXPECT_EQ(StreamWriteChunk(h, 1, 2, "y"), kResultDiskFull);
  EXPECT_EQ(StreamPeekChunkId(h), 0u);
  EXPECT_EQ(StreamError(h), kResultDiskFull);
  // The close repeats the error but still gives up the handle, as the fixture's open-stream count
  // confirms at the end.
  EXPECT_EQ(StreamClose(h, nullptr), kResultDiskFull);

  // A write that only fills the buffer fails when the file is closed.
  ASSERT_EQ(StreamOpenFile("/dev/full", &h), 0);
  ASSERT_EQ(StreamWriteChunk(h, 6, 7, "abcdef"), 0);
  EXPECT_EQ(StreamClose(h, nullptr), kResultDiskFull);
}

TEST_F(RecordStreamTest, ClosedDescriptorGivesBadHandle) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenFile(Path("closed").c_str(), &h), 0);
  // Closing the descriptor underneath leaves the FILE object believing it is open, so the next
  // real write fails with EBADF. Nothing may open a descriptor in between, or the number could be
  // reused and the write would succeed.
  close(fileno(StreamSlotOf(h)->file));
  std::vector<uint8_t> big(1 << 17, 1);
  EXPECT_EQ(StreamWrite(h, big.data(), static_cast<uint32_t>(big.size())), kResultBadHandle);
  EXPECT_EQ(StreamWrite(h, "x", 1), kResultBadHandle);
  EXPECT_EQ(StreamClose(h, nullptr), kResultBadHandle);

  // Reading: more than the C runtime may have buffered already.
  std::ofstream(Path("data")) << std::string(1 << 17, 'd');
  ASSERT_EQ(StreamOpenFileForRead(Path("data").c_str(), &h), 0);
  close(fileno(StreamSlotOf(h)->file));
  std::vector<uint8_t> buffer(1 << 16);
  EXPECT_EQ(StreamRead(h, buffer.data(), 1 << 16), kResultBadHandle);
  EXPECT_EQ(StreamClose(h, nullptr), kResultBadHandle);
}

TEST_F(RecordStreamTest, OpenErrors) {
  // Starts at a nonzero value so that the check for 0 below proves that a failed open clears the
  // handle.
  StreamHandle h = 5;
  EXPECT_EQ(StreamOpenFileForRead(Path("missing").c_str(), &h), kResultFileNotFound);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(StreamOpenFile(Path("no/such/folder").c_str(), &h), kResultFileNotFound);
  EXPECT_EQ(StreamOpenFile("", &h), kResultInvalidName);
  EXPECT_EQ(StreamDeleteFile(Path("missing").c_str()), kResultFileNotFound);
  // A folder opened for reading is refused and left closed.
  int fds = OpenDescriptors();
  // On Linux fopen can open a folder for reading and only later reads fail, so the open has to
  // detect this case itself and give the descriptor back.
  EXPECT_EQ(StreamOpenFileForRead(dir_.c_str(), &h), kResultOtherFileError);
  EXPECT_EQ(OpenDescriptors(), fds);
  // 5000 characters exceed the Linux limits for a single name and for a whole path, so the system
  // answers ENAMETOOLONG, which maps to an invalid name.
  std::string longName(5000, 'n');
  EXPECT_EQ(StreamOpenFile(Path(longName.c_str()).c_str(), &h), kResultInvalidName);
}

TEST_F(RecordStreamTest, ErrnoMapping) {
  // The codes are written as numbers, so renumbering the result enumeration breaks this test even
  // if the names stay the same.
  const struct {
    int error;
    ResultCode code, openCode;
  } cases[] = {
      {ENOENT, 21, 21}, {EACCES, 19, 19}, {EPERM, 19, 19}, {EROFS, 19, 19}, {EBADF, 23, 23},
      {EEXIST, 26, 26}, {EINVAL, 27, 29}, {EMFILE, 25, 25}, {ENFILE, 25, 25}, {ENOSPC, 24, 24},
      {EDQUOT, 24, 24}, {ENAMETOOLONG, 29, 29}, {EIO, 28, 28}, {EISDIR, 28, 28},
  };
  for (const auto& c : cases) {
    // The flag tells whether the error came from opening. It matters in one row: EINVAL gives 27
    // in general but 29 on opening, the code that ENAMETOOLONG also gets.
    EXPECT_EQ(ResultFromErrno(c.error, false), c.code) << c.error;
    EXPECT_EQ(ResultFromErrno(c.error, true), c.openCode) << c.error;
  }
}

TEST_F(RecordStreamTest, TempFileIsMadeBesideTheTarget) {
  char name[kTempNameSize];
  StreamHandle h = 0;
  std::string target = Path("doc.dvl");
  ASSERT_EQ(StreamOpenTempFile(target.c_str(), name, sizeof name, &h), 0);
  // Searching backwards from position 0 can match at the very start alone, so this is a test for a
  // prefix: same folder as the target, name beginning with tmp.
  EXPECT_EQ(std::string(name).rfind(dir_ + "/tmp", 0), 0u) << name;
  struct stat info;
  ASSERT_EQ(stat(name, &info), 0);
  // The mask removes the file type bits and leaves the permissions, which must let the owner read
  // and write and nobody else do anything.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(StreamWriteChunk(h, 6, 7, "abcdef"), 0);
  ASSERT_EQ(StreamClose(h, nullptr), 0);
  EXPECT_EQ(FileBytes(name), kSixChunk);
  // The file has to go before the folder is counted below, where an empty folder shows that the
  // failed calls left nothing.
  EXPECT_EQ(StreamDeleteFile(name), 0);

  // The name must fit the buffer; a missing folder gives no file. Neither
  // leaves a file behind.
  char small[8];
  EXPECT_EQ(StreamOpenTempFile(target.c_str(), small, sizeof small, &h), kResultInvalidName);
  // A name that does not fit is reported as an empty string, not a truncated path that could name
  // some other file.
  EXPECT_EQ(small[0], 0);
  EXPECT_TRUE(IsFatalError(StreamOpenTempFile(Path("none/doc.dvl").c_str(), name, sizeof name, &h)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 0);
  // A target that exists but cannot be written (root may write anything).
  if (geteuid() != 0) {
    std::ofstream(target) << "x";
    chmod(target.c_str(), 0444);
    // The folder itself is writable, so a temporary file could be made there. The refusal
    // therefore comes from the target's own permissions, before any data is written.
    EXPECT_EQ(StreamOpenTempFile(target.c_str(), name, sizeof name, &h), kResultAccessDenied);
  }
}

TEST_F(RecordStreamTest, PeekAtTheEndOfAFile) {
  std::ofstream(Path("empty")).close();
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenFileForRead(Path("empty").c_str(), &h), 0);
  EXPECT_EQ(StreamPeekChunkId(h), 0u);
  EXPECT_EQ(StreamError(h), kResultEndOfData);
  EXPECT_EQ(StreamClose(h, nullptr), 0);
}

TEST_F(RecordStreamTest, MemoryGrowthRule) {
  const struct {
    int32_t length;
    uint32_t still, size;
  } cases[] = {{0, 952, 952}, {3000, 100, 1500}, {4095, 1, 2047}, {4096, 1, 1024},
               {16383, 1, 4095}, {16384, 1, 2048}, {65536, 1, 4096}, {1 << 20, 1, 16384}, {100, 5000, 5000}};
  for (const auto& c : cases) EXPECT_EQ(MemoryExtensionSize(c.length, c.still), c.size) << c.length;

  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  std::vector<uint8_t> data(3000);
  // Multiplying by 7 makes neighbouring bytes differ and repeats after 256, so bytes lost or
  // shifted at a block border show up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(StreamWrite(h, data.data(), 3000), 0);
  const StreamSlot* s = StreamSlotOf(h);
  // A requested capacity of 0 means a first block of 2048 bytes. The write of 3000 leaves 3000 -
  // 2048 = 952 over, and as the length was 0 beforehand the extension is exactly that big.
  EXPECT_EQ(s->firstBlockSize, 2048u);
  ASSERT_NE(s->extensions, nullptr);
  EXPECT_EQ(s->extensions->size, 952u);
  ASSERT_EQ(StreamWrite(h, data.data(), 100), 0);
  ASSERT_NE(s->extensions->next, nullptr);
  // Both blocks are full at 3000 bytes, so 100 more need a new one; half the length, 1500, exceeds
  // the need and sets its size.
  EXPECT_EQ(s->extensions->next->size, 1500u);
  // Contents across the blocks come back whole.
  std::vector<uint8_t> all = TakeAll(h);
  ASSERT_EQ(all.size(), 3100u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), all.begin()));
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, all.begin() + 3000));
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, TakeContentsHandsOverTheVeryBlock) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  const uint8_t* first = StreamSlotOf(h)->firstBlock;
  ASSERT_EQ(StreamWriteChunk(h, 6, 7, "abcdef"), 0);
  ASSERT_EQ(StreamClose(h, nullptr), 0);
  // A clean close marks the slot as done but keeps it, so the contents can still be fetched.
  // Taking them is what empties the slot, as checked further down.
  EXPECT_EQ(StreamSlotOf(h)->error, kResultMemoryStreamDone);
  int32_t length = 0;
  void* block = StreamTakeContents(h, &length);
  EXPECT_EQ(length, 14);
  // The block itself is handed over (shrunk, which may move it), not a copy.
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(std::memcmp(block, kSixChunk.data(), 14), 0);
  EXPECT_EQ(StreamSlotOf(h), nullptr);
  EngineFree(block);
}

TEST_F(RecordStreamTest, MemoryStreamKeepsARealErrorThroughCloseAndTake) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  ASSERT_EQ(StreamWrite(h, "abcd", 4), 0);
  std::vector<uint8_t> big(5000, 1);
  {
    ScopedAllocFaults faults({.exhausted = true});
    // 4 + 5000 bytes do not fit in the 2048-byte first block, so an extension must be allocated
    // and that fails. Position and length stay at 4, so no part of the write counts even though
    // some of it would have fitted.
    EXPECT_EQ(StreamWrite(h, big.data(), 5000), kResultOutOfMemory);
  }
  EXPECT_EQ(StreamSlotOf(h)->position, 4);  // left where it was
  EXPECT_EQ(StreamSlotOf(h)->dataLength, 4);
  StreamCloseReport report{};
  // The earlier failure takes precedence over the done mark that a clean close would set, so
  // StreamTakeContents refuses below and sets the length to 0.
  EXPECT_EQ(StreamClose(h, &report), kResultOutOfMemory);
  EXPECT_EQ(report.error, kResultOutOfMemory);
  int32_t length = -1;
  EXPECT_EQ(StreamTakeContents(h, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(StreamError(h), kResultOutOfMemory);
  // A refused take leaves the slot and its blocks with the stream, so it must be discarded
  // explicitly.
  StreamDiscard(h);
  EXPECT_EQ(StreamSlotOf(h), nullptr);
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, TakeContentsOfSeveralBlocksOutOfMemory) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(16, &h), 0);
  // 19 bytes overflow the 16-byte first block by 3. Returning them as one piece therefore needs an
  // allocation, which the fault scope below makes fail.
  ASSERT_EQ(StreamWrite(h, "0123456789abcdefXYZ", 19), 0);
  ASSERT_EQ(StreamClose(h, nullptr), 0);
  int32_t length = 0;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(StreamTakeContents(h, &length), nullptr);
  }
  EXPECT_EQ(StreamError(h), kResultOutOfMemory);
  // The failed join did not consume the blocks; the discard frees them and the count returns to
  // the baseline.
  StreamDiscard(h);
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, SeekFromTheEnd) {
  for (bool file : {true, false}) {
    StreamHandle h = 0;
    ASSERT_EQ(file ? StreamOpenFile(Path("seek").c_str(), &h) : StreamOpenMemory(0, &h), 0);
    ASSERT_EQ(StreamWrite(h, "0123456789", 10), 0);
    // Offsets from the end are negative to go back: 10 - 4 = 6. Writing AB moves to 8, and 3 back
    // from there is 5. The length stays 10 because the write replaced bytes inside the data.
    ASSERT_EQ(StreamSeek(h, -4, SEEK_END), 0);
    int32_t position = 0;
    ASSERT_EQ(StreamTell(h, &position), 0);
    EXPECT_EQ(position, 6);
    ASSERT_EQ(StreamWrite(h, "AB", 2), 0);
    ASSERT_EQ(StreamSeek(h, -3, SEEK_CUR), 0);
    ASSERT_EQ(StreamTell(h, &position), 0);
    EXPECT_EQ(position, 5);
    int32_t length = 0;
    ASSERT_EQ(StreamLength(h, &length), 0);
    EXPECT_EQ(length, 10);
    // 10 - 20 lies before the start, which is an invalid argument on both kinds of stream. The
    // error sticks, so the close reports it, yet the bytes already written to the file are kept.
    EXPECT_EQ(StreamSeek(h, -20, SEEK_END), kResultInvalidArgument);
    EXPECT_EQ(StreamClose(h, nullptr), kResultInvalidArgument);
    if (!file) StreamDiscard(h);
  }
  EXPECT_EQ(FileBytes(Path("seek")), (std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', 'A', 'B', '8', '9'}));

  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  ASSERT_EQ(StreamWrite(h, "0123", 4), 0);
  // A memory stream cannot be placed beyond its data, so no gap of undefined bytes can arise. The
  // position stays at 4, but the stream counts as failed.
  EXPECT_EQ(StreamSeek(h, 5, SEEK_SET), kResultEndOfData);
  EXPECT_EQ(StreamSlotOf(h)->position, 4);
  EXPECT_EQ(StreamWrite(h, "x", 1), kResultEndOfData);  // the stream stays failed
  StreamDiscard(h);
}

TEST_F(RecordStreamTest, ReadChunkIntoNoticesMoveBack) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  ASSERT_EQ(StreamWriteChunk(h, 6, 7, "abcdef"), 0);
  ASSERT_EQ(StreamWriteChunk(h, 0, 8, nullptr), 0);
  ASSERT_EQ(StreamSeek(h, 0, SEEK_SET), 0);
  uint8_t buffer[8] = {};
  uint32_t id = 0, length = 0;
  // A null buffer with a nonempty chunk gives a notice, not a stream error: the position stays at
  // the header and StreamError remains clear.
  EXPECT_EQ(StreamReadChunkInto(h, &id, &length, nullptr, 8), kResultDataMissing);  // reads nothing
  EXPECT_EQ(StreamSlotOf(h)->position, 0);
  EXPECT_EQ(StreamError(h), kResultOk);
  // The buffer offers 8 bytes and the chunk has 6, so the data is delivered but the result says
  // so. The position goes back to the header, which lets the caller try again with another size.
  EXPECT_EQ(StreamReadChunkInto(h, &id, &length, buffer, 8), kResultRecordShort);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::memcmp(buffer, "abcdef", 6), 0);
  EXPECT_EQ(StreamSlotOf(h)->position, 0);
  EXPECT_EQ(StreamReadChunkInto(h, &id, &length, buffer, 4), kResultRecordLong);
  EXPECT_EQ(StreamSlotOf(h)->position, 0);
  EXPECT_EQ(StreamSlotOf(h)->largestChunk, 6u);  // from writing; notices raise nothing
  // An exact size of 6 is accepted and moves past the whole chunk, to 8 + 6 = 14.
  EXPECT_EQ(StreamReadChunkInto(h, &id, &length, buffer, 6), 0);
  EXPECT_EQ(StreamSlotOf(h)->position, 14);
  // An empty chunk is accepted with a 6-byte buffer and gives no notice about the difference in
  // size.
  EXPECT_EQ(StreamReadChunkInto(h, &id, &length, buffer, 6), 0);
  EXPECT_EQ(id, 8u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(StreamReadChunkInto(h, &id, &length, buffer, 6), kResultEndOfData);
  StreamDiscard(h);
}

TEST_F(RecordStreamTest, DamagedLengthsNeverAllocate) {
  // A header claiming 16 MB on a stream of 20 bytes, and one claiming 60 KB.
  for (uint32_t claimed : {16u << 20, 60000u}) {
    // Zero filling gives defined values to the 12 bytes after the header, which are all the data
    // that really follows it.
    auto* block = static_cast<uint8_t*>(EngineAlloc(20, kAllocZeroFill));
    StoreLE32(block, claimed);
    StoreLE32(block + 4, 1);
    StreamHandle h = 0;
    // On success the stream owns the block, so the test does not free it; the discard does.
    ASSERT_EQ(StreamOpenOnBlock(block, 20, &h), 0);
    uint32_t id = 0, length = 0;
    const uint8_t* data = nullptr;
    uint64_t refused = EngineInjectedFailures();
    {
      // Requests above 4096 bytes would be refused and counted. An unchanged counter thus shows
      // that the claimed length was checked against what remains before any buffer of that size
      // was requested.
      ScopedAllocFaults faults({.failAbove = 4096});
      EXPECT_EQ(StreamReadChunk(h, &id, &length, &data), kResultEndOfData);
    }
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(EngineInjectedFailures(), refused) << claimed;  // no large request was even made
    if (claimed > kLargeChunk) {
      // For claims above kLargeChunk the failed read leaves the position at the end of the 20
      // bytes; smaller claims are not held to a position here.
      EXPECT_EQ(StreamSlotOf(h)->position, 20);
    }
    StreamDiscard(h);
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, ReadingAnAdoptedBlock) {
  auto* block = static_cast<uint8_t*>(EngineAlloc(10, 0));
  std::memcpy(block, "0123456789", 10);
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenOnBlock(block, 10, &h), 0);
  uint8_t* scratch = nullptr;
  // The scratch buffer belongs to the stream and is not freed here. The request for 4 bytes is
  // rounded up to kMinScratchBytes.
  ASSERT_EQ(StreamReadScratch(h, &scratch, 4), 0);
  EXPECT_EQ(std::memcmp(scratch, "0123", 4), 0);
  EXPECT_EQ(StreamSlotOf(h)->scratchSize, kMinScratchBytes);
  void* copy = nullptr;
  ASSERT_EQ(StreamReadNew(h, &copy, 4, 0), 0);
  EXPECT_EQ(std::memcmp(copy, "4567", 4), 0);
  EngineFree(copy);
  // Eight of the ten bytes are used, so 3 more do not fit. The output pointer must become null,
  // since it still holds the address of the block just freed.
  EXPECT_EQ(StreamReadNew(h, &copy, 3, 0), kResultEndOfData);
  EXPECT_EQ(copy, nullptr);
  StreamDiscard(h);
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, ReadBuffersOutOfMemory) {
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  ASSERT_EQ(StreamWriteChunk(h, 6, 7, "abcdef"), 0);
  ASSERT_EQ(StreamSeek(h, 0, SEEK_SET), 0);
  void* block = nullptr;
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(StreamReadNew(h, &block, 4, 0), kResultOutOfMemory);
  }
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(StreamError(h), kResultOutOfMemory);
  StreamDiscard(h);

  ASSERT_EQ(StreamOpenMemory(0, &h), 0);
  ASSERT_EQ(StreamWriteChunk(h, 6, 7, "abcdef"), 0);
  ASSERT_EQ(StreamSeek(h, 0, SEEK_SET), 0);
  uint32_t id = 0, length = 0;
  const uint8_t* data = nullptr;
  {
    ScopedAllocFaults faults({.exhausted = true});
    // The stream is new and has no buffer for chunk data yet, so even six bytes need an
    // allocation. The failure leaves the data pointer null and stays with the stream up to the
    // close.
    EXPECT_EQ(StreamReadChunk(h, &id, &length, &data), kResultOutOfMemory);
  }
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(StreamClose(h, nullptr), kResultOutOfMemory);
  StreamDiscard(h);

  // Adopting a block when no slot can be had leaves the block to the caller.
  std::vector<StreamHandle> handles(7);
  // Seven streams use up the slots of the first chunk, so the next open needs a new chunk and
  // fails there, not on the data block.
  for (StreamHandle& k : handles) ASSERT_EQ(StreamOpenMemory(64, &k), 0);
  void* mine = EngineAlloc(8, 0);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(StreamOpenOnBlock(mine, 8, &h), kResultOutOfMemory);
  }
  EngineFree(mine);
  for (StreamHandle k : handles) StreamDiscard(k);
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

TEST_F(RecordStreamTest, HandlesAreNumberedAndReused) {
  std::vector<StreamHandle> handles;
  for (int i = 0; i < 40; ++i) {
    StreamHandle h = 0;
    ASSERT_EQ(StreamOpenMemory(64, &h), 0);
    EXPECT_EQ(h, i + 1);
    handles.push_back(h);
  }
  // Handles start at 1, so index 4 is handle 5 and index 30 is handle 31. The two opens below must
  // fill these gaps in ascending order before any higher number is used.
  StreamDiscard(handles[4]);
  StreamDiscard(handles[30]);
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenMemory(64, &h), 0);
  EXPECT_EQ(h, 5);  // the lowest free slot
  handles[4] = h;
  ASSERT_EQ(StreamOpenMemory(64, &h), 0);
  EXPECT_EQ(h, 31);
  handles[30] = h;
  for (StreamHandle k : handles) StreamDiscard(k);
  EXPECT_EQ(OpenStreamCount(), 0);
  // Zero, a number beyond the slots and a negative number are all answered with an error code, so
  // handles are checked before a slot is touched.
  EXPECT_EQ(StreamError(0), kResultBadHandle);
  EXPECT_EQ(StreamWrite(99, "x", 1), kResultBadHandle);
  EXPECT_EQ(StreamClose(-3, nullptr), kResultBadHandle);
}

TEST_F(RecordStreamTest, OpeningOutOfMemory) {
  StreamHandle h = 7;
  {
    ScopedAllocFaults faults({.exhausted = true});
    // The slot chunk already exists from SetUp, so here it is the stream's own memory that cannot
    // be had. The handle goes from 7 to 0 and no slot stays in use.
    EXPECT_EQ(StreamOpenMemory(0, &h), kResultOutOfMemory);
  }
  EXPECT_EQ(h, 0);
  EXPECT_EQ(OpenStreamCount(), 0);
  // Handles 1-7 fill the first chunk of slots (slot 0 names no stream); the
  // 8th needs a new chunk.
  std::vector<StreamHandle> handles(7);
  for (StreamHandle& k : handles) ASSERT_EQ(StreamOpenMemory(64, &k), 0);
  int fds = OpenDescriptors();
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(StreamOpenFile(Path("nine").c_str(), &h), kResultOutOfMemory);
  }
  EXPECT_EQ(OpenDescriptors(), fds);  // the file was closed again
  // The failed open must not leave a slot half taken: the seven earlier streams are still the open
  // ones.
  EXPECT_EQ(OpenStreamCount(), 7);
  for (StreamHandle k : handles) StreamDiscard(k);
}

TEST_F(RecordStreamTest, DiscardingAFileStreamClosesTheFile) {
  int fds = OpenDescriptors();
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenFile(Path("discard").c_str(), &h), 0);
  EXPECT_EQ(OpenDescriptors(), fds + 1);
  StreamDiscard(h);
  EXPECT_EQ(OpenDescriptors(), fds);
}

TEST_F(RecordStreamTest, TakeContentsOfAFile) {
  std::ofstream(Path("whole"), std::ios::binary).write(reinterpret_cast<const char*>(kSixChunk.data()), 14);
  StreamHandle h = 0;
  ASSERT_EQ(StreamOpenFileForRead(Path("whole").c_str(), &h), 0);
  uint32_t id = 0, length = 0;
  // This moves the position past the 8-byte header, and a null length pointer is accepted. The
  // take below must still return all 14 bytes from the start of the file.
  ASSERT_EQ(StreamReadChunkHeader(h, &id, nullptr), 0);
  int32_t n = 0;
  void* block = StreamTakeContents(h, &n);
  ASSERT_EQ(n, 14);
  EXPECT_EQ(std::memcmp(block, kSixChunk.data(), 14), 0);
  EngineFree(block);
  // Taking the contents of a file stream gives a copy of the file and keeps the handle open,
  // unlike a memory stream, so a close is still due.
  EXPECT_EQ(StreamClose(h, nullptr), 0);
  (void)length;
}

// Random writes, chunks, reads and seeks on memory streams of small first
// blocks (so that most accesses cross or fall inside extension blocks),
// against a plain byte array: every read gives the model's bytes, every
// result the model's, the chain the block sizes the growth rule gives, and
// the taken contents the model's bytes.
TEST_F(RecordStreamTest, MemoryStreamMatchesAByteArray) {
  // A fixed seed repeats the same sequence of operations with a given C library, so a failing
  // round can be run again.
  std::srand(42);
  for (int round = 0; round < 40; ++round) {
    const uint32_t capacity = static_cast<uint32_t>(1 + std::rand() % 64);
    StreamHandle h = 0;
    ASSERT_EQ(StreamOpenMemory(capacity, &h), 0);
    std::vector<uint8_t> model;
    // The block sizes the stream should have, first block included; blockBytes below is their sum,
    // the offset at which the next block would begin.
    std::vector<uint32_t> sizes{capacity};
    int64_t blockBytes = capacity;
    int32_t position = 0;
    uint32_t largest = 0;
    // One write of the model: the block the growth rule adds, then the bytes.
    auto write = [&](const uint8_t* bytes, uint32_t count) {
      const int64_t end = int64_t{position} + count;
      if (count > 0 && end > blockBytes) {
        // The rule needs the length before the write, so this must come before the model is
        // resized. With 10 bytes of blocks, 8 bytes of data and 24 written at position 8, the end
        // is 32 and 22 bytes are missing; half of 8 is less, so a block of 22 is added.
        sizes.push_back(MemoryExtensionSize(static_cast<int32_t>(model.size()), static_cast<uint32_t>(end - blockBytes)));
        blockBytes += sizes.back();
      }
      if (model.size() < static_cast<size_t>(end)) model.resize(static_cast<size_t>(end));
      std::copy(bytes, bytes + count, model.begin() + position);
      position = static_cast<int32_t>(end);
    };
    for (int op = 0; op < 400; ++op) {
      const int kind = std::rand() % 5;
      // About one count in eight is drawn from 0 to 299 and the rest from 0 to 23, so some writes
      // outgrow a block at once while most move within one.
      const uint32_t count = static_cast<uint32_t>(std::rand() % (std::rand() % 8 == 0 ? 300 : 24));
      std::vector<uint8_t> bytes(count);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(std::rand());
      if (kind <= 1) {
        ASSERT_EQ(StreamWrite(h, bytes.data(), count), 0);
        write(bytes.data(), count);
      } else if (kind == 2) {
        const uint32_t id = static_cast<uint32_t>(std::rand());
        ASSERT_EQ(StreamWriteChunk(h, count, id, bytes.data()), 0);
        uint8_t header[kChunkHeaderSize];
        StoreLE32(header, count);
        StoreLE32(header + 4, id);
        // Header and data must be modelled as two writes, since each can add a block. From an
        // empty stream with a 4-byte block, a chunk of 6 adds a block of 4 for the header and then
        // one of 6 for the data, not a single block of 10.
        write(header, kChunkHeaderSize);
        write(bytes.data(), count);
        largest = std::max(largest, count);
      } else if (kind == 3) {
        const bool fits = int64_t{position} + count <= static_cast<int64_t>(model.size());
        ASSERT_EQ(StreamRead(h, bytes.data(), count), fits ? kResultOk : kResultEndOfData);
        if (!fits) {
          ASSERT_EQ(StreamError(h), kResultEndOfData);
          // The end-of-data error would make all later calls fail, so the round goes on with a new
          // stream of the same capacity and a model reset to match.
          StreamDiscard(h);
          ASSERT_EQ(StreamOpenMemory(capacity, &h), 0);
          model.clear();
          sizes.assign(1, capacity);
          blockBytes = capacity;
          position = 0;
          largest = 0;
          continue;
        }
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), model.begin() + position)) << round << " " << op;
        position += static_cast<int32_t>(count);
      } else {
        // The remainder of size + 1 includes the position just after the last byte, the furthest a
        // memory stream accepts.
        position = model.empty() ? 0 : static_cast<int32_t>(std::rand() % (model.size() + 1));
        ASSERT_EQ(StreamSeek(h, position, SEEK_SET), 0);
      }
    }
    // The chain has to be inspected before TakeAll, which gives up the slot.
    std::vector<uint32_t> chain{StreamSlotOf(h)->firstBlockSize};
    for (const MemoryExtension* e = StreamSlotOf(h)->extensions; e; e = e->next) chain.push_back(e->size);
    EXPECT_EQ(chain, sizes) << round;
    EXPECT_EQ(StreamSlotOf(h)->largestChunk, largest) << round;
    EXPECT_EQ(TakeAll(h), model) << round;
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

// A reservation is a hint: it gives a memory stream that holds data and no
// further block one larger first block with the data in it, and leaves every
// other stream as it was.
TEST_F(RecordStreamTest, ReserveGrowsOnlyTheFirstBlockOfAStreamWithData) {
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
  const struct Case {
    const char* name;
    uint32_t written;   // bytes written before the reservation (past 2048: a chain)
    uint32_t bytes;     // the reservation
    bool failing;       // the allocation fails
    uint32_t firstBlock;  // the first block afterwards
  } cases[] = {
      {"grows", 5, 100000, false, 100000},
      {"empty stream", 0, 100000, false, 2048},
      {"no larger", 5, 2048, false, 2048},
      {"has a chain", 3000, 100000, false, 2048},
      {"out of memory", 5, 100000, true, 2048},
  };
  for (const Case& c : cases) {
    StreamHandle h = 0;
    ASSERT_EQ(StreamOpenMemory(0, &h), 0);
    std::vector<uint8_t> model;
    for (uint32_t i = 0; i < c.written; ++i) model.push_back(data[i % data.size()]);
    if (!model.empty()) ASSERT_EQ(StreamWrite(h, model.data(), static_cast<uint32_t>(model.size())), 0);
    {
      ScopedAllocFaults faults({.exhausted = c.failing});
      StreamReserve(h, c.bytes);
    }
    EXPECT_EQ(StreamSlotOf(h)->firstBlockSize, c.firstBlock) << c.name;
    // Failing to get the reserve is not recorded as an error, so the stream can be written on as
    // before.
    EXPECT_EQ(StreamError(h), kResultOk) << c.name;
    // Writing on fills the reserve; a seek past the data stays refused.
    ASSERT_EQ(StreamWrite(h, data.data(), 5), 0);
    model.insert(model.end(), data.begin(), data.end());
    // Reserved room does not count as data. This refusal also leaves the stream failed, which is
    // why the case is built again on a second stream to check the contents.
    EXPECT_EQ(StreamSeek(h, static_cast<int32_t>(model.size()) + 1, SEEK_SET), kResultEndOfData) << c.name;
    StreamDiscard(h);
    ASSERT_EQ(StreamOpenMemory(0, &h), 0);
    // The model already holds the five later bytes, so just its first c.written bytes are written
    // here; the five follow after the reservation.
    if (c.written > 0) ASSERT_EQ(StreamWrite(h, model.data(), c.written), 0);
    {
      ScopedAllocFaults faults({.exhausted = c.failing});
      StreamReserve(h, c.bytes);
    }
    // 20 000 bytes more stay in the reserved block; else they go to the chain.
    const std::vector<uint8_t> more(20000, 9);
    ASSERT_EQ(StreamWrite(h, data.data(), 5), 0);
    ASSERT_EQ(StreamWrite(h, more.data(), static_cast<uint32_t>(more.size())), 0);
    model.insert(model.end(), more.begin(), more.end());
    // In the first case 5 + 5 + 20000 = 20010 bytes fit in 100000 and no extension appears. With a
    // 2048-byte first block the same data must spill over.
    EXPECT_EQ(StreamSlotOf(h)->extensions == nullptr, c.firstBlock >= model.size()) << c.name;
    EXPECT_EQ(TakeAll(h), model) << c.name;
  }
  // A file stream takes no reserve.
  StreamHandle f = 0;
  ASSERT_EQ(StreamOpenFile(Path("reserve").c_str(), &f), 0);
  ASSERT_EQ(StreamWrite(f, data.data(), 5), 0);
  StreamReserve(f, 100000);
  EXPECT_EQ(StreamClose(f, nullptr), 0);
  EXPECT_EQ(FileBytes(Path("reserve")), data);
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

// Random writes, chunks, peeks, reads and seeks with reservations of random sizes
// between them read back as a byte array holds them; a reservation that
// covers everything written after it leaves the data in one block.
TEST_F(RecordStreamTest, ReservedStreamMatchesAByteArray) {
  std::srand(7);
  for (int round = 0; round < 40; ++round) {
    StreamHandle h = 0;
    ASSERT_EQ(StreamOpenMemory(static_cast<uint32_t>(1 + std::rand() % 64), &h), 0);
    std::vector<uint8_t> model;
    int32_t position = 0;
    int64_t reservedTo = -1;  // the end of the last reservation that took, or -1
    for (int op = 0; op < 300; ++op) {
      const int kind = std::rand() % 6;
      const uint32_t count = static_cast<uint32_t>(std::rand() % 40);
      std::vector<uint8_t> bytes(count);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(std::rand());
      if (kind <= 1) {
        if (kind == 0) {
          ASSERT_EQ(StreamWrite(h, bytes.data(), count), 0);
        } else {
          ASSERT_EQ(StreamWriteChunk(h, count, 9, bytes.data()), 0);
          uint8_t header[kChunkHeaderSize];
          StoreLE32(header, count);
          StoreLE32(header + 4, 9);
          // The header goes in front of the data so that the model copies a chunk as one run.
          // Block sizes along the chain are not modelled here, so the split into two writes does
          // not matter.
          bytes.insert(bytes.begin(), header, header + kChunkHeaderSize);
        }
        if (model.size() < position + bytes.size()) model.resize(position + bytes.size());
        std::copy(bytes.begin(), bytes.end(), model.begin() + position);
        position += static_cast<int32_t>(bytes.size());
      } else if (kind == 2) {
        const bool fits = int64_t{position} + count <= static_cast<int64_t>(model.size());
        // Reads past the end are skipped, because their error would stick and end the round's work
        // on this stream.
        if (!fits) continue;
        // A peek where a header fits gives its id and moves nothing (in one block or across two).
        if (int64_t{position} + kChunkHeaderSize <= static_cast<int64_t>(model.size())) {
          // The position may fall anywhere, so the header is just whatever eight bytes lie there,
          // and the id is read from the last four. The guard above avoids a peek at the end, which
          // would put an error on the stream.
          ASSERT_EQ(StreamPeekChunkId(h), LoadLE32(model.data() + position + 4)) << round << " " << op;
        }
        ASSERT_EQ(StreamRead(h, bytes.data(), count), kResultOk);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), model.begin() + position)) << round << " " << op;
        position += static_cast<int32_t>(count);
      } else if (kind == 3) {
        position = model.empty() ? 0 : static_cast<int32_t>(std::rand() % (model.size() + 1));
        ASSERT_EQ(StreamSeek(h, position, SEEK_SET), 0);
      } else {
        // The conditions must be sampled before the call: data is present and there is no
        // extension.
        const bool took = !model.empty() && !StreamSlotOf(h)->extensions;
        const uint32_t bytesWanted = static_cast<uint32_t>(model.size() + std::rand() % 12000);
        const uint32_t before = StreamSlotOf(h)->firstBlockSize;
        StreamReserve(h, bytesWanted);
        if (took && bytesWanted > before) reservedTo = bytesWanted;
        // With a first block of 64, 50 bytes of data and 5000 wanted, the block becomes 5000; with
        // an extension present it stays 64. A smaller request does not shrink it.
        EXPECT_EQ(StreamSlotOf(h)->firstBlockSize, std::max(before, took ? bytesWanted : before)) << round;
      }
    }
    // A reservation takes effect while the data is in one block, and the model does not shrink
    // within a round. If the final size is within the reserve, no write can have needed an
    // extension. The initial -1 excludes rounds in which none took effect.
    if (reservedTo >= static_cast<int64_t>(model.size())) EXPECT_EQ(StreamSlotOf(h)->extensions, nullptr) << round;
    EXPECT_EQ(TakeAll(h), model) << round;
  }
  EXPECT_EQ(EngineLiveBlocks(), blocks_);
}

}  // namespace
