// The rounding is to nearest already: SSE arithmetic with the default control word.
#pragma once
#define SET_RESTORE_ROUND_53BIT(mode)
