/*
 * Expands a printf format into a string without calling the C library's printf. AppendPrintf walks
 * the format, parses each % item into a Conversion, takes its argument from the va_list and hands
 * both to Integer, Floating or PadText, which append through one shared Sink. Numbers end in Pad,
 * which does the column layout. Arguments must be taken in format order, and output already
 * appended stays there when a later conversion is refused.
 */
#include "format/printf.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/numbers.h"

namespace {

// Text into the output, with "\n" as CR LF when asked.
struct Sink {
  std::string& out;
  bool crlf;
  void Text(const char* p, size_t n) {
    if (!crlf) {
      out.append(p, n);
      return;
    }
    for (const char* end = p + n; p < end;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      if (!nl) {
        out.append(p, end);
        return;
      }
      out.append(p, nl);
      out.append("\r\n", 2);
      p = nl + 1;
    }
  }
};

struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;  // none
  char conversion = 0;
};

// A converted number: sign or prefix, leading zeros, digits; padded to the width.
void Pad(Sink& s, const Conversion& f, std::string_view prefix, size_t zeros, std::string_view body, bool zeroPad) {
  const size_t length = prefix.size() + zeros + body.size();
  // Compared before subtracting, because the sizes are unsigned: a body longer than the width
  // would otherwise wrap to a huge fill.
  const size_t fill = size_t(f.width) > length ? size_t(f.width) - length : 0;
  if (!f.left && !zeroPad) s.out.append(fill, ' ');
  s.out.append(prefix);
  // Zero padding goes between prefix and digits, so -42 under "%06d" becomes "-00042". The '-'
  // flag overrides it.
  s.out.append(zeros + (!f.left && zeroPad ? fill : 0), '0');
  s.out.append(body);
  if (f.left) s.out.append(fill, ' ');
}

// A text (%c, %s), padded with blanks to the width.
void PadText(Sink& s, const Conversion& f, const char* text, size_t n) {
  // n counts the bytes before "\n" is expanded, so a line end counts as one towards the width even
  // when it is written as CR LF.
  const size_t fill = size_t(f.width) > n ? size_t(f.width) - n : 0;
  if (!f.left) s.out.append(fill, ' ');
  s.Text(text, n);
  if (f.left) s.out.append(fill, ' ');
}

void Integer(Sink& s, const Conversion& f, uintmax_t magnitude, bool negative) {
  // Ample for the longest case: a 64-bit value in octal takes 22 digits.
  char digits[72];
  const int base = f.conversion == 'o' ? 8 : (f.conversion == 'x' || f.conversion == 'X') ? 16 : 10;
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
  if (f.conversion == 'X')
    for (char* c = digits; c < end; ++c)
      if (*c >= 'a') *c = char(*c - 'a' + 'A');
  size_t length = size_t(end - digits);
  if (f.precision == 0 && magnitude == 0) length = 0;  // no digits at all
  // Precision is the minimum number of digits: 42 under "%.5d" has length 2, so 3 zeros are added,
  // giving "00042".
  size_t zeros = f.precision > 0 && size_t(f.precision) > length ? size_t(f.precision) - length : 0;
  std::string_view prefix;
  // Signs apply to signed conversions only. For "%#o" a zero is added just when the text would not
  // already start with one: 8 gives "010", and 0 under "%#.0o" gives "0". Hex zero takes no "0x".
  if (f.conversion == 'd' || f.conversion == 'i')
    prefix = negative ? "-" : f.plus ? "+" : f.space ? " " : "";
  else if (f.alt && f.conversion == 'o' && zeros == 0 && (length == 0 || digits[0] != '0'))
    zeros = 1;
  else if (f.alt && magnitude != 0 && f.conversion == 'x')
    prefix = "0x";
  else if (f.alt && magnitude != 0 && f.conversion == 'X')
    prefix = "0X";
  // An explicit precision switches the '0' flag off for integers, so "%08.3d" is padded with
  // blanks.
  Pad(s, f, prefix, zeros, std::string_view(digits, length), f.zero && f.precision < 0);
}

