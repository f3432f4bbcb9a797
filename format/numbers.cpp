/*
 * Formats doubles in fixed notation, handing values a float holds exactly to FormatFloat6.
 */
#include "format/numbers.h"

#include <charconv>
#include <cmath>

char* FormatFixed(char* out, double v, int precision, bool upper) {
  if (!std::isfinite(v)) {
    if (std::signbit(v)) *out++ = '-';
    const char* word = std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    std::memcpy(out, word, 3);
    return out + 3;
  }
  // The bound is 2^30: from there on FormatFloat6 calls back here, so a higher one would recurse
  // endlessly.
  if (precision == 6 && std::fabs(v) < 1073741824.0 && double(float(v)) == v) return FormatFloat6(out, float(v));
  // The standard's fixed conversion with a precision is exactly printf's.
  return std::to_chars(out, out + FixedRoom(precision), v, std::chars_format::fixed, precision).ptr;
}
