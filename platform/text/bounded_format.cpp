// The CRT's and user32's buffer-bounded format calls, each with its own overflow rule.
#include <cerrno>

#include "platform/text/format.h"

namespace {

constexpr size_t kWsprintfLimit = 1024;  // units, the NUL included

template <class CharT>
int Store(CharT* buf, const std::basic_string<CharT>& text, size_t units) {
  text.copy(buf, units);
  buf[units] = 0;
  return static_cast<int>(units);
}

// The _snprintf_s rule. A count below cch is the caller's own limit and cuts the text (-1);
// otherwise the text must fit cch, or with _TRUNCATE is cut to fit (-1), or else buf is
// emptied (-1, ERANGE).
template <class CharT>
int CountedPrint(CharT* buf, size_t cch, size_t count, const CharT* fmt, va_list args) {
  if (!buf || cch == 0) {
    errno = EINVAL;
    return -1;
  }
  if (!fmt) {
    buf[0] = 0;
    errno = EINVAL;
    return -1;
  }
  const std::basic_string<CharT> text = zel::text::VFormat(fmt, args);
  if (count != _TRUNCATE && count < cch) {
    if (text.size() <= count) return Store(buf, text, text.size());
    Store(buf, text, count);
    return -1;
  }
  if (text.size() < cch) return Store(buf, text, text.size());
  if (count == _TRUNCATE) {
    Store(buf, text, cch - 1);
    return -1;
  }
  buf[0] = 0;
  errno = ERANGE;
  return -1;
}

}  // namespace

int swprintf_s(WCHAR* buf, size_t cch, const WCHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = CountedPrint(buf, cch, cch, fmt, args);  // a count of cch never cuts: fit or fail
  va_end(args);
  return result;
}

int _snwprintf_s(WCHAR* buf, size_t cch, size_t count, const WCHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = CountedPrint(buf, cch, count, fmt, args);
  va_end(args);
  return result;
}

int _snprintf_s(char* buf, size_t cch, size_t count, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = CountedPrint(buf, cch, count, fmt, args);
  va_end(args);
  return result;
}

int wvsprintfW(WCHAR* buf, const WCHAR* fmt, va_list args) {
  if (!buf) return 0;
  const std::u16string text = zel::text::VFormatW(fmt, args);
  return Store(buf, text, text.size() < kWsprintfLimit ? text.size() : kWsprintfLimit - 1);
}

int wsprintfW(WCHAR* buf, const WCHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = wvsprintfW(buf, fmt, args);
  va_end(args);
  return result;
}
