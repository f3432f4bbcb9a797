// A tiny argument raises underflow, as in glibc.
#pragma once
#include <float.h>
#include <math-barriers.h>
#define math_check_force_underflow(x)     \
  do {                                    \
    __typeof(x) __ax = __builtin_fabs(x); \
    if (__ax < DBL_MIN) {                 \
      __typeof(x) __f = __ax * __ax;      \
      math_force_eval(__f);               \
    }                                     \
  } while (0)
