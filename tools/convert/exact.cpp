/*
 * Searches for the input floats from which a given function computes exactly the wanted floats, by
 * trying the neighbours of a guess. SolveFloat does this for one number, SolveRows for the four
 * rows of a transform, where it alternates between neighbours and larger corrections. Both accept
 * a result through SameValue, whose meaning depends on a switch kept per thread. A TextComparison
 * sets that switch and puts the earlier state back when it ends, so such objects must end in the
 * reverse order of their creation.
 */
#include "tools/convert/exact.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "format/numbers.h"

namespace {
thread_local bool asText = false;
}  // namespace

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameValue(float a, float b) {
  // As text, 0.1234561 and 0.1234564 are equal, both being written 0.123456; bit for bit they
  // differ.
  if (!asText) return SameBits(a, b);
  char x[64], y[64];
  char* xe = FormatFloat6(x, a);
  char* ye = FormatFloat6(y, b);
  return xe - x == ye - y && std::memcmp(x, y, size_t(xe - x)) == 0;
}

bool SameRow(const Point3& a, const Point3& b) {
  return SameValue(a.x, b.x) && SameValue(a.y, b.y) && SameValue(a.z, b.z);
}

bool ComparingAsText() { return asText; }

TextComparison::TextComparison(bool on) : previous(asText) { asText = on; }
TextComparison::~TextComparison() { asText = previous; }

namespace {

float Step(float v, int steps) {
  const float toward = steps > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  for (int i = 0; i < std::abs(steps); ++i) v = std::nextafter(v, toward);
  return v;
}

double Error(const Point3& a, const Point3& b) {
  return std::fabs(double(a.x) - b.x) + std::fabs(double(a.y) - b.y) + std::fabs(double(a.z) - b.z);
}

}  // namespace

bool SolveFloat(float target, float guess, const std::function<float(float)>& f, float& d) {
  d = guess;
  double best = std::numeric_limits<double>::infinity();
  // Tries the guess, then one step up, one down, two up and so on to 64, so the first hit is the
  // one fewest steps away.
  for (int k = 0; k <= 64; ++k) {
    for (int sign : {1, -1}) {
      const float c = Step(guess, sign * k);
      const float got = f(c);
      if (SameValue(got, target)) {
        d = c;
        return true;
      }
      const double e = std::fabs(double(got) - target);
      if (e < best) best = e, d = c;
      if (k == 0) break;
    }
  }
  return false;
}

int SolveRows(const Matrix3& target, const Matrix3& guess, const std::function<Matrix3(const Matrix3&)>& f, Matrix3& L,
              const Matrix3& step) {
  L = guess;
  int unsolved = 0;
  for (int r = 0; r < 4; ++r) {
    bool solved = false;
    // A few corrections by the difference, then the floats around the last try.
    for (int pass = 0; pass < 6 && !solved; ++pass) {
      const Point3 got = f(L)[r];
      if (SameRow(got, target[r])) {
        solved = true;
        break;
      }
      Point3 best = L[r];
      double bestError = Error(got, target[r]);
      // Five values for each coordinate, 125 rows in all; the closest miss is kept as the start of
      // the correction below.
      for (int a = -2; a <= 2 && !solved; ++a)
        for (int b = -2; b <= 2 && !solved; ++b)
          for (int c = -2; c <= 2 && !solved; ++c) {
            Matrix3 t = L;
            t[r] = Point3(Step(L[r].x, a), Step(L[r].y, b), Step(L[r].z, c));
            const Point3 g = f(t)[r];
            if (SameRow(g, target[r])) {
              L = t;
              solved = true;
            } else if (const double e = Error(g, target[r]); e < bestError) {
              bestError = e;
              best = t[r];
            }
          }
      if (solved) break;
      // Zeros of either sign are tried as they stand: the product may turn one into the other.
      for (int bits = 1; bits < 8 && !solved; ++bits) {
        // Each bit picks a coordinate: 3 flips x and y, where they are zero.
        Matrix3 t = L;
        float* v[3] = {&t[r].x, &t[r].y, &t[r].z};
        for (int i = 0; i < 3; ++i)
          if ((bits >> i) & 1 && *v[i] == 0.0f) *v[i] = -*v[i];
        if (SameRow(f(t)[r], target[r])) {
          L = t;
          solved = true;
        }
      }
      if (solved) break;
      // Move by the remaining difference, turned into L's terms.
      Matrix3 t = L;
      t[r] = best;
      const Point3 now = f(t)[r];
      const double d[3] = {double(target[r].x) - now.x, double(target[r].y) - now.y, double(target[r].z) - now.z};
      double move[3];
      for (int c = 0; c < 3; ++c) move[c] = d[0] * step[0][c] + d[1] * step[1][c] + d[2] * step[2][c];
      Point3 moved(float(best.x + move[0]), float(best.y + move[1]), float(best.z + move[2]));
      // The correction no longer changes the row, so further passes are given up and the row
      // counts as unsolved.
      if (SameRow(moved, L[r])) break;
      L[r] = moved;
    }
    if (!solved) ++unsolved;
  }
  return unsolved;
}
