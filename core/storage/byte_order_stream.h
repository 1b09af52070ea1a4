// Byte streams of the cross-platform layer: StreamBase (an abstract byte
// stream), FileStream (a StreamBase over a record-stream handle) and the
// byte-order reader and writer that move 32-bit words in a fixed order. The
// picture code uses swap = 1: its words are big-endian in the stream.
//
// These classes throw: FileStream throws a failing record-stream code as a
// DvlErrTag. Only the layer's entry points (core/storage/dib_chunk.h) use them, and
// they catch everything.
#pragma once

#include <climits>
#include <cstdint>

#include "core/storage/record_stream.h"

class StreamBase {
 public:
  virtual ~StreamBase() = default;                                  // 0
  virtual bool CanRead() { return ReadableBytes() > 0; }            // 1
  virtual bool CanWrite() { return WritableBytes() > 0; }           // 2
  virtual int32_t ReadableBytes() { return 0; }                     // 3
  virtual int32_t WritableBytes() { return 0; }                     // 4
  virtual int32_t Length() { return 0; }                            // 5
  virtual void Flush() {}                                           // 6
  virtual int32_t Position() { return 0; }                          // 7
  virtual void Seek(int32_t position) {}                            // 8
  virtual void Rewind() { Reset(); }                                // 9
  virtual void Reset() {}                                           // 10
  virtual int32_t Read(void* buffer, int32_t count) = 0;            // 11
  virtual int32_t Write(const void* buffer, int32_t count) = 0;     // 12
};

// Unlimited write room.
inline constexpr int32_t kUnlimitedRoom = INT32_MAX;

class FileStream : public StreamBase {
 public:
  explicit FileStream(StreamHandle handle);
  int32_t ReadableBytes() override { return bytesLeft_; }
  int32_t WritableBytes() override { return writeRoom_; }
  int32_t Length() override;
  void Flush() override {}
  int32_t Position() override;
  void Seek(int32_t position) override;
  void Rewind() override { Seek(0); }
  void Reset() override {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;

 private:
  void SetCounters();

  StreamHandle handle_;
  int32_t bytesLeft_ = 0;
  int32_t writeRoom_ = 0;
};

class ByteOrderCodec {
 public:
  ByteOrderCodec(StreamBase* stream, bool swap) : stream_(stream), swap_(swap ? 1 : 0) {}
  virtual ~ByteOrderCodec() = default;
  virtual bool SwapFlag() const { return swap_ != 0; }

 protected:
  StreamBase* stream_;
  uint8_t swap_;
};

class ByteOrderReader : public ByteOrderCodec {
 public:
  using ByteOrderCodec::ByteOrderCodec;
  int32_t ReadInt32();
  void Skip(uint32_t count);
  void ReadBlock(void* buffer, int32_t count);
};

class ByteOrderWriter : public ByteOrderCodec {
 public:
  using ByteOrderCodec::ByteOrderCodec;
  void WriteInt32(int32_t value);
  void WriteBlock(const void* buffer, int32_t count);
};
