// The public names are given by trig.c.
#define libm_alias_finite(from, to)
