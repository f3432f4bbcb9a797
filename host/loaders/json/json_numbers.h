// The numbers of JSON text, read in one pass: the scene loader's reader (json_reader.cpp) runs
// these for every number of a mesh, so they are inline there. Digits are read eight at a time
// (SWAR); values are exact, the double nearest the number as strtod gives it.
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace host::json_numbers {

// The number readers run for every number of a mesh: they are kept in their callers.
#if defined(__GNUC__)
#define TARVOLD_JSON_INLINE inline __attribute__((always_inline))
#else
#define TARVOLD_JSON_INLINE inline
#endif

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run of up to eight digits at q, without a branch per digit: how many (0 to 8), with
// their value. The run ends at the sentinel at the latest, which the padding lets it read past.
TARVOLD_JSON_INLINE int Digits8(const char* q, uint64_t& value) {
  uint64_t w;
  std::memcpy(&w, q, 8);
  // A byte's top bit is set unless it is a digit; below the first such byte there is no borrow.
  const uint64_t other = ((w + 0x4646464646464646ull) | (w - 0x3030303030303030ull)) & 0x8080808080808080ull;
  const int n = other ? std::countr_zero(other) / 8 : 8;
  value = 0;
  if (n == 0) return 0;
  // The digits' values, moved up so that the missing ones are leading zeros, then combined.
  uint64_t v = (w - 0x3030303030303030ull) << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = v;
  return n;
}

inline constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Digits at q into m (digits counts them; m is exact while it is 19 or fewer): the end.
TARVOLD_JSON_INLINE const char* AddDigits(const char* q, uint64_t& m, int& digits) {
  for (;;) {
    uint64_t part;
    const int n = Digits8(q, part);
    m = m * kPow10Int[n] + part;
    digits += n;
    q += n;
    if (n < 8) return q;
  }
}

// Where the number that starts at q ends, by the JSON grammar; nullptr, with bad at the
// offending byte, when it breaks the grammar there.
inline const char* NumberEnd(const char* q, const char*& bad) {
  if (*q == '-') ++q;
  if (*q == '0') {
    ++q;
  } else if (IsDigit(*q)) {
    while (IsDigit(*q)) ++q;
  } else {
    bad = q;
    return nullptr;
  }
  if (*q == '.') {
    ++q;
    if (!IsDigit(*q)) {
      bad = q;
      return nullptr;
    }
    while (IsDigit(*q)) ++q;
  }
  if (*q == 'e' || *q == 'E') {
    ++q;
    if (*q == '+' || *q == '-') ++q;
    if (!IsDigit(*q)) {
      bad = q;
      return nullptr;
    }
    while (IsDigit(*q)) ++q;
  }
  return q;
}

// A number at q by the JSON grammar, read in one pass: its end, with v the double nearest it
// (as strtod gives it); nullptr when it breaks the grammar or lies beyond a double's range.
TARVOLD_JSON_INLINE const char* FastNumber(const char* q, double& v) {
  const char* const begin = q;
  const bool negative = *q == '-';
  q += negative;
  uint64_t m = 0;
  int digits = 0, exponent = 0;
  if (!IsDigit(*q) || (*q == '0' && IsDigit(q[1]))) return nullptr;  // no leading zeros
  q = AddDigits(q, m, digits);
  if (*q == '.') {
    if (!IsDigit(*++q)) return nullptr;
    const int before = digits;
    q = AddDigits(q, m, digits);
    exponent -= digits - before;
  }
  if (*q == 'e' || *q == 'E') {
    const bool down = *++q == '-';
    q += *q == '+' || *q == '-';
    if (!IsDigit(*q)) return nullptr;
    int x = 0;
    do x = std::min(x * 10 + (*q++ - '0'), 100000);
    while (IsDigit(*q));
    exponent += down ? -x : x;
  }
#if FLT_EVAL_METHOD == 0
  // Up to 19 significant digits, held exactly, times a power of ten a double holds exactly:
  // one correctly rounded operation (Clinger's fast path).
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits <= 19 && m <= (uint64_t(1) << 53) && exponent >= -22 && exponent <= 22) {
    const double d = double(m);
    v = exponent < 0 ? d / kPow10[-exponent] : d * kPow10[exponent];
    if (negative) v = -v;
    return q;
  }
#endif
  return std::from_chars(begin, q, v).ec == std::errc() ? q : nullptr;
}

// The double nearest the number [b, e) (grammar checked), as strtod gives it; false when it
// is beyond a double's range. Tiny values become zero or subnormal, as with strtod.
inline bool ParseDouble(const char* b, const char* e, double& v) {
  if (FastNumber(b, v) == e) return true;
  // Out of range: too large, or too small for a subnormal (zero then, as strtod makes it).
  // The value is at least 1 when its first non-zero digit stands before the point.
  const char* from = *b == '-' ? b + 1 : b;
  const char* digit = from;
  while (digit < e && (*digit == '0' || *digit == '.')) ++digit;
  const char* mark = std::find_if(from, e, [](char c) { return c == 'e' || c == 'E'; });
  const char* point = std::min(std::find(from, e, '.'), mark);
  long x = 0;
  if (mark < e) {
    const char* xq = mark + 1;
    const bool down = *xq == '-';
    xq += *xq == '+' || *xq == '-';
    for (; xq < e; ++xq) x = std::min(x * 10 + (*xq - '0'), 1000000L);
    if (down) x = -x;
  }
  const long lead = digit < point ? long(point - digit) - 1 : -long(digit - point);
  if (lead + x >= 0) return false;
  v = *b == '-' ? -0.0 : 0.0;
  return true;
}

TARVOLD_JSON_INLINE const char* SkipBlanks(const char* q) {
  while (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t') ++q;
  return q;
}

// Digits of a whole number below 2^32, not followed by a fraction or an exponent.
TARVOLD_JSON_INLINE const char* FastIndex(const char* q, uint32_t& out) {
  if (!IsDigit(*q) || (*q == '0' && IsDigit(q[1]))) return nullptr;  // no leading zeros
  uint64_t v = 0;
  int digits = 0;
  q = AddDigits(q, v, digits);
  if (digits > 10 || v > 0xFFFFFFFFull || *q == '.' || *q == 'e' || *q == 'E') return nullptr;
  out = uint32_t(v);
  return q;
}

// [n1, ..., nk] of 1 to max plain numbers at q: its end, with k; nullptr for anything else.
TARVOLD_JSON_INLINE const char* NumberTupleAt(const char* q, double* out, int max, int& k) {
  if (*q != '[') return nullptr;
  q = SkipBlanks(q + 1);
  for (k = 0;;) {
    if (k == max) return nullptr;
    q = FastNumber(q, out[k]);
    if (!q) return nullptr;
    ++k;
    q = SkipBlanks(q);
    if (*q == ']') return q + 1;
    if (*q != ',') return nullptr;
    q = SkipBlanks(q + 1);
  }
}

// [a, b, c] of plain whole numbers below 2^32 at q: its end; nullptr for anything else.
TARVOLD_JSON_INLINE const char* IndexTripleAt(const char* q, uint32_t out[3]) {
  if (*q != '[') return nullptr;
  for (int i = 0; i < 3; ++i) {
    q = FastIndex(SkipBlanks(q + 1), out[i]);
    if (!q) return nullptr;
    q = SkipBlanks(q);
    if (*q != (i < 2 ? ',' : ']')) return nullptr;
  }
  return q + 1;
}

}  // namespace host::json_numbers
