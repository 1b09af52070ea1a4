// Owned memory blocks of the cross-platform layer, where pictures (packed
// DIBs) live. A GlobalHandle names one engine block with its size; the
// picture objects keep one per image and free it with FreeGlobalHandle.
// GlobalBlock owns a handle for a scope and throws GlobalAllocError when
// memory is short; GlobalLockGuard gives the block's address (the memory
// never moves, so locking is trivial); PaletteDC has nothing to do on this
// platform.
#pragma once

#include <cstddef>
#include <cstdint>

struct GlobalMemory;
using GlobalHandle = GlobalMemory*;

/* A new block of size bytes (zero-filled), or null when memory is short. */
GlobalHandle NewGlobalHandle(size_t size);
/* The block's size; 0 for null. */
size_t GlobalHandleSize(GlobalHandle handle);
/* The block's bytes; null for null. */
uint8_t* GlobalHandleData(GlobalHandle handle);
/* Frees the block (null is allowed). */
void FreeGlobalHandle(GlobalHandle handle);

class GlobalBlock {
 public:
  GlobalBlock() = default;
  explicit GlobalBlock(GlobalHandle handle) : handle_(handle) {}
  GlobalBlock(const GlobalBlock& other);
  GlobalBlock& operator=(const GlobalBlock& other);
  ~GlobalBlock() { Free(); }

  void Adopt(GlobalHandle handle);
  void Allocate(size_t size);
  void Free();
  size_t Size() const { return GlobalHandleSize(handle_); }
  void Resize(size_t size);
  GlobalHandle Release();
  GlobalHandle Handle() const { return handle_; }

 private:
  GlobalHandle handle_ = nullptr;
};

class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(GlobalHandle handle, bool checked = false);
  uint8_t* Address() const { return address_; }

 private:
  uint8_t* address_;
};

// Selects and realizes a palette on a device context for a scope; pictures
// here carry their colours, so there is nothing to select.
class PaletteDC {
 public:
  explicit PaletteDC(void* deviceContext = nullptr, const void* palette = nullptr) {}
};
