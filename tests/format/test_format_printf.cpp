// The project's own printf formatting writes exactly what the C library's snprintf writes.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/numbers.h"
#include "format/printf.h"
#include "format/stream.h"
#include "tests/support/test_support.h"

namespace {

std::string Ours(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  EXPECT_TRUE(AppendPrintf(out, false, format, args)) << format;
  va_end(args);
  return out;
}

// The first pass only measures, and it uses up args, so the second pass reads the copy made
// beforehand. One byte more is held for the NUL that vsnprintf writes, then cut off again.
std::string Theirs(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  std::string out(size_t(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, again);
  va_end(again);
  va_end(args);
  out.resize(size_t(n));
  return out;
}

// Both formatters, one format and its arguments.
#define EXPECT_LIKE_SNPRINTF(...) EXPECT_EQ(Ours(__VA_ARGS__), Theirs(__VA_ARGS__))

std::string Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  char s[32];
  std::snprintf(s, sizeof s, "bits %016llx", (unsigned long long)b);
  return s;
}

}  // namespace

TEST(Printf, FloatingConversionsOfEveryNumberClass) {
  // Ties go to the even digit: under "%.0f" 0.5 prints 0 while 1.5 and 2.5 both print 2, and under
  // "%f" 0.0078125 prints 0.007812 but 0.0234375 prints 0.023438.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           1.5,
                           2.5,  // ties at the last place: to even
                           0.0078125,
                           0.0234375,
                           -0.0390625,  // 7812.5 millionths: exact ties at the sixth decimal
                           0.9999995,
                           0.99999994039535522,
                           9.9999995,
                           999999.9999995,
                           0.09999996,  // round-ups across a power of ten
                           1e-7,
                           -1e-7,
                           5e-7,
                           5.0000006e-7,
                           double(1e-45f),
                           double(FLT_MIN),
                           4.9406564584124654e-324,
                           2.2250738585072014e-308,  // subnormals, smallest normals
                           123456.7890625,
                           8388607.5,
                           999999936.0,
                           1073741824.0,
                           1e9,
                           4294967296.5,
                           1e15,
                           1e16,
                           9007199254740993.0,
                           double(FLT_MAX),
                           -double(FLT_MAX),
                           1e300,
                           DBL_MAX,
                           -DBL_MAX,
                           0.1,
                           1.0 / 3,
                           2.0 / 3,
                           M_PI,
                           -M_E * 1e-5,
                           INFINITY,
                           -INFINITY,
                           NAN,
                           -NAN};
  // Flags and widths meet every value because they interact: "%012f" fills 1.5 with zeros to
  // 00001.500000, but an infinity with blanks.
  const char* formats[] = {"%f",  "%F",   "%.0f",  "%.1f", "%.3f",  "%.10f", "%.17f",  "%12f",  "%-12f|", "%012f",
                           "%+f", "% f",  "%#.0f", "%e",   "%E",    "%.0e",  "%#.0e",  "%.3e",  "%+.12e", "%g",
                           "%G",  "%.0g", "%.1g",  "%.3g", "%.17g", "%12g",  "%-12g|", "%012g", "%lf",    "%10.4f"};
  for (const char* format : formats)
    for (double v : values) {
      SCOPED_TRACE(testing::Message() << format << " of " << Bits(v));
      // The library is the reference only for values LibraryPrintsLikeGlibc accepts; the fixed
      // text after the loops holds the negative NaN to one result whatever the library prints.
      if (LibraryPrintsLikeGlibc(v)) {
        EXPECT_LIKE_SNPRINTF(format, v);
      }
    }
  EXPECT_EQ(Ours("%f|%F|%e|%g", -NAN, -NAN, -NAN, -NAN), "-nan|-NAN|-nan|-nan");
}