// The exponent of the scientific form "d.ddde+XX" of to_chars.
int ExponentOf(const char* begin, const char* end) {
  const char* e = end;
  while (e > begin && e[-1] != 'e') --e;
  int x = 0;
  // from_chars accepts no leading '+', so either sign is stepped over here and applied on return:
  // "1.5e-05" reads 5 and returns -5.
  std::from_chars(e + (*e == '+' || *e == '-' ? 1 : 0), end, x);
  return *e == '-' ? -x : x;
}

bool Floating(Sink& s, const Conversion& f, double v) {
  const bool upper = f.conversion == 'F' || f.conversion == 'E' || f.conversion == 'G';
  // signbit rather than v < 0, so that negative zero keeps its "-". The digits are then made from
  // the magnitude alone.
  const std::string_view sign = std::signbit(v) ? "-" : f.plus ? "+" : f.space ? " " : "";
  const double a = std::fabs(v);
  if (!std::isfinite(v)) {
    // Infinities and NaNs are padded with blanks even under the '0' flag.
    Pad(s, f, sign, 0, std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), false);
    return !(f.alt && (f.conversion | 0x20) == 'g');
  }
  const char kind = char(f.conversion | 0x20);  // lower case
  int precision = f.precision < 0 ? 6 : f.precision;
  std::string body(FixedRoom(precision) + 8, '\0');
  char* const b = body.data();
  char* end = nullptr;
  bool trim = false;  // %g drops trailing zeros
  bool scientific = kind == 'e';
  if (kind == 'g') {
    if (f.alt) return false;
    const int p = precision == 0 ? 1 : precision;
    // A trial conversion to p significant digits finds the exponent after rounding, which can
    // differ from that of the value itself: 999999.9 with p = 6 rounds to 1.00000e+06, so x is 6,
    // not 5.
    end = std::to_chars(b, b + body.size(), a, std::chars_format::scientific, p - 1).ptr;
    const int x = ExponentOf(b, end);
    scientific = !(p > x && x >= -4);
    // Keeps p significant digits in either form: 0.0001 with p = 6 has x = -4, so it gets 9
    // decimals, "0.000100000", and is then trimmed to "0.0001".
    precision = scientific ? p - 1 : p - 1 - x;
    trim = true;
  }
  end = scientific ? std::to_chars(b, b + body.size(), a, std::chars_format::scientific, precision).ptr
                   : FormatFixed(b, a, precision);
  // The mantissa ends at the exponent, if any.
  char* mantissaEnd = end;
  if (scientific)
    while (*mantissaEnd != 'e') --mantissaEnd;
  // Split off so that trimming reaches the mantissa only: "1.50000e+10" becomes "1.5e+10". Empty
  // in fixed form.
  std::string exponent(mantissaEnd, end);
  std::string mantissa(b, mantissaEnd);
  // Without a point the trailing zeros are part of the value: "100000" must stay whole.
  if (trim && mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  // '#' keeps the point even with no decimals: 3 under "%#.0f" gives "3.".
  if (f.alt && mantissa.find('.') == std::string::npos) mantissa += '.';
  if (upper)
    for (char& c : exponent) c = c == 'e' ? 'E' : c;
  Pad(s, f, sign, 0, mantissa + exponent, f.zero);
  return true;
}

}  // namespace

