// Record streams: numbered stream handles over a file or over growable
// memory, carrying chunks of {u32 length, u32 id, data} in little-endian
// order. Every persistent and transferable engine datum goes through them:
// documents, the preferences file, clipboard constructions, tool copies,
// picture data, object copies inside the program.
//
// The first real error sticks to the stream: every later operation (but
// close, discard, take and the error query) returns it at once without doing
// anything, so a long chain of reads and writes is checked once at the end.
// End of data (22) counts as success at close; readers stop on it.
//
// Handles are signed 16-bit numbers from 1 up, slots of one engine-wide
// table (a ChunkedArray of StreamSlots) made by StreamTableCreate at start-up
// and freed by StreamTableFree at shut-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/base/result_code.h"

using StreamHandle = int16_t;

enum StreamType : int32_t {
  kStreamFree = 0,
  kStreamFile = 1,
  kStreamKeptFile = 2,  // a file that close leaves open: never created
  kStreamMemory = 3,    // growable memory
  kStreamFixed = 4,     // a fixed buffer of a capacity: never created
  kStreamSink = 5,      // accepts writes, reads nothing: never created
};

// The chunk header: u32 data length (rounded up to even on files), u32 id.
inline constexpr uint32_t kChunkHeaderSize = 8;
// Chunks longer than this are checked against the stream's length before reading.
inline constexpr uint32_t kLargeChunk = 65535;
inline constexpr uint32_t kDefaultMemoryBlock = 2048;
inline constexpr uint32_t kMinScratchBytes = 256;
inline constexpr size_t kTempNameSize = 260;

// A further block of a memory stream; its data follow the record.
struct MemoryExtension {
  uint32_t size;
  MemoryExtension* next;
};

struct StreamSlot {
  int32_t type;                  // StreamType; 0 free
  FILE* file;                    // file streams
  uint8_t* firstBlock;           // memory streams: the first block
  uint8_t* scratch;              // whole chunks are read into it; null until needed
  uint32_t scratchSize;
  int32_t position;
  uint32_t largestChunk;         // largest chunk data length written or read
  int32_t dataLength;            // files: the length at opening, then the highest position written;
                                 // memory: the highest position written, or the adopted block's length
  ResultCode error;              // sticky; 30 marks a finished memory stream waiting to be taken
  int32_t reserved;              // reported by StreamClose, always 0
  MemoryExtension* extensions;   // memory streams: the chain of further blocks
  uint32_t firstBlockSize;
  // Memory streams: the end of the chain, the total size of the blocks, and
  // the block that holds the last position used, so that walking the chain
  // costs nothing on sequential access.
  MemoryExtension* lastExtension;
  int64_t blockBytes;
  MemoryExtension* cursorBlock;  // null: the first block
  int64_t cursorStart;
};

// What StreamClose reports.
struct StreamCloseReport {
  ResultCode error;
  int32_t reserved;
  int32_t dataLength;
  uint32_t largestChunk;
};

bool StreamTableCreate();
void StreamTableFree();

// Creating and ending streams.
ResultCode StreamOpenFile(const char* path, StreamHandle* handle);
ResultCode StreamOpenFileForRead(const char* path, StreamHandle* handle);
ResultCode StreamOpenTempFile(const char* targetPath, char* nameBuffer, size_t nameSize, StreamHandle* handle);
ResultCode StreamOpenMemory(uint32_t capacity, StreamHandle* handle);
ResultCode StreamOpenOnBlock(void* block, int32_t length, StreamHandle* handle);
ResultCode StreamClose(StreamHandle handle, StreamCloseReport* report);
void* StreamTakeContents(StreamHandle handle, int32_t* length);
void StreamDiscard(StreamHandle handle);
ResultCode StreamError(StreamHandle handle);
ResultCode StreamDeleteFile(const char* path);

// Bytes.
ResultCode StreamWrite(StreamHandle handle, const void* data, uint32_t count);
ResultCode StreamRead(StreamHandle handle, void* buffer, uint32_t count);
ResultCode StreamReadScratch(StreamHandle handle, uint8_t** pointer, uint32_t count);
ResultCode StreamReadNew(StreamHandle handle, void** block, uint32_t count, uint32_t allocFlags);
ResultCode StreamSeek(StreamHandle handle, int32_t offset, int whence);
ResultCode StreamTell(StreamHandle handle, int32_t* position);
ResultCode StreamLength(StreamHandle handle, int32_t* length);
void StreamReserve(StreamHandle handle, uint32_t bytes);

// Chunks.
ResultCode StreamWriteChunk(StreamHandle handle, uint32_t length, uint32_t id, const void* data);
uint32_t StreamPeekChunkId(StreamHandle handle);
ResultCode StreamReadChunkHeader(StreamHandle handle, uint32_t* id, uint32_t* length);
ResultCode StreamReadChunk(StreamHandle handle, uint32_t* id, uint32_t* length, const uint8_t** data);
ResultCode StreamReadChunkInto(StreamHandle handle, uint32_t* id, uint32_t* length, void* buffer,
                               uint32_t capacity);

/* The result code of a C-runtime error number; openOrDelete reports EINVAL as 29. */
ResultCode ResultFromErrno(int error, bool openOrDelete);

/* The size of the next extension block of a memory stream (the growth rule). */
uint32_t MemoryExtensionSize(int32_t dataLength, uint32_t stillToWrite);

/* The slot of an open stream, or null (tests and the cross-platform layer). */
const StreamSlot* StreamSlotOf(StreamHandle handle);
/* Number of open streams (tests). */
int32_t OpenStreamCount();
