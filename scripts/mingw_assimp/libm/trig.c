// sin, cos and sincos, in double and in float (sincos and sincosf are what the compiler makes of
// a sine and a cosine of one argument), and atan2f and atanf, as the Linux build's C library
// computes them: glibc's dbl-64 and flt-32 code with x86's float polynomial. The Windows build's Assimp then computes
// the same numbers as the Linux one's; MinGW's own functions differ in the last bit for many
// arguments. glibc takes its FMA variants where the processor has FMA and AVX2, and so does this.
double __sin_sse2(double), __sin_fma(double), __cos_sse2(double), __cos_fma(double);
void __sincos_sse2(double, double*, double*), __sincos_fma(double, double*, double*);
float __sinf_sse2(float), __sinf_fma(float), __cosf_sse2(float), __cosf_fma(float);
void __sincosf_sse2(float, float*, float*), __sincosf_fma(float, float*, float*);
float __ieee754_atan2f(float, float), __atanf(float);

static int UseFma(void) {
  static int use = -1;
  if (use < 0) {
    __builtin_cpu_init();
    use = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
  }
  return use;
}

double sin(double x) { return UseFma() ? __sin_fma(x) : __sin_sse2(x); }
double cos(double x) { return UseFma() ? __cos_fma(x) : __cos_sse2(x); }
void sincos(double x, double* s, double* c) { UseFma() ? __sincos_fma(x, s, c) : __sincos_sse2(x, s, c); }
float sinf(float x) { return UseFma() ? __sinf_fma(x) : __sinf_sse2(x); }
float cosf(float x) { return UseFma() ? __cosf_fma(x) : __cosf_sse2(x); }
void sincosf(float x, float* s, float* c) { UseFma() ? __sincosf_fma(x, s, c) : __sincosf_sse2(x, s, c); }
float atan2f(float y, float x) { return __ieee754_atan2f(y, x); }
float atanf(float x) { return __atanf(x); }
