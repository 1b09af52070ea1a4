#include "core/storage/record_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/chunked_array.h"
#include "core/base/engine_memory.h"
#include "core/storage/record_header.h"
#include "core/storage/safe_replace.h"

namespace {

constexpr int32_t kExpectedStreams = 24;
constexpr int32_t kStreamsPerChunk = 8;
constexpr int32_t kMaxHandle = INT16_MAX;

ChunkedArray* g_streams = nullptr;
int32_t g_freeHint = 1;
// The handle last looked up and its slot: a reader or writer makes dozens of
// calls on one stream per object. A slot stays where it is until the table
// is freed (its chunks are never moved or given back before), so only its
// type need be read again.
StreamHandle g_lastHandle = 0;
StreamSlot* g_lastSlot = nullptr;

bool IsFile(const StreamSlot* s) { return s->type == kStreamFile || s->type == kStreamKeptFile; }

uint8_t* ExtensionData(MemoryExtension* e) { return reinterpret_cast<uint8_t*>(e + 1); }

/* The slot of an open stream, or null for 0, a handle never given out or a free slot. */
StreamSlot* Slot(StreamHandle handle) {
  if (handle == g_lastHandle && g_lastSlot) return g_lastSlot->type != kStreamFree ? g_lastSlot : nullptr;
  if (!g_streams || handle < 1 || handle > ChunkedArrayLastIndex(g_streams)) return nullptr;
  auto* slot = ChunkedArrayAtT<StreamSlot>(g_streams, handle);
  if (!slot) return nullptr;
  g_lastHandle = handle;
  g_lastSlot = slot;
  return slot->type != kStreamFree ? slot : nullptr;
}

/*
** Takes the first free slot from the hint upward, zero-filled and marked with
** the type, and moves the hint past it. 100 when the table cannot grow.
*/
ResultCode AllocSlot(int32_t type, StreamSlot** out, StreamHandle* handle) {
  *out = nullptr;
  *handle = 0;
  if (!g_streams) return kResultOutOfMemory;
  for (int32_t i = g_freeHint; i <= kMaxHandle; ++i) {
    auto* slot = ChunkedArrayAtT<StreamSlot>(g_streams, i);
    if (!slot) return kResultOutOfMemory;
    if (slot->type != kStreamFree) continue;
    std::memset(slot, 0, sizeof *slot);
    slot->type = type;
    g_freeHint = i + 1;
    *out = slot;
    *handle = static_cast<StreamHandle>(i);
    return kResultOk;
  }
  return kResultOutOfMemory;
}

void FreeSlot(StreamHandle handle, StreamSlot* slot) {
  std::memset(slot, 0, sizeof *slot);
  if (handle < g_freeHint) g_freeHint = handle;
}

void FreeMemoryBlocks(StreamSlot* s) {
  EngineFree(s->firstBlock);
  for (MemoryExtension* e = s->extensions; e;) {
    MemoryExtension* next = e->next;
    EngineFree(e);
    e = next;
  }
  s->firstBlock = nullptr;
  s->extensions = s->lastExtension = s->cursorBlock = nullptr;
  s->cursorStart = 0;
}

/* Frees what a slot owns (blocks, scratch, an open file) without reporting. */
void ReleaseSlotResources(StreamSlot* s) {
  if (IsFile(s) && s->file) std::fclose(s->file);
  s->file = nullptr;
  if (s->type == kStreamMemory) FreeMemoryBlocks(s);
  EngineFree(s->scratch);
  s->scratch = nullptr;
  s->scratchSize = 0;
}

ResultCode LastFileError(bool openOrDelete = false) { return ResultFromErrno(errno, openOrDelete); }

// --- Memory blocks -----------------------------------------------------------

// A place in a memory stream's chain: a block with its data, size and start.
struct Segment {
  uint8_t* data;
  uint32_t size;
  MemoryExtension* block;  // null: the first block
  int64_t start;
};

bool NextSegment(const StreamSlot* s, Segment* g) {
  MemoryExtension* next = g->block ? g->block->next : s->extensions;
  if (!next) return false;
  g->start += g->size;
  g->block = next;
  g->data = ExtensionData(next);
  g->size = next->size;
  return true;
}

/*
** The block holding position p, starting from the block of the last access
** when that lies at or before p (sequential access walks no chain), else
** from the first block. False when p lies beyond the last block.
*/
bool SegmentAt(StreamSlot* s, int64_t p, Segment* g) {
  *g = {s->firstBlock, s->firstBlockSize, nullptr, 0};
  if (s->cursorBlock && s->cursorStart <= p) {
    *g = {ExtensionData(s->cursorBlock), s->cursorBlock->size, s->cursorBlock, s->cursorStart};
  }
  while (p >= g->start + g->size) {
    if (!NextSegment(s, g)) return false;
  }
  s->cursorBlock = g->block;
  s->cursorStart = g->start;
  return true;
}

/*
** Copies count bytes between the stream's blocks at position p and buffer
** (toBlocks: into the blocks). The blocks must hold the whole range.
*/
void CopyBlocks(StreamSlot* s, int64_t p, uint8_t* buffer, uint32_t count, bool toBlocks) {
  Segment g;
  if (count == 0 || !SegmentAt(s, p, &g)) return;
  for (;;) {
    uint32_t at = static_cast<uint32_t>(p - g.start);
    uint32_t n = std::min(count, g.size - at);
    if (n == 0) {
      // an empty block (an adopted block of length 0)
    } else if (toBlocks) {
      std::memcpy(g.data + at, buffer, n);
    } else {
      std::memcpy(buffer, g.data + at, n);
    }
    buffer += n;
    p += n;
    count -= n;
    if (count == 0 || !NextSegment(s, &g)) break;
  }
  s->cursorBlock = g.block;
  s->cursorStart = g.start;
}

/*
** Where count bytes at position p lie, when they lie wholly inside the block
** of the last access (the common case of sequential writes and reads, which
** then need neither the growth check nor the chain); null otherwise, and
** the caller takes the general path, which finds the same block.
*/
uint8_t* CursorSpan(const StreamSlot* s, int64_t p, uint32_t count) {
  const MemoryExtension* b = s->cursorBlock;
  uint8_t* data = b ? ExtensionData(const_cast<MemoryExtension*>(b)) : s->firstBlock;
  const int64_t start = b ? s->cursorStart : 0;
  const uint32_t size = b ? b->size : s->firstBlockSize;
  if (p < start || p + count > start + size) return nullptr;
  return data + (p - start);
}

/* Appends a zero-filled extension block for a write that runs past the last block. */
ResultCode GrowMemory(StreamSlot* s, int64_t end) {
  if (end <= s->blockBytes) return kResultOk;
  uint32_t size = MemoryExtensionSize(s->dataLength, static_cast<uint32_t>(end - s->blockBytes));
  auto* e = static_cast<MemoryExtension*>(EngineAlloc(sizeof(MemoryExtension) + size, kAllocZeroFill));
  if (!e) return kResultOutOfMemory;
  e->size = size;
  e->next = nullptr;
  if (s->lastExtension) {
    s->lastExtension->next = e;
  } else {
    s->extensions = e;
  }
  s->lastExtension = e;
  s->blockBytes += size;
  return kResultOk;
}

// --- Bytes without the sticky check ------------------------------------------

/* Writes count bytes at the position; on success moves it and raises the data length. */
ResultCode WriteBytes(StreamSlot* s, const void* data, uint32_t count) {
  if (count == 0) return kResultOk;
  int64_t end = int64_t{s->position} + count;
  if (end > INT32_MAX) return kResultInvalidArgument;
  if (IsFile(s)) {
    if (std::fwrite(data, 1, count, s->file) != count) return LastFileError();
  } else if (s->type == kStreamMemory) {
    if (uint8_t* at = CursorSpan(s, s->position, count)) {
      if (count > 0) std::memcpy(at, data, count);  // data may be null for none
    } else {
      ResultCode r = GrowMemory(s, end);
      if (r != kResultOk) return r;
      CopyBlocks(s, s->position, static_cast<uint8_t*>(const_cast<void*>(data)), count, true);
    }
  } else {
    return kResultDataMissing;
  }
  s->position = static_cast<int32_t>(end);
  if (s->dataLength < s->position) s->dataLength = s->position;
  return kResultOk;
}

/*
** Reads count bytes at the position. Files: a short read is 22 at the end of
** the file, else the file's error. Memory: never past the data written (22).
*/
ResultCode ReadBytes(StreamSlot* s, void* buffer, uint32_t count) {
  if (count == 0) return kResultOk;
  int64_t end = int64_t{s->position} + count;
  if (IsFile(s)) {
    if (std::fread(buffer, 1, count, s->file) != count) {
      return std::feof(s->file) ? kResultEndOfData : LastFileError();
    }
  } else if (s->type == kStreamMemory) {
    if (end > s->dataLength) return kResultEndOfData;
    if (const uint8_t* at = CursorSpan(s, s->position, count)) {
      if (count > 0) std::memcpy(buffer, at, count);
    } else {
      CopyBlocks(s, s->position, static_cast<uint8_t*>(buffer), count, false);
    }
  } else {
    return kResultDataMissing;
  }
  s->position = static_cast<int32_t>(end);
  return kResultOk;
}

/* Moves to an absolute position without any check (going back after a failure or a peek). */
void MoveTo(StreamSlot* s, int32_t position) {
  if (IsFile(s)) {
    std::clearerr(s->file);
    std::fseek(s->file, position, SEEK_SET);
  }
  s->position = position;
}

/* The current length: the file's, found by seeking to its end and back; the data length otherwise. */
ResultCode CurrentLength(StreamSlot* s, int64_t* length) {
  if (!IsFile(s)) {
    *length = s->dataLength;
    return kResultOk;
  }
  if (std::fseek(s->file, 0, SEEK_END) != 0) return LastFileError();
  long end = std::ftell(s->file);
  if (end < 0) return LastFileError();
  if (std::fseek(s->file, s->position, SEEK_SET) != 0) return LastFileError();
  *length = end;
  return kResultOk;
}

/* Sets the sticky error from a result (notices and success leave it as it is). */
ResultCode Stick(StreamSlot* s, ResultCode result) {
  if (result != kResultOk && s->error == kResultOk) s->error = result;
  return result;
}

/* Whether count more bytes would pass a known data length. */
bool PassesDataLength(const StreamSlot* s, uint32_t count) {
  bool known = s->type == kStreamMemory || s->dataLength > 0;
  return known && int64_t{s->position} + count > s->dataLength;
}

/* Grows the scratch buffer to count bytes (a first buffer at least 256). */
bool GrowScratch(StreamSlot* s, uint32_t count) {
  if (count <= s->scratchSize && s->scratch) return true;
  uint32_t size = std::max(count, s->scratch ? s->scratchSize : kMinScratchBytes);
  if (!EngineReallocT(&s->scratch, size, true)) return false;
  s->scratchSize = size;
  return true;
}

ResultCode ReadHeader(StreamSlot* s, uint32_t* id, uint32_t* length) {
  uint8_t header[kChunkHeaderSize];
  ResultCode r = ReadBytes(s, header, sizeof header);
  if (r != kResultOk) {
    *id = *length = 0;
    return r;
  }
  *length = LoadLE32(header);
  *id = LoadLE32(header + 4);
  return kResultOk;
}

/* Opens a file stream on an open C-runtime file; closes the file when no slot can be had. */
ResultCode AdoptFile(FILE* file, StreamHandle* handle, StreamSlot** out) {
  StreamSlot* s = nullptr;
  ResultCode r = AllocSlot(kStreamFile, &s, handle);
  if (r != kResultOk) {
    std::fclose(file);
    return r;
  }
  s->file = file;
  *out = s;
  return kResultOk;
}

}  // namespace

