// Numbers as C's printf writes them, from the values' bits in integer arithmetic (or the
// standard library's exact conversions), so that every platform writes the same bytes: an old
// C library rounds exact ties ("%f" of 0.0078125) another way than glibc and the C standard.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The most a FormatFixed of `precision` decimals writes: sign, 309 digits of the largest
// double, the point and the decimals.
constexpr size_t FixedRoom(int precision) { return 1 + 309 + 1 + size_t(precision > 0 ? precision : 0); }

// "%.*f" of v (precision 0 to 99; "%F" when upper): inf, nan and their negatives as glibc
// writes them. Returns the end of what it wrote.
char* FormatFixed(char* out, double v, int precision, bool upper = false);

namespace numbers_detail {
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
inline int DigitCount(uint32_t v) {
  return v < 100000 ? (v < 100 ? (v < 10 ? 1 : 2)
                               : (v < 1000    ? 3
                                  : v < 10000 ? 4
                                              : 5))
                    : (v < 10000000 ? (v < 1000000 ? 6 : 7)
                                    : (v < 100000000    ? 8
                                       : v < 1000000000 ? 9
                                                        : 10));
}
// The n decimal digits of v, two at a time from the right.
inline char* PutDigits(char* out, uint32_t v, int n) {
  char* q = out + n;
  while (v >= 100) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10)
    std::memcpy(q - 2, kDigitPairs + 2 * v, 2);
  else
    q[-1] = char('0' + v);
  return out + n;
}
}  // namespace numbers_detail

// "%f" of a float (promoted to double, as printf receives it): the common case of every
// record, inline. Below 2^30 the value times 10^6 is an integer of at most 50 bits plus the
// bits shifted out, rounded as printf rounds the exact value: ties to even.
inline char* FormatFloat6(char* out, float f) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  const uint32_t biased = (bits >> 23) & 0xFF;
  if (biased >= 127 + 30) return FormatFixed(out, double(f), 6);  // large, infinite or NaN
  // |f| = mantissa * 2^exponent exactly.
  const uint64_t mantissa = biased ? (bits & 0x7FFFFF) | 0x800000 : bits & 0x7FFFFF;
  const int exponent = biased ? int(biased) - 150 : -149;
  const uint64_t scaled = mantissa * 1000000;  // below 2^44
  uint64_t units = 0;
  if (exponent >= 0) {
    units = scaled << exponent;
  } else if (exponent > -64) {
    const int shift = -exponent;
    units = scaled >> shift;
    const uint64_t rest = scaled & ((uint64_t(1) << shift) - 1), half = uint64_t(1) << (shift - 1);
    units += uint64_t(rest > half) | (uint64_t(rest == half) & units);
  }
  char* q = out;
  *q = '-';
  q += bits >> 31;
  const uint64_t whole = units / 1000000;
  const uint32_t fraction = uint32_t(units - whole * 1000000);
  q = numbers_detail::PutDigits(q, uint32_t(whole), numbers_detail::DigitCount(uint32_t(whole)));  // below 2^30
  *q = '.';
  const uint32_t a = fraction / 10000, r = fraction - a * 10000, b = r / 100, c = r - b * 100;
  std::memcpy(q + 1, numbers_detail::kDigitPairs + 2 * a, 2);
  std::memcpy(q + 3, numbers_detail::kDigitPairs + 2 * b, 2);
  std::memcpy(q + 5, numbers_detail::kDigitPairs + 2 * c, 2);
  return q + 7;
}

// "%d" and "%4d" (right-aligned in at least four characters).
inline char* FormatInt(char* out, int32_t v) {
  const uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
  if (v < 0) *out++ = '-';
  return numbers_detail::PutDigits(out, magnitude, numbers_detail::DigitCount(magnitude));
}
inline char* FormatInt4(char* out, int32_t v) {
  const uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
  const int n = numbers_detail::DigitCount(magnitude);
  for (int pad = 4 - n - (v < 0); pad > 0; --pad) *out++ = ' ';
  if (v < 0) *out++ = '-';
  return numbers_detail::PutDigits(out, magnitude, n);
}
