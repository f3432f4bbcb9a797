// The trigonometric functions of the system and its stand-in host, computed by our own code in
// long double (the x87's 64-bit mantissa) and rounded once to the caller's type. The C library
// of each platform has its own sin, cos, asin, acos and atan2, which differ in the last bit
// for many arguments; these give the same bits everywhere, so that a model file exported on
// Windows and on Linux holds the same numbers. The results are correctly rounded for float,
// and within an ulp for double.
#pragma once

namespace tmath {

long double Sin(long double x);
long double Cos(long double x);
// The angle of (x, y) in (-pi, pi], with the C library's rules for zeros and infinities.
long double Atan2(long double y, long double x);
// NaN outside [-1, 1].
long double Asin(long double x);
long double Acos(long double x);

inline double Sin(double x) { return double(Sin(static_cast<long double>(x))); }
inline double Cos(double x) { return double(Cos(static_cast<long double>(x))); }
inline double Atan2(double y, double x) {
  return double(Atan2(static_cast<long double>(y), static_cast<long double>(x)));
}
inline double Asin(double x) { return double(Asin(static_cast<long double>(x))); }
inline double Acos(double x) { return double(Acos(static_cast<long double>(x))); }

inline float Sin(float x) { return float(Sin(static_cast<long double>(x))); }
inline float Cos(float x) { return float(Cos(static_cast<long double>(x))); }
inline float Atan2(float y, float x) { return float(Atan2(static_cast<long double>(y), static_cast<long double>(x))); }
inline float Asin(float x) { return float(Asin(static_cast<long double>(x))); }
inline float Acos(float x) { return float(Acos(static_cast<long double>(x))); }

}  // namespace tmath