/*
** Maps a C-runtime error number to a result code: not found 21; access
** denied and read-only 19; bad handle 23; exists 26; invalid argument 27 (29
** from open and delete); a name too long 29; too many open files 25; disk
** full or over quota 24; anything else 28.
*/
ResultCode ResultFromErrno(int error, bool openOrDelete) {
  switch (error) {
    case ENOENT: return kResultFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kResultAccessDenied;
    case EBADF: return kResultBadHandle;
    case EEXIST: return kResultFileExists;
    case EINVAL: return openOrDelete ? kResultInvalidName : kResultInvalidArgument;
    case ENAMETOOLONG: return kResultInvalidName;
    case EMFILE:
    case ENFILE: return kResultTooManyFiles;
    case ENOSPC:
    case EDQUOT: return kResultDiskFull;
    default: return kResultOtherFileError;
  }
}

/*
** The growth rule of memory streams: the data length divided by e, but at
** least the bytes still to be written. e = 2 below 4096 bytes; otherwise,
** with d = data length / 4096, e starts at 4 and doubles (d quartering)
** while d is greater than 3.
*/
uint32_t MemoryExtensionSize(int32_t dataLength, uint32_t stillToWrite) {
  uint32_t length = dataLength > 0 ? static_cast<uint32_t>(dataLength) : 0;
  uint32_t e = 2;
  if (length >= 4096) {
    uint32_t d = length / 4096;
    e = 4;
    while (d > 3) {
      e *= 2;
      d /= 4;
    }
  }
  return std::max(length / e, stillToWrite);
}