TEST(Printf, FixedOfRandomDoublesAndFloats) {
  // Every kind of bit pattern, then floats (what the records print) of every magnitude.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    uint64_t b = next();
    // Odd rounds keep the sign and the 52 fraction bits and set the exponent, since random
    // exponents seldom give numbers of ordinary size: i = 1 gives 1023 - 39, a magnitude from
    // 2^-39, and i = 79 gives one from 2^39.
    if (i % 2) b = (b & 0x800FFFFFFFFFFFFFull) | (uint64_t(1023 - 40 + i % 80) << 52);  // 1e-12 to 1e12
    double d;
    std::memcpy(&d, &b, 8);
    uint32_t fb = uint32_t(next());
    float f;
    std::memcpy(&f, &fb, 4);
    SCOPED_TRACE(Bits(d));
    if (!LibraryPrintsLikeGlibc(d)) d = std::fabs(d);
    if (!LibraryPrintsLikeGlibc(f)) f = std::fabs(f);
    EXPECT_LIKE_SNPRINTF("%f %.2f %.9f %e %g", d, d, d, d, d);
    EXPECT_LIKE_SNPRINTF("%f", double(f));
    // FormatFloat6 returns the end of its text, and the NUL is put there before comparing. The
    // longest finite float takes 47 characters: a sign, 39 digits, the point and six decimals.
    char ours[400], theirs[400];
    *FormatFloat6(ours, f) = '\0';
    std::snprintf(theirs, sizeof theirs, "%f", double(f));
    EXPECT_STREQ(ours, theirs);
  }
}

TEST(Printf, IntegerConversions) {
  // Each value is cast to int below, so UINT_MAX arrives as -1. The short forms cut further: 1000
  // under "%hhd" keeps its low byte 232 and prints -24.
  const long long values[] = {0, 1, -1, 7, 999, 1000, -999, -1000, 9999, 10000, 65535, INT_MAX, INT_MIN, UINT_MAX};
  const char* formats[] = {"%d",    "%i",     "%4d",   "%-4d|", "%04d", "%+d", "% d",  "%.3d", "%.0d",
                           "%8.3d", "%-+6d|", "%x",    "%X",    "%#x",  "%#X", "%08x", "%o",   "%#o",
                           "%u",    "%.0u",   "%#.0o", "%hhd",  "%hd",  "%hu", "%hhx"};
  for (const char* format : formats)
    for (long long v : values) {
      SCOPED_TRACE(testing::Message() << format << " of " << v);
#ifdef _WIN32
      // MinGW's library prints nothing for a zero under "%#.0o"; the "#" asks for its 0.
      if (std::strcmp(format, "%#.0o") == 0 && v == 0) {
        EXPECT_EQ(Ours(format, 0), "0");
        continue;
      }
#endif
      EXPECT_LIKE_SNPRINTF(format, int(v));
    }
  // 1ll << 40 has only zeros in its low 32 bits, so a 64-bit conversion that read just an int
  // would print 0.
  for (long long v : {0ll, -1ll, LLONG_MIN, LLONG_MAX, 1ll << 40}) {
    SCOPED_TRACE(v);
    EXPECT_LIKE_SNPRINTF("%lld %lli %llx %llu %ld %lx %zu %zd %jd %td %30lld|%-30llx|", v, v, (unsigned long long)v,
                         (unsigned long long)v, long(v), (unsigned long)v, size_t(v), ptrdiff_t(v), intmax_t(v),
                         ptrdiff_t(v), v, (unsigned long long)v);
  }
}

