// The two exception types of the cross-platform stream and picture layer,
// the only engine code that uses exceptions. Both are thrown and caught
// inside the layer: every entry point catches everything at its boundary and
// returns a ResultCode, so no exception ever reaches the rest of the engine.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

#include "core/base/result_code.h"

// A failure of a system call with its error number (errno), or a small code
// of this layer.
class qel_XPlatformError : public std::runtime_error {
 public:
  explicit qel_XPlatformError(int32_t code) : std::runtime_error(""), code_(code) {}
  qel_XPlatformError(const qel_XPlatformError&) = default;
  qel_XPlatformError& operator=(const qel_XPlatformError&) = default;
  ~qel_XPlatformError() override = default;

  const char* what() const noexcept override { return ""; }
  // Throws a copy of this error.
  [[noreturn]] virtual void Raise() const { throw *this; }
  int32_t Code() const { return code_; }

 private:
  int32_t code_;
};

// Codes of this layer carried by qel_XPlatformError.
inline constexpr int32_t kXPlatformBlockTooSmall = 8;  // a block smaller than the DIB its header describes

// An engine ResultCode thrown by value by the stream adapter.
enum DvlErrTag : ResultCode {};

// Memory exhausted while allocating a global block.
class GlobalAllocError : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};