/* Makes the stream table (24 slots expected, 8 per chunk). False when memory is short. */
bool StreamTableCreate() {
  if (g_streams) return true;
  g_streams = NewChunkedArray(sizeof(StreamSlot), kExpectedStreams, kStreamsPerChunk, 0);
  g_freeHint = 1;
  return g_streams != nullptr;
}

/* Frees the stream table, closing every stream still open. */
void StreamTableFree() {
  if (!g_streams) return;
  for (int32_t i = 1; i <= ChunkedArrayLastIndex(g_streams); ++i) {
    auto* slot = ChunkedArrayAtT<StreamSlot>(g_streams, i);
    if (slot && slot->type != kStreamFree) ReleaseSlotResources(slot);
  }
  FreeChunkedArray(g_streams);
  g_streams = nullptr;
  g_freeHint = 1;
  g_lastHandle = 0;
  g_lastSlot = nullptr;
}

/* Creates or truncates the file for writing in binary mode. */
ResultCode StreamOpenFile(const char* path, StreamHandle* handle) {
  *handle = 0;
  if (!path || !*path) return kResultInvalidName;
  FILE* file = std::fopen(path, "wb");
  if (!file) return LastFileError(true);
  StreamSlot* s = nullptr;
  return AdoptFile(file, handle, &s);
}

