#include "core/storage/byte_order_stream.h"

#include <algorithm>
#include <cstdio>

#include "core/storage/record_header.h"
#include "core/storage/xplatform_error.h"

namespace {

[[noreturn]] void Throw(ResultCode code) { throw static_cast<DvlErrTag>(code); }

}  // namespace

/* Stores the handle and sets the counters as Seek does; throws when the stream has failed. */
FileStream::FileStream(StreamHandle handle) : handle_(handle) { SetCounters(); }

void FileStream::SetCounters() {
  int32_t left = Length() - Position();
  bytesLeft_ = left > 0 ? left : 0;
  writeRoom_ = kUnlimitedRoom;
}

int32_t FileStream::Length() {
  int32_t length = 0;
  if (ResultCode r = StreamLength(handle_, &length); r != kResultOk) Throw(r);
  return length;
}

int32_t FileStream::Position() {
  int32_t position = 0;
  if (ResultCode r = StreamTell(handle_, &position); r != kResultOk) Throw(r);
  return position;
}

/* Moves to an absolute position, then bytes left = length - position and the write room unlimited. */
void FileStream::Seek(int32_t position) {
  if (ResultCode r = StreamSeek(handle_, position, SEEK_SET); r != kResultOk) Throw(r);
  SetCounters();
}

/* Reads count bytes; returns the bytes left. A failure leaves none and throws its code. */
int32_t FileStream::Read(void* buffer, int32_t count) {
  if (count < 0) Throw(kResultInvalidArgument);
  if (ResultCode r = StreamRead(handle_, buffer, static_cast<uint32_t>(count)); r != kResultOk) {
    bytesLeft_ = 0;
    Throw(r);
  }
  bytesLeft_ = std::max(bytesLeft_ - count, 0);
  return bytesLeft_;
}

/* Writes count bytes; returns the write room. A failure leaves none and throws its code. */
int32_t FileStream::Write(const void* buffer, int32_t count) {
  if (count < 0) Throw(kResultInvalidArgument);
  if (ResultCode r = StreamWrite(handle_, buffer, static_cast<uint32_t>(count)); r != kResultOk) {
    writeRoom_ = 0;
    Throw(r);
  }
  if (writeRoom_ != kUnlimitedRoom) writeRoom_ = std::max(writeRoom_ - count, 0);
  return writeRoom_;
}

/* Reads a 32-bit word: big-endian when swap is set, little-endian otherwise. */
int32_t ByteOrderReader::ReadInt32() {
  uint8_t b[4];
  stream_->Read(b, 4);
  if (swap_) std::reverse(b, b + 4);
  return static_cast<int32_t>(LoadLE32(b));
}

/* Reads and drops count bytes. */
void ByteOrderReader::Skip(uint32_t count) {
  uint8_t sink[256];
  while (count > 0) {
    uint32_t n = std::min<uint32_t>(count, sizeof sink);
    stream_->Read(sink, static_cast<int32_t>(n));
    count -= n;
  }
}

void ByteOrderReader::ReadBlock(void* buffer, int32_t count) { stream_->Read(buffer, count); }

/* Writes a 32-bit word: big-endian when swap is set, little-endian otherwise. */
void ByteOrderWriter::WriteInt32(int32_t value) {
  uint8_t b[4];
  StoreLE32(b, static_cast<uint32_t>(value));
  if (swap_) std::reverse(b, b + 4);
  stream_->Write(b, 4);
}

void ByteOrderWriter::WriteBlock(const void* buffer, int32_t count) { stream_->Write(buffer, count); }
