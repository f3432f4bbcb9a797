// The public names are given by trig.c.
#define libm_alias_float(from, to)