/*
** Opens the file for reading in binary mode, with its length as the data
** length, positioned at 0. When the length cannot be found (or the path
** names a directory) the file is closed again and the error returned, so a
** nonzero result never leaves a handle open.
*/
ResultCode StreamOpenFileForRead(const char* path, StreamHandle* handle) {
  *handle = 0;
  if (!path || !*path) return kResultInvalidName;
  FILE* file = std::fopen(path, "rb");
  if (!file) return LastFileError(true);
  struct stat info;
  ResultCode r = kResultOk;
  long length = -1;
  if (fstat(fileno(file), &info) != 0) {
    r = LastFileError();
  } else if (S_ISDIR(info.st_mode)) {
    r = ResultFromErrno(EISDIR, true);
  } else if (std::fseek(file, 0, SEEK_END) != 0 || (length = std::ftell(file)) < 0 ||
             std::fseek(file, 0, SEEK_SET) != 0) {
    r = LastFileError();
  } else if (length > INT32_MAX) {
    r = kResultInvalidArgument;
  }
  if (r != kResultOk) {
    std::fclose(file);
    return r;
  }
  StreamSlot* s = nullptr;
  r = AdoptFile(file, handle, &s);
  if (r == kResultOk) s->dataLength = static_cast<int32_t>(length);
  return r;
}

/*
** Opens a new temporary file for writing beside the target
** (MakeTempFileBeside: made with the prefix "tmp" in the target's folder and
** written through the descriptor it was made with, so no other process can
** take the name in between) and copies its name into the caller's buffer.
** Returns 0; 19 when the target exists and cannot be written or no file can
** be made; 29 when the folder does not exist or the name does not fit the
** buffer. The file is removed again on any failure.
*/
ResultCode StreamOpenTempFile(const char* targetPath, char* nameBuffer, size_t nameSize, StreamHandle* handle) {
  *handle = 0;
  if (nameBuffer && nameSize > 0) nameBuffer[0] = 0;
  if (!targetPath || !*targetPath || !nameBuffer) return kResultInvalidName;
  std::string name;
  int fd = -1;
  ResultCode r = MakeTempFileBeside(targetPath, &name, &fd);
  if (r != kResultOk) return r;
  if (name.size() >= nameSize) {
    close(fd);
    unlink(name.c_str());
    return kResultInvalidName;
  }
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    r = LastFileError(true);
    close(fd);
    unlink(name.c_str());
    return r;
  }
  StreamSlot* s = nullptr;
  r = AdoptFile(file, handle, &s);
  if (r != kResultOk) {
    unlink(name.c_str());
    return r;
  }
  std::memcpy(nameBuffer, name.c_str(), name.size() + 1);
  return kResultOk;
}