TEST(Printf, MeshIntegersOfEveryWidth) {
  // FormatInt and FormatInt4, the mesh text's "%d" and "%4d": every digit count, both signs,
  // the ends of int32, then pseudo-random values.
  std::vector<int32_t> values = {0,     9,     10,     99,        100,        999,       1000,      9999,
                                 10000, 99999, 100000, 999999999, 1000000000, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  // n is taken before the loop, since push_back makes the vector longer while it is read. The
  // negation runs in uint32_t, where INT32_MIN wraps to itself instead of overflowing.
  for (size_t i = 0, n = values.size(); i < n; ++i)
    values.push_back(int32_t(0u - uint32_t(values[i])));  // INT32_MIN stays
  uint32_t state = 7;
  for (int i = 0; i < 20000; ++i) {
    // The state wraps modulo 2^32. Shifts of 0 to 31 spread the values over all lengths: a shift
    // of 0 can give negative numbers, a shift of 31 leaves 0 or 1.
    state = state * 1664525u + 1013904223u;
    values.push_back(int32_t(state >> (i % 32)));
  }
  for (int32_t v : values) {
    SCOPED_TRACE(v);
    char ours[16], theirs[16];
    *FormatInt(ours, v) = '\0';
    std::snprintf(theirs, sizeof theirs, "%d", v);
    EXPECT_STREQ(ours, theirs);
    *FormatInt4(ours, v) = '\0';
    std::snprintf(theirs, sizeof theirs, "%4d", v);
    EXPECT_STREQ(ours, theirs);
  }
}

TEST(Printf, TextsCharactersWidthsAndPercent) {
  EXPECT_LIKE_SNPRINTF("%s|%10s|%-10s|%.2s|%5.1s|%.0s|%s", "abc", "abc", "abc", "abc", "abc", "abc", "");
  EXPECT_LIKE_SNPRINTF("%c%c|%3c|%-3c|", 'a', 0x80 | 'b', 'x', 'y');
  EXPECT_LIKE_SNPRINTF("100%% %5%|%d%%", 3);
  // A negative width taken from "*" means left alignment, so -6 prints 42 and four blanks; a
  // negative precision counts as none given, so 1.5 prints as 1.500000.
  EXPECT_LIKE_SNPRINTF("%*d|%-*d|%*d|%.*f|%.*f|%*.*s|", 6, 42, 6, 42, -6, 42, 2, 1.005, -1, 1.5, 8, 2, "wxyz");
  EXPECT_LIKE_SNPRINTF("no conversions at all\twith\nlines\n");
  // A null text is undefined for the C library, so the expected text is fixed here rather than
  // asked of snprintf.
  EXPECT_EQ(Ours("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Printf, LineEndsAndRefusedConversions) {
  std::string out;
  auto append = [&out](bool crlf, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = AppendPrintf(out, crlf, format, args);
    va_end(args);
    return ok;
  };
  // In the text form every "\n" becomes CR LF: of the format, of a text and of a character.
  EXPECT_TRUE(append(true, "a\n%s%c|%d\n", "b\nc\n", '\n', 5));
  EXPECT_EQ(out, "a\r\nb\r\nc\r\n\r\n|5\r\n");
  out.clear();
  EXPECT_TRUE(append(false, "a\n%s", "b\n"));
  EXPECT_EQ(out, "a\nb\n");
  // Conversions that write pointers, store counts or take wide or long double values are refused.
  int count = 0;
  // "%#g" too, whose zeros glibc itself drops where a carry adds a digit ("1.e+06").
  for (const char* format : {"%n", "%p", "%a", "%ls", "%Lf", "%#g", "%q", "%"}) {
    SCOPED_TRACE(format);
    // Every format gets the same pointer whatever it would take, so the refusal has to come before
    // the argument is used; count still 0 afterwards shows that "%n" stored nothing.
    EXPECT_FALSE(append(false, format, &count));
  }
  EXPECT_EQ(count, 0);
  // The stream writes nothing of a refused line.
  const char* refused = "x%ny\n";
  // The "x" stands before the refused conversion, yet it must not reach the file either, so text
  // already formatted may not be passed on before the whole line is accepted.
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(s.Printf(refused, &count), 0); }), "");
}

TEST(Printf, FixedRoomHoldsTheLongestNumber) {
  // The longest text is a sign, 309 digits, the point and 20 decimals, 331 characters. Its end
  // must fall exactly on FixedRoom(20), which therefore counts no NUL.
  std::vector<char> buffer(FixedRoom(20) + 1, '#');
  char* end = FormatFixed(buffer.data(), -DBL_MAX, 20);
  EXPECT_EQ(size_t(end - buffer.data()), FixedRoom(20));
  EXPECT_EQ(std::string(buffer.data(), end), Theirs("%.20f", -DBL_MAX));
}
