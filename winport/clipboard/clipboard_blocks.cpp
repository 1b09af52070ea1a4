/*
 * Packs scripts and texts into the byte blocks kept on the clipboard and unpacks them into engine
 * buffers. BuildScriptBlock and ParseScriptBlock are inverses that must agree on a 4-byte length
 * word followed by the header and the script. The functions share no state, and buffers they
 * return belong to the caller.
 */
#include "winport/clipboard/clipboard_blocks.h"

#include <cstring>
#include <limits>

#include "core/base/engine_memory.h"

namespace winport {

namespace {

constexpr size_t kLengthBytes = 4;
// One below the int32 maximum, so that a block and its added NUL can still be counted in an int32.
constexpr size_t kMaxBlock = std::numeric_limits<int32_t>::max() - 1;

}  // namespace

// A null pointer is accepted when its length is 0. A header of 8 bytes and a script of 5 make a
// block of 17 that begins with 8, 0, 0, 0.
bool BuildScriptBlock(const void* header, int32_t headerLength, const void* script, int32_t scriptLength,
                      std::vector<uint8_t>* block) {
  if (headerLength < 0 || scriptLength < 0 || (headerLength > 0 && !header) || (scriptLength > 0 && !script)) {
    return false;
  }
  const uint32_t h = static_cast<uint32_t>(headerLength);
  block->resize(kLengthBytes + h + static_cast<size_t>(scriptLength));
  const uint8_t word[4] = {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
                           static_cast<uint8_t>(h >> 24)};
  std::memcpy(block->data(), word, kLengthBytes);
  if (h > 0) std::memcpy(block->data() + kLengthBytes, header, h);
  if (scriptLength > 0) std::memcpy(block->data() + kLengthBytes + h, script, static_cast<size_t>(scriptLength));
  return true;
}

char* ParseScriptBlock(const uint8_t* block, size_t size, int32_t expectedHeader, void* header, int32_t* length) {
  if (length) *length = 0;
  if (!block || expectedHeader < 0 || size < kLengthBytes + static_cast<size_t>(expectedHeader)) return nullptr;
  const uint32_t stored = block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint32_t>(block[3]) << 24;
  // Equality with the expected length, which the size test has already covered, is what keeps the
  // subtraction below from wrapping: 17 - 4 - 8 leaves 5.
  if (stored != static_cast<uint32_t>(expectedHeader)) return nullptr;
  const size_t rest = size - kLengthBytes - stored;
  if (rest > kMaxBlock) return nullptr;
  // An empty script still gets one byte, so that null always means failure. No NUL is added; the
  // caller must use the length.
  char* script = static_cast<char*>(EngineAlloc(rest > 0 ? rest : 1, 0));
  if (!script) return nullptr;
  if (header && stored > 0) std::memcpy(header, block + kLengthBytes, stored);
  if (rest > 0) std::memcpy(script, block + kLengthBytes + stored, rest);
  if (length) *length = static_cast<int32_t>(rest);
  return script;
}

void BuildTextBlock(const char* text, int32_t length, std::vector<uint8_t>* block) {
  // A null text or a length of 0 or less gives a block holding just the NUL.
  const size_t n = text && length > 0 ? static_cast<size_t>(length) : 0;
  block->resize(n + 1);
  if (n > 0) std::memcpy(block->data(), text, n);
  (*block)[n] = 0;
}

ResultCode CopyClipboardBlock(const uint8_t* block, size_t size, char** buffer, int32_t* length) {
  *buffer = nullptr;
  *length = 0;
  if (size > kMaxBlock) return kResultDataMissing;
  char* copy = static_cast<char*>(EngineAlloc(size + 1, 0));
  if (!copy) return kResultOutOfMemory;
  if (size > 0) std::memcpy(copy, block, size);
  // The NUL is not counted in the length, but one already in the block is.
  copy[size] = '\0';
  *buffer = copy;
  *length = static_cast<int32_t>(size);
  return kResultOk;
}

}  // namespace winport
