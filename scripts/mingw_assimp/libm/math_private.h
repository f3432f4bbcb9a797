// What glibc's internal headers give its sine, cosine and arc tangent functions, for compiling
// them outside glibc (scripts/mingw_assimp.sh).
#pragma once
#include <errno.h>
#define attribute_hidden
#define __set_errno(e) (errno = (e))
#ifndef __glibc_likely
#define __glibc_likely(c) __builtin_expect(!!(c), 1)
#define __glibc_unlikely(c) __builtin_expect(!!(c), 0)
#endif
#ifndef __always_inline
#define __always_inline __inline __attribute__((__always_inline__))
#endif

// The bits of a float.
#include <stdint.h>
#include <string.h>
#define GET_FLOAT_WORD(i, d) \
  do {                       \
    float __gf = (d);        \
    uint32_t __gu;           \
    memcpy(&__gu, &__gf, 4); \
    (i) = __gu;              \
  } while (0)
#define SET_FLOAT_WORD(d, i) \
  do {                       \
    uint32_t __su = (i);     \
    float __sf;              \
    memcpy(&__sf, &__su, 4); \
    (d) = __sf;              \
  } while (0)
float __atanf(float);