/* A growable memory stream whose first block holds capacity bytes (0: 2048). */
ResultCode StreamOpenMemory(uint32_t capacity, StreamHandle* handle) {
  if (capacity == 0) capacity = kDefaultMemoryBlock;
  auto* block = static_cast<uint8_t*>(EngineAlloc(capacity, kAllocZeroFill));
  if (!block) {
    *handle = 0;
    return kResultOutOfMemory;
  }
  StreamSlot* s = nullptr;
  ResultCode r = AllocSlot(kStreamMemory, &s, handle);
  if (r != kResultOk) {
    EngineFree(block);
    return r;
  }
  s->firstBlock = block;
  s->firstBlockSize = capacity;
  s->blockBytes = capacity;
  return kResultOk;
}

/*
** A memory stream that reads an engine block of length bytes; the stream
** owns the block from then on. When no slot can be had (100) the block stays
** the caller's.
*/
ResultCode StreamOpenOnBlock(void* block, int32_t length, StreamHandle* handle) {
  *handle = 0;
  if (length < 0 || (!block && length > 0)) return kResultInvalidArgument;
  StreamSlot* s = nullptr;
  ResultCode r = AllocSlot(kStreamMemory, &s, handle);
  if (r != kResultOk) return r;
  s->firstBlock = static_cast<uint8_t*>(block);
  s->firstBlockSize = static_cast<uint32_t>(length);
  s->blockBytes = length;
  s->dataLength = length;
  return kResultOk;
}

/*
** Ends a stream: frees the scratch buffer and fills the report when one is
** given. The result is the sticky error with 22 (and the finished state 30)
** counted as success. A file stream is closed and its slot freed; the
** close's own failure is returned when there was no earlier error. A memory
** stream is kept for StreamTakeContents or StreamDiscard: it becomes
** finished (30) only when it holds no real error, so a failed stream keeps
** its error and can never hand out truncated contents.
*/
ResultCode StreamClose(StreamHandle handle, StreamCloseReport* report) {
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  EngineFree(s->scratch);
  s->scratch = nullptr;
  s->scratchSize = 0;
  if (report) *report = {s->error, s->reserved, s->dataLength, s->largestChunk};
  ResultCode result = s->error;
  if (result == kResultEndOfData || result == kResultMemoryStreamDone) result = kResultOk;
  if (IsFile(s)) {
    if (std::fclose(s->file) != 0 && result == kResultOk) result = LastFileError();
    s->file = nullptr;
    FreeSlot(handle, s);
  } else if (s->type == kStreamMemory) {
    if (s->error == kResultOk || s->error == kResultEndOfData) s->error = kResultMemoryStreamDone;
  } else {
    FreeSlot(handle, s);
  }
  return result;
}

/*
** The whole data as one engine block and its length; null and length 0 when
** the stream holds a real error (anything but 0, 22 or the finished state
** 30) or memory is short (the stream then holds 100), and the stream stays
** for StreamDiscard. A memory stream with a single block hands that very
** block over, shrunk to the data length, and its slot is freed. Any other
** stream is read from position 0 into a new block; a memory stream's slot
** is then freed.
*/
void* StreamTakeContents(StreamHandle handle, int32_t* length) {
  *length = 0;
  StreamSlot* s = Slot(handle);
  if (!s) return nullptr;
  if (s->error == kResultMemoryStreamDone || s->error == kResultEndOfData) s->error = kResultOk;
  if (s->error != kResultOk) return nullptr;
  int32_t n = s->dataLength;
  if (s->type == kStreamMemory && !s->extensions) {
    void* block = s->firstBlock;
    if (n > 0 && static_cast<uint32_t>(n) < s->firstBlockSize) EngineRealloc(&block, static_cast<size_t>(n), true);
    s->firstBlock = nullptr;
    EngineFree(s->scratch);
    FreeSlot(handle, s);
    *length = n;
    return block;
  }
  void* block = EngineAlloc(n > 0 ? static_cast<size_t>(n) : 1, 0);
  if (!block) {
    s->error = kResultOutOfMemory;
    return nullptr;
  }
  MoveTo(s, 0);
  ResultCode r = ReadBytes(s, block, static_cast<uint32_t>(n));
  if (r != kResultOk) {
    EngineFree(block);
    s->error = r;
    return nullptr;
  }
  if (s->type == kStreamMemory) {
    ReleaseSlotResources(s);
    FreeSlot(handle, s);
  }
  *length = n;
  return block;
}

