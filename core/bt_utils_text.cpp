// CBtUtils text helpers: %NAME% expansion of paths and the bounded code-page conversions.
#include <cstring>

#include "core/bt_utils.h"
#include "platform/process/environment.h"
#include "platform/text/code_page.h"

namespace {

// Marks the first unit of a UTF-16 pair. Both conversions below test the last unit they keep with
// it and step back by one, so a cut never splits a character.
bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// The value of one reference, or false when it is unset or too long.
bool ReferenceValue(std::u16string_view name, WString* value) {
  if (name.size() > EXPAND_PATH_MAX_NAME_CHARS) return false;
  const WString key(name);
  WCHAR buffer[EXPAND_PATH_MAX_VALUE_CHARS + 1];
  const DWORD n = GetEnvironmentVariableW(key.c_str(), buffer, EXPAND_PATH_MAX_VALUE_CHARS + 1);
  // A buffer that is too small yields the required size, which lies above the limit, so one
  // comparison catches it. A zero-length value is refused like an unset name.
  if (n == 0 || n > EXPAND_PATH_MAX_VALUE_CHARS) return false;
  value->assign(buffer, n);
  return true;
}

// Copies the text before each reference, then its value. Only the input is searched, so percent
// signs inside a value are not expanded again. With A set to C:\t, %A%\x gives C:\t\x. An unpaired
// percent sign or a failed lookup returns false and leaves out partly filled.
bool Expand(std::u16string_view input, WString* out) {
  for (;;) {
    const size_t open = input.find(u'%');
    if (open == std::u16string_view::npos) break;
    out->append(input.substr(0, open));
    const size_t close = input.find(u'%', open + 1);
    if (close == std::u16string_view::npos) return false;
    WString value;
    if (!ReferenceValue(input.substr(open + 1, close - open - 1), &value)) return false;
    out->append(value);
    input.remove_prefix(close + 1);
  }
  out->append(input);
  return true;
}

}  // namespace

// Returns 1 with the complete path or 0 with an empty string, never a shortened path. The output
// is emptied before the input is read, so the two must not share a buffer.
int CBtUtils::ExpandPath(LPCWSTR pszInpath, LPWSTR pszOutpath, size_t cchOutpath) {
  if (pszOutpath == nullptr || cchOutpath == 0) return 0;
  pszOutpath[0] = 0;
  if (pszInpath == nullptr) return 0;
  WString expanded;
  if (!Expand(pszInpath, &expanded) || expanded.size() >= cchOutpath) return 0;
  std::memcpy(pszOutpath, expanded.c_str(), (expanded.size() + 1) * sizeof(WCHAR));
  return 1;
}

// maxNativeLen counts characters, but the result counts bytes including the NUL: "abc" returns 8
// with room for 10, and with room for 3 it is cut to "ab" and returns 6.
int CBtUtils::BtUtf8ToNative(LPCSTR pUtf8In, UINT utf8CodePage, LPWSTR pNativeOut, UINT, int maxNativeLen) {
  if (pNativeOut == nullptr || maxNativeLen <= 0) return 0;
  pNativeOut[0] = 0;
  if (pUtf8In == nullptr) return 0;
  const int needed = MultiByteToWideChar(utf8CodePage, 0, pUtf8In, -1, nullptr, 0);
  if (needed <= 0) return 0;
  WString wide(static_cast<size_t>(needed), u'\0');
  if (MultiByteToWideChar(utf8CodePage, 0, pUtf8In, -1, wide.data(), needed) != needed) return 0;
  size_t chars = static_cast<size_t>(needed) - 1;  // without the NUL
  if (chars >= static_cast<size_t>(maxNativeLen)) {
    chars = static_cast<size_t>(maxNativeLen) - 1;
    if (chars > 0 && IsHighSurrogate(wide[chars - 1])) --chars;  // never half a pair
  }
  std::memcpy(pNativeOut, wide.data(), chars * sizeof(WCHAR));
  pNativeOut[chars] = 0;
  return static_cast<int>((chars + 1) * sizeof(WCHAR));
}

void CBtUtils::BtNativeToUtf8(LPCWSTR pNativeIn, UINT, LPSTR pUtf8Out, UINT utf8CodePage, int maxUtf8Len) {
  if (pUtf8Out == nullptr || maxUtf8Len <= 0) return;
  pUtf8Out[0] = 0;
  if (pNativeIn == nullptr) return;
  // The longest prefix of whole characters whose conversion fits with its NUL.
  std::u16string_view text(pNativeIn);
  // Every character takes at least one byte, so no more than maxUtf8Len - 1 of them can fit.
  if (text.size() >= static_cast<size_t>(maxUtf8Len)) {
    size_t keep = static_cast<size_t>(maxUtf8Len) - 1;
    if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep;
    text = text.substr(0, keep);
  }
  // Drops one character per round until the bytes leave room for the NUL. Three two-byte
  // characters with maxUtf8Len 5 need 6 bytes, so one goes and 4 bytes plus the NUL remain. A
  // failed conversion counts as 0 bytes and gives an empty string.
  for (;;) {
    const int bytes = text.empty() ? 0
                                   : WideCharToMultiByte(utf8CodePage, 0, text.data(), static_cast<int>(text.size()),
                                                         nullptr, 0, nullptr, nullptr);
    if (bytes < maxUtf8Len) {
      if (bytes > 0)
        WideCharToMultiByte(utf8CodePage, 0, text.data(), static_cast<int>(text.size()), pUtf8Out, bytes, nullptr,
                            nullptr);
      pUtf8Out[bytes > 0 ? bytes : 0] = 0;
      return;
    }
    // Cannot wrap: empty text counts as 0 bytes and has already returned above.
    size_t keep = text.size() - 1;
    if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep;
    text = text.substr(0, keep);
  }
}
