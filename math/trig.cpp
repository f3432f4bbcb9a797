// Sine and cosine: the argument is reduced by multiples of pi/2 (pi/2 in three parts, so that
// the products are exact) to |r| <= pi/4, then summed by their Taylor series. The arc tangent
// is reduced to |w| <= 0.2 by atan(t) = pi/4 + atan((t - 1)/(t + 1)) and the halving
// atan(u) = 2 atan(u / (1 + sqrt(1 + u^2))), then summed the same way. Only +, -, *, / and
// sqrt of long double are used, which round the same on every platform.
#include "math/trig.h"

#include <cmath>
#include <limits>

namespace tmath {
namespace {

constexpr long double kPi = 0xc90fdaa22168c235p-62L;
constexpr long double kHalfPi = 0xc90fdaa22168c235p-63L;
constexpr long double kQuarterPi = 0xc90fdaa22168c235p-64L;
constexpr long double kTwoOverPi = 0xa2f9836e4e44152ap-64L;
// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3; the first two have 32 significant bits.
constexpr long double kHalfPi1 = 0xc90fdaa2p-31L;
constexpr long double kHalfPi2 = 0x85a308d3p-65L;
constexpr long double kHalfPi3 = 0x98cc51701b839a25p-132L;

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// The Taylor series of sin(r) and cos(r) for |r| <= pi/4 beyond their first terms (r, and
// 1 - r^2/2), as coefficients in r^2, highest first: the terms up to r^25 and r^24 (the next
// are below 2^-70 of the sum).
constexpr long double kSinTerms[] = {1.0L / 15511210043330985984000000.0L,
                                     -1.0L / 25852016738884976640000.0L,
                                     1.0L / 51090942171709440000.0L,
                                     -1.0L / 121645100408832000.0L,
                                     1.0L / 355687428096000.0L,
                                     -1.0L / 1307674368000.0L,
                                     1.0L / 6227020800.0L,
                                     -1.0L / 39916800.0L,
                                     1.0L / 362880.0L,
                                     -1.0L / 5040.0L,
                                     1.0L / 120.0L,
                                     -1.0L / 6.0L};
constexpr long double kCosTerms[] = {1.0L / 620448401733239439360000.0L,
                                     -1.0L / 1124000727777607680000.0L,
                                     1.0L / 2432902008176640000.0L,
                                     -1.0L / 6402373705728000.0L,
                                     1.0L / 20922789888000.0L,
                                     -1.0L / 87178291200.0L,
                                     1.0L / 479001600.0L,
                                     -1.0L / 3628800.0L,
                                     1.0L / 40320.0L,
                                     -1.0L / 720.0L,
                                     1.0L / 24.0L};

// The polynomial of z with the coefficients c, highest first (Horner).
template <size_t N>
long double Horner(long double z, const long double (&c)[N]) {
  long double p = c[0];
  for (size_t i = 1; i < N; ++i) p = p * z + c[i];
  return p;
}

long double SinSeries(long double r) {
  if (r == 0.0L) return r;  // keeps the sign of zero
  const long double z = r * r;
  return r + r * z * Horner(z, kSinTerms);
}

long double CosSeries(long double r) {
  const long double z = r * r;
  return 1.0L - (0.5L * z - z * z * Horner(z, kCosTerms));
}

// x = k pi/2 + r with |r| <= pi/4 (about); the quadrant k mod 4 in *quadrant.
long double Reduce(long double x, int* quadrant) {
  if (std::fabs(x) <= kQuarterPi) {
    *quadrant = 0;
    return x;
  }
  const long double k = std::nearbyint(x * kTwoOverPi);
  *quadrant = int(std::fmod(k, 4.0L) + (k < 0 ? 4 : 0)) & 3;
  return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan(t) for 0 <= t <= 1.
long double AtanUnit(long double t) {
  long double offset = 0.0L;
  if (t > 0.41421356237309504880L) {  // tan(pi/8)
    offset = kQuarterPi;
    t = (t - 1.0L) / (t + 1.0L);
  }
  const long double w = t / (1.0L + std::sqrt(1.0L + t * t));
  const long double z = w * w;
  long double p = -1.0L / 31.0L;
  for (int n = 29; n >= 3; n -= 2) p = p * z + ((n / 2) % 2 ? -1.0L : 1.0L) / n;
  return offset + 2.0L * (w + w * z * p);
}

// sin(x + shift pi/2).
long double SinShifted(long double x, int shift) {
  if (!std::isfinite(x)) return x - x;  // NaN for infinities, NaN stays NaN
  int q = 0;
  const long double r = Reduce(x, &q);
  switch ((q + shift) & 3) {
    case 0:
      return SinSeries(r);
    case 1:
      return CosSeries(r);
    case 2:
      return -SinSeries(r);
    default:
      return -CosSeries(r);
  }
}

}  // namespace

long double Sin(long double x) { return SinShifted(x, 0); }
long double Cos(long double x) { return SinShifted(x, 1); }

long double Atan2(long double y, long double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool negativeY = std::signbit(y), negativeX = std::signbit(x);
  const long double ay = std::fabs(y), ax = std::fabs(x);
  long double a;  // the angle of (|x|, |y|), in [0, pi/2]
  if (ay == 0.0L)
    a = 0.0L;
  else if (ax == 0.0L)
    a = kHalfPi;
  else if (std::isinf(ax) && std::isinf(ay))
    a = kQuarterPi;
  else if (std::isinf(ax))
    a = 0.0L;
  else if (std::isinf(ay))
    a = kHalfPi;
  else if (ay <= ax)
    a = AtanUnit(ay / ax);
  else
    a = kHalfPi - AtanUnit(ax / ay);
  if (negativeX) a = kPi - a;
  return negativeY ? -a : a;
}

long double Asin(long double x) {
  if (!(std::fabs(x) <= 1.0L)) return kNaN;
  return Atan2(x, std::sqrt((1.0L - x) * (1.0L + x)));
}

long double Acos(long double x) {
  if (!(std::fabs(x) <= 1.0L)) return kNaN;
  return Atan2(std::sqrt((1.0L - x) * (1.0L + x)), x);
}

}  // namespace tmath