bool AppendPrintf(std::string& out, bool crlf, const char* format, va_list args) {
  Sink s{out, crlf};
  const char* p = format;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      s.Text(p, std::strlen(p));
      break;
    }
    s.Text(p, size_t(percent - p));
    p = percent + 1;
    Conversion f;
    // Flags may come in any order and repeat. Leading zeros are used up here, so the width that
    // follows starts with a nonzero digit.
    for (;; ++p) {
      if (*p == '-')
        f.left = true;
      else if (*p == '+')
        f.plus = true;
      else if (*p == ' ')
        f.space = true;
      else if (*p == '#')
        f.alt = true;
      else if (*p == '0')
        f.zero = true;
      else
        break;
    }
    if (*p == '*') {
      f.width = va_arg(args, int);
      // A negative "*" width means left-justified. INT32_MIN has no positive counterpart, so it
      // becomes INT32_MAX instead of overflowing.
      if (f.width < 0) f.left = true, f.width = f.width == INT32_MIN ? INT32_MAX : -f.width;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') f.width = f.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      // A "." with no digits after it means precision 0, not none.
      f.precision = 0;
      if (*p == '*') {
        f.precision = va_arg(args, int);
        if (f.precision < 0) f.precision = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') f.precision = f.precision * 10 + (*p++ - '0');
      }
    }
    // Length modifiers: 'H' hh, 'h', 'l', 'L' ll, 'j', 'z', 't'.
    char length = 0;
    // The doubled letters are tested first, or "hh" would be taken as 'h' followed by an unknown
    // conversion.
    if (p[0] == 'h' && p[1] == 'h')
      length = 'H', p += 2;
    else if (p[0] == 'l' && p[1] == 'l')
      length = 'L', p += 2;
    else if (*p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't')
      length = *p++;
    f.conversion = *p;
    // The format ended inside a conversion. Checked before the step below, which would otherwise
    // move past the terminating NUL.
    if (!*p) return false;
    ++p;
    switch (f.conversion) {
      case '%':
        out += '%';
        break;
      case 'd':
      case 'i': {
        intmax_t v;
        switch (length) {
          case 'H':
            // Variadic calls promote char and short to int, so an int is taken and then narrowed:
            // 300 under "%hhd" prints 44.
            v = static_cast<signed char>(va_arg(args, int));
            break;
          case 'h':
            v = static_cast<short>(va_arg(args, int));
            break;
          case 'l':
            v = va_arg(args, long);
            break;
          case 'L':
            v = va_arg(args, long long);
            break;
          case 'j':
            v = va_arg(args, intmax_t);
            break;
          case 'z':
            v = va_arg(args, std::ptrdiff_t);
            break;
          case 't':
            v = va_arg(args, std::ptrdiff_t);
            break;
          default:
            v = va_arg(args, int);
            break;
        }
        // Negated in unsigned arithmetic, because the most negative intmax_t has no positive
        // counterpart and -v would overflow.
        Integer(s, f, v < 0 ? uintmax_t(0) - uintmax_t(v) : uintmax_t(v), v < 0);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        uintmax_t v;
        switch (length) {
          case 'H':
            v = static_cast<unsigned char>(va_arg(args, unsigned));
            break;
          case 'h':
            v = static_cast<unsigned short>(va_arg(args, unsigned));
            break;
          case 'l':
            v = va_arg(args, unsigned long);
            break;
          case 'L':
            v = va_arg(args, unsigned long long);
            break;
          case 'j':
            v = va_arg(args, uintmax_t);
            break;
          case 'z':
            v = va_arg(args, std::size_t);
            break;
          case 't':
            v = va_arg(args, std::size_t);
            break;
          default:
            v = va_arg(args, unsigned);
            break;
        }
        Integer(s, f, v, false);
        break;
      }
      case 'c': {
        if (length) return false;
        const char c = char(static_cast<unsigned char>(va_arg(args, int)));
        // The length is passed explicitly, so a NUL character is appended like any other.
        PadText(s, f, &c, 1);
        break;
      }
      case 's': {
        if (length) return false;
        const char* text = va_arg(args, const char*);
        // glibc writes an absent text as "(null)", or nothing when the precision cuts it.
        if (!text) text = f.precision < 0 || f.precision >= 6 ? "(null)" : "";
        // With a precision the text need not end in a NUL: strnlen looks at no more than that many
        // bytes.
        PadText(s, f, text, f.precision < 0 ? std::strlen(text) : strnlen(text, size_t(f.precision)));
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        // 'l' changes nothing here, since a float argument is promoted to double anyway.
        if (length && length != 'l') return false;
        if (!Floating(s, f, va_arg(args, double))) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}
