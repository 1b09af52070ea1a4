// Fetching a cache line ahead of its use: for walks that know the objects
// they will read next (an array of handles, a list of records) on pages
// larger than the processor's caches.
#pragma once

/*
** Asks the processor to bring the cache line holding p into its caches. Only
** a hint: p may be any address, even one that is not mapped, and nothing is
** read. On x86 it is an instruction the compiler cannot drop; elsewhere the
** compiler's builtin (which an optimiser may drop inside a loop whose other
** work it can see does not need it).
*/
inline void FetchLine(const void* p) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
  __builtin_prefetch(p);
#endif
}
