#include "core/storage/global_block.h"

#include <cerrno>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/storage/xplatform_error.h"

// The size, then the bytes, aligned as any engine block.
struct GlobalMemory {
  size_t size;
  alignas(16) uint8_t first;
};

namespace {

constexpr size_t kHeaderBytes = offsetof(GlobalMemory, first);

}  // namespace

GlobalHandle NewGlobalHandle(size_t size) {
  if (size > SIZE_MAX - kHeaderBytes) return nullptr;
  auto* h = static_cast<GlobalMemory*>(EngineAlloc(kHeaderBytes + (size > 0 ? size : 1), kAllocZeroFill));
  if (h) h->size = size;
  return h;
}

size_t GlobalHandleSize(GlobalHandle handle) { return handle ? handle->size : 0; }

uint8_t* GlobalHandleData(GlobalHandle handle) {
  return handle ? reinterpret_cast<uint8_t*>(handle) + kHeaderBytes : nullptr;
}

void FreeGlobalHandle(GlobalHandle handle) { EngineFree(handle); }

GlobalBlock::GlobalBlock(const GlobalBlock& other) { *this = other; }

/* Frees its own block, then copies the other's; throws GlobalAllocError when memory is short. */
GlobalBlock& GlobalBlock::operator=(const GlobalBlock& other) {
  if (this == &other) return *this;
  Free();
  if (other.handle_) {
    Allocate(other.Size());
    std::memcpy(GlobalHandleData(handle_), GlobalHandleData(other.handle_), other.Size());
  }
  return *this;
}

/* Takes the handle, freeing the block held before. */
void GlobalBlock::Adopt(GlobalHandle handle) {
  if (handle == handle_) return;
  Free();
  handle_ = handle;
}

/* A new block of size bytes in place of the one held; throws GlobalAllocError when memory is short. */
void GlobalBlock::Allocate(size_t size) {
  Free();
  handle_ = NewGlobalHandle(size);
  if (!handle_) throw GlobalAllocError();
}

void GlobalBlock::Free() {
  FreeGlobalHandle(handle_);
  handle_ = nullptr;
}

/* Resizes the block, keeping its bytes (an empty one is allocated); throws when memory is short. */
void GlobalBlock::Resize(size_t size) {
  if (!handle_) {
    Allocate(size);
    return;
  }
  if (size > SIZE_MAX - kHeaderBytes) throw GlobalAllocError();
  void* p = handle_;
  if (!EngineRealloc(&p, kHeaderBytes + (size > 0 ? size : 1), true)) throw GlobalAllocError();
  handle_ = static_cast<GlobalMemory*>(p);
  handle_->size = size;
}

/* Hands the handle out; the block is empty afterwards. */
GlobalHandle GlobalBlock::Release() {
  GlobalHandle h = handle_;
  handle_ = nullptr;
  return h;
}

/* The block's address; the checked form throws qel_XPlatformError when there is no block. */
GlobalLockGuard::GlobalLockGuard(GlobalHandle handle, bool checked) : address_(GlobalHandleData(handle)) {
  if (checked && !address_) throw qel_XPlatformError(EINVAL);
}
