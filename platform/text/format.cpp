// The formatter itself: one directive parser and one set of converters for both widths.
#include "platform/text/format.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/text/code_page.h"
#include "platform/text/wide_string.h"

namespace zel::text {

namespace {

constexpr int kMaxField = 1 << 20;  // bounds what a width or precision can make us allocate

// A va_list can only be handed on safely inside a struct (it is an array type on x86-64).
struct Args {
  va_list ap;
};

enum class IntSize { kDefault, kChar, kShort, k32, k64, kLongDouble };
enum class TextWidth { kOfFormat, kNarrow, kWide };

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  IntSize size = IntSize::kDefault;
  TextWidth textWidth = TextWidth::kOfFormat;
};

template <class CharT>
bool IsDigit(CharT c) {
  return c >= '0' && c <= '9';
}

template <class CharT>
int ParseNumber(const CharT*& p) {
  int value = 0;
  for (; IsDigit(*p); ++p)
    if (value < kMaxField) value = value * 10 + (*p - '0');
  return value < kMaxField ? value : kMaxField;
}

int ClampField(int v) { return v < kMaxField ? v : kMaxField; }

template <class CharT>
void AppendAscii(std::basic_string<CharT>& out, std::string_view ascii) {
  for (char c : ascii) out.push_back(static_cast<CharT>(c));
}

// Lays out one field: spaces, then sign and prefix, then zeros (padding and precision), then
// the body, then trailing spaces when left-justified.
template <class CharT>
void AppendField(std::basic_string<CharT>& out, const Directive& d, bool zeroPad, std::string_view signAndPrefix,
                 size_t precisionZeros, std::basic_string_view<CharT> body) {
  const size_t used = signAndPrefix.size() + precisionZeros + body.size();
  const auto width = static_cast<size_t>(d.width);
  const size_t pad = width > used ? width - used : 0;
  if (!d.left && !zeroPad) out.append(pad, ' ');
  AppendAscii(out, signAndPrefix);
  if (!d.left && zeroPad) out.append(pad, '0');
  out.append(precisionZeros, '0');
  out.append(body);
  if (d.left) out.append(pad, ' ');
}

std::int64_t SignedArgument(Args& a, IntSize size) {
  switch (size) {
    case IntSize::kChar:
      return static_cast<signed char>(va_arg(a.ap, int));
    case IntSize::kShort:
      return static_cast<short>(va_arg(a.ap, int));
    case IntSize::k64:
      return va_arg(a.ap, long long);
    default:
      return va_arg(a.ap, int);
  }
}

std::uint64_t UnsignedArgument(Args& a, IntSize size) {
  switch (size) {
    case IntSize::kChar:
      return static_cast<unsigned char>(va_arg(a.ap, unsigned));
    case IntSize::kShort:
      return static_cast<unsigned short>(va_arg(a.ap, unsigned));
    case IntSize::k64:
      return va_arg(a.ap, unsigned long long);
    default:
      return va_arg(a.ap, unsigned);
  }
}

template <class CharT>
void AppendInteger(std::basic_string<CharT>& out, const Directive& d, std::uint64_t magnitude, bool negative,
                   bool isSigned, unsigned base, bool upper) {
  const bool isZero = magnitude == 0;
  char digits[24];
  size_t n = 0;
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // An explicit precision of 0 prints no digit for 0.
  if (!isZero || d.precision != 0) {
    do {
      digits[n++] = alphabet[magnitude % base];
      magnitude /= base;
    } while (magnitude);
  }
  std::basic_string<CharT> body;
  for (size_t i = n; i-- > 0;) body.push_back(static_cast<CharT>(digits[i]));

  std::string prefix;
  if (isSigned) {
    if (negative) prefix = "-";
    else if (d.plus) prefix = "+";
    else if (d.space) prefix = " ";
  }
  if (d.alt && base == 16 && !isZero) prefix += upper ? "0X" : "0x";
  const size_t minDigits = d.precision < 0 ? 1 : static_cast<size_t>(d.precision);
  size_t zeros = minDigits > n ? minDigits - n : 0;
  // '#' with octal makes the number start with a 0 (which a lone "0" already does).
  if (d.alt && base == 8 && zeros == 0 && !(isZero && n > 0)) zeros = 1;
  AppendField<CharT>(out, d, d.zero && d.precision < 0, prefix, zeros, body);
}

template <class CharT>
void AppendFloat(std::basic_string<CharT>& out, const Directive& d, char conversion, double value) {
  std::string spec = "%";
  if (d.left) spec += '-';
  if (d.plus) spec += '+';
  if (d.space) spec += ' ';
  if (d.alt) spec += '#';
  if (d.zero) spec += '0';
  spec += std::to_string(d.width);
  if (d.precision >= 0) spec += '.' + std::to_string(d.precision);
  spec += conversion;
  // glibc lays out %e %f %g as the CRT does (two-digit exponents and all); only a NaN may
  // spell differently ("-nan" against "-nan(ind)").
  const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::snprintf(text.data(), text.size() + 1, spec.c_str(), value);
  AppendAscii(out, text);
}

template <class CharT>
constexpr bool kWideFormat = sizeof(CharT) == sizeof(WCHAR);

// Re-encode what a string or character argument contributes into the format's width, cut to
// the precision (in output units, -1 for none).
void Reencode(std::u16string_view wide, int precision, std::u16string& text) {
  text = wide.substr(0, precision < 0 ? wide.size() : static_cast<size_t>(precision));
}

void Reencode(std::string_view narrow, int precision, std::string& text) {
  text = narrow.substr(0, precision < 0 ? narrow.size() : static_cast<size_t>(precision));
}

void Reencode(std::string_view narrow, int precision, std::u16string& text) {
  text = AnsiToWide(narrow);
  if (precision >= 0 && text.size() > static_cast<size_t>(precision)) {
    text.resize(precision);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();  // half a pair
  }
}

void Reencode(std::u16string_view wide, int precision, std::string& text) {
  if (precision < 0) {
    text = WideToAnsi(wide);
    return;
  }
  // Whole characters only: a double-byte character that would not fit is left out.
  text.clear();
  for (size_t i = 0; i < wide.size();) {
    const size_t units = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() ? 2 : 1;
    const std::string piece = WideToAnsi(wide.substr(i, units));
    if (text.size() + piece.size() > static_cast<size_t>(precision)) break;
    text += piece;
    i += units;
  }
}

template <class CharT>
bool TakesWide(const Directive& d, bool otherWidthConversion) {
  if (d.textWidth != TextWidth::kOfFormat) return d.textWidth == TextWidth::kWide;
  return kWideFormat<CharT> != otherWidthConversion;
}

// The string argument as a view; NULL reads as "(null)". A string of the format's own width
// is read no further than the precision, so an unterminated buffer with a precision is safe.
template <class SourceT, class CharT>
std::basic_string_view<SourceT> StringArgument(Args& a, const Directive& d) {
  static constexpr SourceT kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  const SourceT* s = va_arg(a.ap, const SourceT*);
  if (!s) return kNull;
  const bool sameWidth = sizeof(SourceT) == sizeof(CharT);
  return {s, BoundedLength(s, sameWidth && d.precision >= 0 ? static_cast<size_t>(d.precision) : SIZE_MAX)};
}

template <class CharT>
void AppendString(std::basic_string<CharT>& out, const Directive& d, Args& a, bool otherWidthConversion) {
  std::basic_string<CharT> text;
  if (TakesWide<CharT>(d, otherWidthConversion))
    Reencode(StringArgument<WCHAR, CharT>(a, d), d.precision, text);
  else
    Reencode(StringArgument<char, CharT>(a, d), d.precision, text);
  AppendField<CharT>(out, d, d.zero, "", 0, text);  // the CRT pads strings with zeros too when asked
}

template <class CharT>
void AppendChar(std::basic_string<CharT>& out, const Directive& d, Args& a, bool otherWidthConversion) {
  const int value = va_arg(a.ap, int);
  std::basic_string<CharT> text;
  if (TakesWide<CharT>(d, otherWidthConversion)) {
    const WCHAR c = static_cast<WCHAR>(value);
    Reencode(std::u16string_view(&c, 1), -1, text);
  } else {
    const char c = static_cast<char>(value);
    Reencode(std::string_view(&c, 1), -1, text);
  }
  AppendField<CharT>(out, d, d.zero, "", 0, text);
}

// Reads flags, width, precision and size; p is left on the conversion character.
template <class CharT>
Directive ParseDirective(const CharT*& p, Args& a) {
  Directive d;
  for (;; ++p) {
    if (*p == '-') d.left = true;
    else if (*p == '+') d.plus = true;
    else if (*p == ' ') d.space = true;
    else if (*p == '#') d.alt = true;
    else if (*p == '0') d.zero = true;
    else break;
  }
  if (*p == '*') {
    const int w = va_arg(a.ap, int);
    if (w < 0) d.left = true;  // a negative width from the argument list means '-'
    d.width = w < 0 ? (w == INT_MIN ? kMaxField : ClampField(-w)) : ClampField(w);
    ++p;
  } else {
    d.width = ParseNumber(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      const int v = va_arg(a.ap, int);
      d.precision = v < 0 ? -1 : ClampField(v);
      ++p;
    } else {
      d.precision = ParseNumber(p);
    }
  }
  switch (*p) {
    case 'h':
      ++p;
      d.textWidth = TextWidth::kNarrow;
      d.size = IntSize::kShort;
      if (*p == 'h') {
        ++p;
        d.size = IntSize::kChar;
      }
      break;
    case 'l':
      ++p;
      d.textWidth = TextWidth::kWide;
      d.size = IntSize::k32;
      if (*p == 'l') {
        ++p;
        d.size = IntSize::k64;
      }
      break;
    case 'w':
      ++p;
      d.textWidth = TextWidth::kWide;
      d.size = IntSize::k32;
      break;
    case 'I':
      ++p;
      d.size = IntSize::k64;  // pointer-sized
      if (p[0] == '3' && p[1] == '2') {
        p += 2;
        d.size = IntSize::k32;
      } else if (p[0] == '6' && p[1] == '4') {
        p += 2;
      }
      break;
    case 'z':
      ++p;
      d.size = IntSize::k64;
      break;
    case 'L':
      ++p;
      d.size = IntSize::kLongDouble;  // long double is double on the original platform
      break;
    default:
      break;
  }
  return d;
}

// Returns false when the conversion character is not one this formatter knows.
template <class CharT>
bool Convert(std::basic_string<CharT>& out, const Directive& d, CharT conversion, Args& a) {
  switch (conversion) {
    case 'd':
    case 'i': {
      const std::int64_t v = SignedArgument(a, d.size);
      const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      AppendInteger(out, d, magnitude, v < 0, true, 10, false);
      return true;
    }
    case 'u':
      AppendInteger(out, d, UnsignedArgument(a, d.size), false, false, 10, false);
      return true;
    case 'x':
    case 'X':
      AppendInteger(out, d, UnsignedArgument(a, d.size), false, false, 16, conversion == 'X');
      return true;
    case 'o':
      AppendInteger(out, d, UnsignedArgument(a, d.size), false, false, 8, false);
      return true;
    case 'p': {
      Directive pointer = d;
      pointer.precision = 16;
      pointer.alt = false;
      const auto v = reinterpret_cast<std::uintptr_t>(va_arg(a.ap, void*));
      AppendInteger(out, pointer, v, false, false, 16, true);
      return true;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      AppendFloat(out, d, static_cast<char>(conversion), va_arg(a.ap, double));
      return true;
    case 's':
    case 'S':
      AppendString(out, d, a, conversion == 'S');
      return true;
    case 'c':
    case 'C':
      AppendChar(out, d, a, conversion == 'C');
      return true;
    case '%':
      out.push_back('%');
      return true;
    default:
      return false;
  }
}

template <class CharT>
std::basic_string<CharT> FormatWith(const CharT* fmt, Args& a) {
  std::basic_string<CharT> out;
  if (!fmt) return out;
  for (const CharT* p = fmt; *p;) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const CharT* start = p++;
    const Directive d = ParseDirective(p, a);
    if (*p == 0) {  // the format ends inside a directive
      out.append(start, p);
      break;
    }
    const CharT conversion = *p++;
    if (!Convert(out, d, conversion, a)) out.append(start, p);
  }
  return out;
}

template <class CharT>
std::basic_string<CharT> FormatList(const CharT* fmt, va_list args) {
  Args a;
  va_copy(a.ap, args);
  std::basic_string<CharT> out = FormatWith(fmt, a);
  va_end(a.ap);
  return out;
}

}  // namespace

std::u16string VFormatW(const WCHAR* fmt, va_list args) { return FormatList(fmt, args); }
std::string VFormatA(const char* fmt, va_list args) { return FormatList(fmt, args); }

std::u16string FormatW(const WCHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::u16string out = VFormatW(fmt, args);
  va_end(args);
  return out;
}

std::string FormatA(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = VFormatA(fmt, args);
  va_end(args);
  return out;
}

}  // namespace zel::text
