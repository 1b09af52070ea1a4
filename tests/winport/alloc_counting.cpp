/*
 * Adds one to g_allocations for each allocation call while g_counting is set. The route is chosen
 * at compile time: hooks registered during static initialisation, or definitions of malloc, calloc
 * and realloc that forward to the C library's own entry points. The count is never reset here, so
 * a caller compares values or clears it.
 */
#include "tests/winport/alloc_counting.h"

#include <cstddef>

bool g_counting = false;
long g_allocations = 0;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator hooks (its allocator_interface.h).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void CountMalloc(const volatile void*, size_t) {
  if (g_counting) ++g_allocations;
}
void IgnoreFree(const volatile void*) {}
const int g_hooked = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t size) {
  if (g_counting) ++g_allocations;
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  if (g_counting) ++g_allocations;
  return __libc_calloc(n, size);
}
// Counts the call, not a new block: resizing in place adds one too.
void* realloc(void* p, size_t size) {
  if (g_counting) ++g_allocations;
  return __libc_realloc(p, size);
}
}
#endif
