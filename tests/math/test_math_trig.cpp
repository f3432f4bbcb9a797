// The system's own trigonometry: exact results where C defines them, the correctly rounded
// float results, double results within an ulp, and agreement with the C library over a sweep.
// (The same bits on every platform are checked by exporting with both builds.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/trig.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance in units in the last place.
double Ulps(double a, double b) { return std::fabs(a - b) / (std::nextafter(std::fabs(b), kInf) - std::fabs(b)); }

TEST(MathTrig, ExactWhereCDefinesThem) {
  const struct {
    const char* what;
    double got, want;
  } cases[] = {
      {"sin +0", tmath::Sin(0.0), 0.0},
      {"sin -0", tmath::Sin(-0.0), -0.0},
      {"cos 0", tmath::Cos(0.0), 1.0},
      {"atan2(+0, +0)", tmath::Atan2(0.0, 0.0), 0.0},
      {"atan2(-0, +0)", tmath::Atan2(-0.0, 0.0), -0.0},
      {"atan2(+0, -0)", tmath::Atan2(0.0, -0.0), kPi},
      {"atan2(-0, -2)", tmath::Atan2(-0.0, -2.0), -kPi},
      {"atan2(3, 0)", tmath::Atan2(3.0, 0.0), kPi / 2},
      {"atan2(-3, -0)", tmath::Atan2(-3.0, -0.0), -kPi / 2},
      {"atan2(1, +inf)", tmath::Atan2(1.0, kInf), 0.0},
      {"atan2(-1, -inf)", tmath::Atan2(-1.0, -kInf), -kPi},
      {"atan2(inf, 5)", tmath::Atan2(kInf, 5.0), kPi / 2},
      {"atan2(inf, inf)", tmath::Atan2(kInf, kInf), kPi / 4},
      {"atan2(-inf, -inf)", tmath::Atan2(-kInf, -kInf), -3 * kPi / 4},
      {"asin 1", tmath::Asin(1.0), kPi / 2},
      {"asin -1", tmath::Asin(-1.0), -kPi / 2},
      {"asin -0", tmath::Asin(-0.0), -0.0},
      {"acos 1", tmath::Acos(1.0), 0.0},
      {"acos -1", tmath::Acos(-1.0), kPi},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what;
  }
  for (double nan : {tmath::Sin(kInf), tmath::Cos(-kInf), tmath::Asin(1.5), tmath::Acos(-2.0),
                     tmath::Atan2(std::nan(""), 1.0), tmath::Sin(std::nan(""))})
    EXPECT_TRUE(std::isnan(nan));
}

// Correctly rounded float results (the exact values to 60 digits, rounded by hand).
TEST(MathTrig, FloatResultsAreCorrectlyRounded) {
  const struct {
    float x, sin, cos;
  } cases[] = {
      {1.57079637f, 1.0f, -4.37113883e-08f},  // the float nearest pi/2: cos is just below zero
      {0.785398185f, 0.707106769f, 0.707106769f}, {3.14159274f, -8.74227766e-08f, -1.0f},
      {0.5f, 0.47942555f, 0.87758255f},           {100.0f, -0.506365657f, 0.862318873f},
      {-1.04719758f, -0.866025448f, 0.49999997f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tmath::Sin(c.x), c.sin) << c.x;
    EXPECT_EQ(tmath::Cos(c.x), c.cos) << c.x;
  }
}

TEST(MathTrig, DoubleResultsAreWithinAnUlp) {
  const struct {
    const char* what;
    double got, want;
  } cases[] = {
      {"sin 0.1", tmath::Sin(0.1), 0.09983341664682815},
      {"cos 0.1", tmath::Cos(0.1), 0.9950041652780258},
      {"sin 10", tmath::Sin(10.0), -0.5440211108893698},
      {"cos 10", tmath::Cos(10.0), -0.8390715290764524},
      {"sin 1000", tmath::Sin(1000.0), 0.8268795405320025},
      {"cos -3", tmath::Cos(-3.0), -0.9899924966004454},
      {"atan2(1, -1)", tmath::Atan2(1.0, -1.0), 2.356194490192345},
      {"atan2(-2, 0.5)", tmath::Atan2(-2.0, 0.5), -1.3258176636680326},
      {"atan2(0.3, -4)", tmath::Atan2(0.3, -4.0), 3.066732805879026},
      {"asin 0.5", tmath::Asin(0.5), 0.5235987755982989},
      {"asin -0.75", tmath::Asin(-0.75), -0.848062078981481},
      {"acos 0.999", tmath::Acos(0.999), 0.044725087168733454},
      {"acos -0.75", tmath::Acos(-0.75), 2.4188584057763776},
  };
  for (const auto& c : cases) EXPECT_LE(Ulps(c.got, c.want), 1.0) << c.what << ": " << c.got;
}

// Over many arguments, within an ulp of the C library (itself within an ulp of the truth).
TEST(MathTrig, AgreesWithTheCLibrary) {
  double worst = 0;
  for (int i = -5000; i <= 5000; ++i) {
    const double x = i * 0.0123456789;  // beyond +-60 radians
    const double t = std::fmod(x, 1.0);
    worst = std::max({worst, Ulps(tmath::Sin(x), std::sin(x)), Ulps(tmath::Cos(x), std::cos(x)),
                      Ulps(tmath::Atan2(x, 1.7), std::atan2(x, 1.7)), Ulps(tmath::Atan2(-1.3, x), std::atan2(-1.3, x)),
                      Ulps(tmath::Asin(t), std::asin(t)), Ulps(tmath::Acos(t), std::acos(t))});
  }
  EXPECT_LE(worst, 1.0);
}

}  // namespace
