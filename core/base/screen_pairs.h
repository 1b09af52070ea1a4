// Screen coordinates two at a time, for the computes that convert a
// moving object's geometry on every frame (a segment's ends, a point's
// position), and a position's two coordinates as one pair in registers for
// the stores of a position passed by value (a point's, a locus's driver's,
// a point placed on its path, a grid point).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/base/screen_rects.h"

namespace screen_pairs {

/* True when v lies strictly between the screen limits (so it is finite). */
inline bool WithinScreenLimits(double v) { return std::fabs(v) < kScreenLimit; }

// Two coordinates at a time in the compiler's generic vectors (the
// processor's vector registers, or plain code where it has none): each lane
// takes the steps of ScreenCoordinate, so the values are those of the
// one-at-a-time form.
using Pair = double __attribute__((vector_size(16)));
using PairInt = int32_t __attribute__((vector_size(8)));
using PairMask = int64_t __attribute__((vector_size(16)));
using QuadInt = int32_t __attribute__((vector_size(16)));
using Quad16 = int16_t __attribute__((vector_size(8)));

/*
** The pair (x, y) built in registers. Of a structure passed by value (a
** PointD) the compiler makes the pair by storing both members to the stack
** and loading them back as one 16-byte value; that load cannot take its
** bytes from the two 8-byte stores still in flight and waits for them to
** reach the cache, some fifteen to twenty cycles on the dependent chain of
** a point computed from the one before. One unpack where the processor has it:
** GCC's own builtin (its generic shuffle of the same lanes goes through the
** stack again), the generic shuffle elsewhere (Clang has no such builtin and
** makes the shuffle one unpack).
*/
inline Pair PairOf(double x, double y) {
#if defined(__SSE2__) && !defined(__clang__)
  return __builtin_ia32_unpcklpd(Pair{x, 0}, Pair{y, 0});
#elif defined(__SSE2__)
  return __builtin_shufflevector(Pair{x, 0}, Pair{y, 0}, 0, 2);
#else
  return Pair{x, y};
#endif
}

/* ScreenCoordinate of both lanes WithinScreenLimits: floor(v + 0.5) without the tests of the limits. */
inline PairInt ScreenPairWithin(Pair v) {
  const Pair t = v + 0.5;
  const PairInt i = __builtin_convertvector(t, PairInt);
  const PairMask above = __builtin_convertvector(i, Pair) > t;  // -1 where the truncation lies above
  return i + __builtin_convertvector(above, PairInt);
}

/*
** The four lanes as 16-bit values, for lanes that lie within 16 bits, where
** a saturating narrowing and a truncating one agree: one pack where the
** processor has it (the generic conversion truncates, in several steps).
*/
inline Quad16 NarrowWithin16(QuadInt v) {
#if defined(__SSE2__)
  using Lanes16 = short __attribute__((vector_size(16)));
  using Lanes32 = int __attribute__((vector_size(16)));
  const Lanes16 packed = __builtin_ia32_packssdw128(static_cast<Lanes32>(v), static_cast<Lanes32>(v));
  return __builtin_shufflevector(packed, packed, 0, 1, 2, 3);
#else
  return __builtin_convertvector(v, Quad16);
#endif
}

}  // namespace screen_pairs
