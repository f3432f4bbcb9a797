// The public names are given by trig.c.
#define libm_alias_double(from, to)
