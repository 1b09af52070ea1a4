/*
 * Converts doubles to and from a 32-bit storage form by arithmetic on the value, while the finite
 * and NaN tests read the exponent and fraction bits directly. PackReal32 scales the magnitude into
 * 1 to 2, peels off mantissa bits and rounds; UnpackReal32 reverses this with one ldexp.
 */
#include "core/base/packed_reals.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;
constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFull;

constexpr uint32_t kSignBit = 0x80000000u;
constexpr int kExponentBias = 64;    // exponent field of 1.0
constexpr int kExponentMax = 127;
constexpr int kMantissaBits = 24;
constexpr uint32_t kMantissaMask = 0x00FFFFFFu;
constexpr uint32_t kMantissaTop = 0x00800000u;
constexpr int kUnpackShift = 87;     // value = M x 2^(E - 87)

}  // namespace

bool IsFiniteNumber(double x) { return (std::bit_cast<uint64_t>(x) & kExponentMask) != kExponentMask; }

bool IsNaN(double x) {
  uint64_t bits = std::bit_cast<uint64_t>(x);
  return (bits & kExponentMask) == kExponentMask && (bits & kFractionMask) != 0;
}

uint32_t PackReal32(double x) {
  if (IsNaN(x)) return 0;
  uint32_t sign = x < 0 ? kSignBit : 0;
  double v = std::fabs(x);
  int exponent = kExponentBias;
  while (v >= 2) {
    if (exponent == kExponentMax) return sign | kPackedRealOverflow;
    v /= 2;
    ++exponent;
  }
  // Stopping at exponent 0 leaves v below 1 for tiny values, which are then stored without a
  // leading bit; zero ends with exponent and mantissa both 0.
  while (v < 1 && exponent > 0) {
    v *= 2;
    --exponent;
  }
  uint32_t mantissa = 0;
  for (int bit = kMantissaBits - 1; bit >= 0; --bit) {
    if (v >= 1) {
      mantissa |= 1u << bit;
      v -= 1;
    }
    v *= 2;
  }
  uint32_t word = static_cast<uint32_t>(exponent) << kMantissaBits | mantissa;
  // A remainder of 1 here is half a unit of the last bit. The overflow word is left alone, since
  // adding 1 would carry into the sign bit. Just below 2, 0x40FFFFFF becomes 0x41000000, then
  // 0x41800000.
  if (v >= 1 && word != kPackedRealOverflow) {
    ++word;
    if ((word & kMantissaMask) == 0) word |= kMantissaTop;  // the carry went into the exponent
  }
  return sign | word;
}

double UnpackReal32(uint32_t word) {
  double magnitude = std::ldexp(static_cast<double>(word & kMantissaMask),
                                static_cast<int>((word >> kMantissaBits) & 0x7F) - kUnpackShift);
  return (word & kSignBit) ? -magnitude : magnitude;
}

int32_t CopyEightByteItems(void* destination, const void* source, uint16_t count) {
  size_t bytes = size_t{count} * 8;
  if (bytes > 0) std::memmove(destination, source, bytes);
  return static_cast<int32_t>(bytes);
}