/*
** Frees a stream without finishing it: its blocks, scratch buffer and slot;
** a file stream's file is closed too (without reporting), so that no file is
** left open behind a freed slot.
*/
void StreamDiscard(StreamHandle handle) {
  StreamSlot* s = Slot(handle);
  if (!s) return;
  ReleaseSlotResources(s);
  FreeSlot(handle, s);
}

/* The sticky error, the finished state 30 cleared to 0 first; 23 for a handle that names no stream. */
ResultCode StreamError(StreamHandle handle) {
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error == kResultMemoryStreamDone) s->error = kResultOk;
  return s->error;
}

/* Deletes a file: 0, or its error (an invalid name 29). */
ResultCode StreamDeleteFile(const char* path) {
  if (!path || !*path) return kResultInvalidName;
  return unlink(path) == 0 ? kResultOk : LastFileError(true);
}

/*
** Writes count bytes at the position (memory streams grow by the growth
** rule). On failure the stream goes back to where it was and the error
** sticks; on success the position advances and the data length becomes at
** least the position.
*/
ResultCode StreamWrite(StreamHandle handle, const void* data, uint32_t count) {
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  int32_t before = s->position;
  ResultCode r = WriteBytes(s, data, count);
  if (r != kResultOk) MoveTo(s, before);
  return Stick(s, r);
}

/*
** Reads count bytes at the position: 22 at the end of a file or past the data
** of a memory stream, else a file error. The result sticks; on success the
** position advances.
*/
ResultCode StreamRead(StreamHandle handle, void* buffer, uint32_t count) {
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  return Stick(s, ReadBytes(s, buffer, count));
}

/*
** Reads count bytes into the stream's scratch buffer and gives its address,
** valid until the next scratch read or close: 22 when a known data length
** would be passed (before anything is allocated), 100 when the buffer cannot
** grow. Any failure sticks.
*/
ResultCode StreamReadScratch(StreamHandle handle, uint8_t** pointer, uint32_t count) {
  *pointer = nullptr;
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  if (PassesDataLength(s, count)) return Stick(s, kResultEndOfData);
  if (!GrowScratch(s, count)) return Stick(s, kResultOutOfMemory);
  ResultCode r = Stick(s, ReadBytes(s, s->scratch, count));
  if (r == kResultOk) *pointer = s->scratch;
  return r;
}

/*
** Reads count bytes into a new engine block made with the allocation flags,
** freed again (and null) on failure: 22 without allocating when a known data
** length would be passed, 100 when no block can be had.
*/
ResultCode StreamReadNew(StreamHandle handle, void** block, uint32_t count, uint32_t allocFlags) {
  *block = nullptr;
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  if (PassesDataLength(s, count)) return Stick(s, kResultEndOfData);
  void* p = EngineAlloc(count > 0 ? count : 1, allocFlags);
  if (!p) return Stick(s, kResultOutOfMemory);
  ResultCode r = Stick(s, ReadBytes(s, p, count));
  if (r != kResultOk) {
    EngineFree(p);
    return r;
  }
  *block = p;
  return kResultOk;
}

/*
** Moves the stream: whence 0 to offset, 1 by offset from the position, 2 by
** offset from the end (of the file, or of a memory stream's data). A new
** position past a nonzero data length gives 22 and nothing moves; a negative
** one 27. The result sticks.
*/
ResultCode StreamSeek(StreamHandle handle, int32_t offset, int whence) {
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  int64_t from = 0;
  if (whence == SEEK_CUR) {
    from = s->position;
  } else if (whence == SEEK_END) {
    ResultCode r = CurrentLength(s, &from);
    if (r != kResultOk) return Stick(s, r);
  }
  int64_t target = from + offset;
  if (target < 0 || target > INT32_MAX) return Stick(s, kResultInvalidArgument);
  if (s->dataLength != 0 && s->dataLength < target) return Stick(s, kResultEndOfData);
  if (IsFile(s) && std::fseek(s->file, static_cast<long>(target), SEEK_SET) != 0) {
    return Stick(s, LastFileError());
  }
  s->position = static_cast<int32_t>(target);
  return kResultOk;
}

/* The position: the file's for file streams, the slot's otherwise. */
ResultCode StreamTell(StreamHandle handle, int32_t* position) {
  *position = 0;
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  if (IsFile(s)) {
    long p = std::ftell(s->file);
    if (p < 0) return Stick(s, LastFileError());
    *position = static_cast<int32_t>(p);
  } else {
    *position = s->position;
  }
  return kResultOk;
}

