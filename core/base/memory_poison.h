// The address sanitizer's marks on engine memory: a free block, a kept slab or
// the unused tail of one must not be read or written. Outside the sanitizer's
// build these do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_MEMORY_ASAN 1
#endif
#endif
#ifdef ENGINE_MEMORY_ASAN
// The address sanitizer's runtime: marks a region unusable or usable again.
extern "C" void __asan_poison_memory_region(void const volatile* addr, size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
#endif

/* Marks n bytes at p as not to be read or written. */
inline void PoisonMemory(const void* p, size_t n) {
#ifdef ENGINE_MEMORY_ASAN
  __asan_poison_memory_region(p, n);
#else
  (void)p;
  (void)n;
#endif
}

/* Marks n bytes at p as usable again. */
inline void UnpoisonMemory(const void* p, size_t n) {
#ifdef ENGINE_MEMORY_ASAN
  __asan_unpoison_memory_region(p, n);
#else
  (void)p;
  (void)n;
#endif
}
