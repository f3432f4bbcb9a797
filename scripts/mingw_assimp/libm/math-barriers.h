// glibc's x86 barriers: a value kept in an SSE register past the optimiser.
#pragma once
#define math_opt_barrier(x) \
  ({                        \
    __typeof(x) __x = (x);  \
    __asm("" : "+x"(__x));  \
    __x;                    \
  })
#define math_force_eval(x)               \
  ({                                     \
    __typeof(x) __x = (x);               \
    __asm __volatile__("" : : "x"(__x)); \
  })