/* The length: a file's current length (seeking to the end and back), the data length otherwise. */
ResultCode StreamLength(StreamHandle handle, int32_t* length) {
  *length = 0;
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  int64_t n = 0;
  ResultCode r = CurrentLength(s, &n);
  if (r != kResultOk) return Stick(s, r);
  *length = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  return kResultOk;
}

/*
** A writer's hint of how much it is about to write: a growable memory stream
** that holds data and no further block yet gets a first block of at least
** bytes, the data moved into it, so that the writes land in one block and
** StreamTakeContents hands that block over without a copy. The capacity
** past the data is left unwritten (a large block's pages are then never
** touched): with data in the stream a seek cannot pass its length, so every
** byte below the data length is one that was written, and no byte of the
** reserve is ever read. Any other stream, a stream without data, a
** reservation the first block already holds or a failed allocation leaves
** the stream as it was.
*/
void StreamReserve(StreamHandle handle, uint32_t bytes) {
  StreamSlot* s = Slot(handle);
  if (!s || s->type != kStreamMemory || s->extensions || s->error != kResultOk || s->dataLength <= 0 ||
      bytes <= s->firstBlockSize || bytes > static_cast<uint32_t>(INT32_MAX)) {
    return;
  }
  auto* block = static_cast<uint8_t*>(EngineAlloc(bytes, kAllocNoReserve));
  if (!block) return;
  std::memcpy(block, s->firstBlock, s->firstBlockSize);
  EngineFree(s->firstBlock);
  s->firstBlock = block;
  s->firstBlockSize = bytes;
  s->blockBytes = bytes;
}

/*
** Writes a chunk: the header {length, id} and the data. On files the header
** states the length rounded up to even and odd data are padded with a zero
** byte; on memory streams the header holds the exact length. When anything
** cannot be written the stream goes back to where the chunk began and the
** error sticks. The largest-chunk field is raised to the length.
*/
ResultCode StreamWriteChunk(StreamHandle handle, uint32_t length, uint32_t id, const void* data) {
  StreamSlot* s = Slot(handle);
  if (!s) return kResultBadHandle;
  if (s->error != kResultOk) return s->error;
  if (length > 0 && !data) return kResultDataMissing;
  // A memory chunk that fits in the block of the last access: the header and
  // the data copied in place, as the two writes below would copy them.
  if (s->type == kStreamMemory && length <= kLargeChunk) {
    const int64_t end = int64_t{s->position} + kChunkHeaderSize + length;
    uint8_t* at = end <= INT32_MAX ? CursorSpan(s, s->position, kChunkHeaderSize + length) : nullptr;
    if (at) {
      StoreLE32(at, length);
      StoreLE32(at + 4, id);
      if (length > 0) std::memcpy(at + kChunkHeaderSize, data, length);
      s->position = static_cast<int32_t>(end);
      if (s->dataLength < s->position) s->dataLength = s->position;
      s->largestChunk = std::max(s->largestChunk, length);
      return kResultOk;
    }
  }
  bool pad = IsFile(s) && (length & 1);
  uint8_t header[kChunkHeaderSize];
  StoreLE32(header, length + (pad ? 1 : 0));
  StoreLE32(header + 4, id);
  int32_t start = s->position, startLength = s->dataLength;
  static const uint8_t kZero = 0;
  ResultCode r = WriteBytes(s, header, sizeof header);
  if (r == kResultOk) r = WriteBytes(s, data, length);
  if (r == kResultOk && pad) r = WriteBytes(s, &kZero, 1);
  if (r != kResultOk) {
    MoveTo(s, start);
    if (s->type == kStreamMemory) s->dataLength = startLength;
    return Stick(s, r);
  }
  s->largestChunk = std::max(s->largestChunk, length);
  return kResultOk;
}

/*
** The id of the next chunk, without consuming it; 0 when an error is set or
** no header can be read (that read's failure, usually 22, then sticks). A
** memory stream's header that lies within its data and inside the block of
** the last access is read in place (the reader peeks before every chunk);
** the read and the move back would change nothing else.
*/
uint32_t StreamPeekChunkId(StreamHandle handle) {
  StreamSlot* s = Slot(handle);
  if (!s || s->error != kResultOk) return 0;
  if (s->type == kStreamMemory && int64_t{s->position} + kChunkHeaderSize <= s->dataLength) {
    if (const uint8_t* at = CursorSpan(s, s->position, kChunkHeaderSize)) return LoadLE32(at + 4);
  }
  int32_t start = s->position;
  uint32_t id = 0, length = 0;
  if (Stick(s, ReadHeader(s, &id, &length)) != kResultOk) return 0;
  MoveTo(s, start);
  return id;
}

