// Values a scene file must hold so that the host and the exporter compute exactly the floats a
// model file holds: transforms through the host's matrix products, angles through its degree
// conversion.
#pragma once

#include <functional>

#include "sdk/geom.h"

// The float d nearest to a first guess for which f(d) == target, searched among the floats a few
// steps either side; false when none is (d is then the closest found).
bool SolveFloat(float target, float guess, const std::function<float(float)>& f, float& d);

// Solves, row by row, the local transform L whose result f(L) is target, where each row of f(L)
// depends on the same row of L only (as the host's products do); guess is the first try. Returns
// the number of rows that could not be made exact (0: f(L) == target bit for bit). step turns a
// difference of f's rows into one of L's (f's derivative inverted; its translation is not used).
int SolveRows(const Matrix3& target, const Matrix3& guess, const std::function<Matrix3(const Matrix3&)>& f, Matrix3& L,
              const Matrix3& step = Matrix3(1));

// Bitwise equality (so that -0 differs from 0).
bool SameBits(float a, float b);
// Equality as the model file holds numbers: bit for bit (the binary form), or as "%f" prints
// them (the text form; SetTextComparison). Every comparison of the solvers goes through it.
bool SameValue(float a, float b);
bool SameRow(const Point3& a, const Point3& b);
// Whether comparisons follow the text form.
bool ComparingAsText();
// Compares as the text form writes numbers while it lives.
class TextComparison {
 public:
  explicit TextComparison(bool on);
  ~TextComparison();
  TextComparison(const TextComparison&) = delete;
  TextComparison& operator=(const TextComparison&) = delete;

 private:
  bool previous;
};
