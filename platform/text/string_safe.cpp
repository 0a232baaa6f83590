// StringCch copy, concatenation and formatting over one cut-to-fit copy.
#include "platform/text/string_safe.h"

#include <cstring>

#include "platform/base/win_error.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"

namespace {

// True when at least a NUL can be stored in dst. The callers test this first, because CopyCut
// computes cch - 1 and would wrap on a cch of 0.
bool ValidDestination(const void* dst, size_t cch) { return dst && cch > 0 && cch <= STRSAFE_MAX_CCH; }

template <class CharT>
HRESULT Refuse(CharT* dst, size_t cch) {
  // A cch past STRSAFE_MAX_CCH is refused but still counts as room for the NUL, so that
  // destination is emptied too.
  if (dst && cch > 0) dst[0] = 0;
  return STRSAFE_E_INVALID_PARAMETER;
}

// Copies text into dst[cch], cut to cch - 1 units when it does not fit; always NUL-terminated.
template <class CharT>
HRESULT CopyCut(CharT* dst, size_t cch, std::basic_string_view<CharT> text) {
  // Strictly less, to leave a unit for the NUL: with cch 4, "abc" fits, while "abcd" is stored as
  // "abc" and reported as cut.
  const bool fits = text.size() < cch;
  const size_t units = fits ? text.size() : cch - 1;
  std::memmove(dst, text.data(), units * sizeof(CharT));
  dst[units] = 0;
  return fits ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

template <class CharT>
HRESULT PrintCut(CharT* dst, size_t cch, const CharT* fmt, va_list args) {
  if (!ValidDestination(dst, cch) || !fmt) return Refuse(dst, cch);
  // The whole text is built in its own string before dst is written, so an argument may point into
  // dst.
  const std::basic_string<CharT> text = zel::text::VFormat(fmt, args);
  return CopyCut<CharT>(dst, cch, text);
}

}  // namespace

HRESULT StringCchPrintfW(WCHAR* dst, size_t cch, const WCHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const HRESULT hr = PrintCut(dst, cch, fmt, args);
  va_end(args);
  return hr;
}

HRESULT StringCchPrintfA(char* dst, size_t cch, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const HRESULT hr = PrintCut(dst, cch, fmt, args);
  va_end(args);
  return hr;
}

HRESULT StringCchCopyW(WCHAR* dst, size_t cch, const WCHAR* src) {
  if (!ValidDestination(dst, cch) || !src) return Refuse(dst, cch);
  // Reading cch units is enough to know whether src fits.
  return CopyCut<WCHAR>(dst, cch, {src, zel::text::BoundedLength(src, cch)});
}

HRESULT StringCchCatW(WCHAR* dst, size_t cch, const WCHAR* src) {
  if (!ValidDestination(dst, cch) || !src) return STRSAFE_E_INVALID_PARAMETER;
  const size_t used = zel::text::BoundedLength(dst, cch);
  if (used == cch) return STRSAFE_E_INVALID_PARAMETER;  // no NUL inside the buffer
  // Counts the unit holding dst's NUL, which the appended text overwrites. With cch 8 and "abc" in
  // dst, room is 5: up to four units and a new NUL.
  const size_t room = cch - used;
  return CopyCut<WCHAR>(dst + used, room, {src, zel::text::BoundedLength(src, room)});
}