/* Reads the next chunk header; either output may be null. The result sticks. */
ResultCode StreamReadChunkHeader(StreamHandle handle, uint32_t* id, uint32_t* length) {
  uint32_t i = 0, n = 0;
  StreamSlot* s = Slot(handle);
  ResultCode r = !s ? kResultBadHandle : s->error != kResultOk ? s->error : Stick(s, ReadHeader(s, &i, &n));
  if (id) *id = i;
  if (length) *length = n;
  return r;
}

/*
** Reads the next chunk into the stream's scratch buffer and gives its
** address (null for an empty chunk), valid until the next chunk is read or
** the stream closes. A chunk longer than 65535 bytes is first checked
** against the stream's length: when it would pass the end, the stream moves
** to its end and 22 is returned. Smaller chunks are checked against the data
** length by the scratch read (22), so a damaged length never leads to a
** large allocation. 100 when the scratch buffer cannot grow.
*/
ResultCode StreamReadChunk(StreamHandle handle, uint32_t* id, uint32_t* length, const uint8_t** data) {
  *data = nullptr;
  ResultCode r = StreamReadChunkHeader(handle, id, length);
  if (r != kResultOk) return r;
  StreamSlot* s = Slot(handle);
  if (*length > kLargeChunk) {
    int64_t end = 0;
    r = CurrentLength(s, &end);
    if (r != kResultOk) return Stick(s, r);
    if (s->position + int64_t{*length} > end) {
      MoveTo(s, static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)));
      return Stick(s, kResultEndOfData);
    }
  }
  if (*length == 0) return kResultOk;
  uint8_t* p = nullptr;
  r = StreamReadScratch(handle, &p, *length);
  if (r != kResultOk) return r;
  *data = p;
  s->largestChunk = std::max(s->largestChunk, *length);
  return kResultOk;
}

/*
** Reads the next chunk into the caller's buffer of capacity bytes. An empty
** chunk gives length 0 and a chunk of exactly the capacity result 0. A
** shorter chunk is read whole and gives notice 3; a longer one fills the
** buffer, its other bytes are skipped, and gives notice 4; after either
** notice the stream moves back to the start of that chunk. Beware: a caller
** that takes such a notice for success and reads on reads the same chunk
** again, for ever; use this only where the caller then skips or re-reads the
** chunk on purpose. Failures stick and leave the stream where it failed. The
** largest-chunk field is raised on success. A capacity without a buffer is
** refused (101) before anything is read.
*/
ResultCode StreamReadChunkInto(StreamHandle handle, uint32_t* id, uint32_t* length, void* buffer,
                               uint32_t capacity) {
  StreamSlot* s = Slot(handle);
  if (!s || (capacity > 0 && !buffer)) {
    *id = *length = 0;
    return s ? kResultDataMissing : kResultBadHandle;
  }
  int32_t start = s->position;
  ResultCode r = StreamReadChunkHeader(handle, id, length);
  if (r != kResultOk || *length == 0) return r;
  r = Stick(s, ReadBytes(s, buffer, std::min(*length, capacity)));
  if (r != kResultOk) return r;
  if (*length > capacity) {
    r = StreamSeek(handle, static_cast<int32_t>(std::min<uint64_t>(*length - capacity, INT32_MAX)), SEEK_CUR);
    if (r != kResultOk) return r;
  }
  if (*length == capacity) {
    s->largestChunk = std::max(s->largestChunk, *length);
    return kResultOk;
  }
  MoveTo(s, start);
  return *length < capacity ? kResultRecordShort : kResultRecordLong;
}

const StreamSlot* StreamSlotOf(StreamHandle handle) { return Slot(handle); }

int32_t OpenStreamCount() {
  int32_t n = 0;
  for (int32_t i = 1; g_streams && i <= ChunkedArrayLastIndex(g_streams); ++i) {
    auto* slot = ChunkedArrayAtT<StreamSlot>(g_streams, i);
    if (slot && slot->type != kStreamFree) ++n;
  }
  return n;
}
