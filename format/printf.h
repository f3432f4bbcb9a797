// printf's formatting, done here rather than by the C library, so that the records' lines are
// the same bytes on every platform (see numbers.h).
#pragma once

#include <cstdarg>
#include <string>

// Appends format with its arguments to out, as C's vsnprintf writes them: the flags "-+ #0",
// a width and a precision (numbers or "*"), the length modifiers hh, h, l, ll, j, z, t, and the
// conversions d i u o x X c s f F e E g G %. With crlf every "\n" (of the format or of a text
// argument) is written as CR LF. Returns false, having appended part of the text at most, for
// a conversion it does not write (%n, %p, %a, %ls, %Lf, and "%#g", whose zeros glibc
// itself drops where rounding adds a digit).
bool AppendPrintf(std::string& out, bool crlf, const char* format, va_list args);
