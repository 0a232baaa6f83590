// ANSI code-page conversion and lost-character checks of names.
#include "config/settings_text.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text/code_page.h"

namespace {

// Converts byte texts between code pages by way of UTF-16, and examines names for the '?' that a
// conversion puts in place of characters it cannot represent. Both public converters end in
// Convert and differ in how they treat an empty text. The remaining functions split or test a text
// without converting it.
void Convert(LPCSTR szText, UINT uFrom, LPSTR szOut, UINT uTo, int cbOut) {
  if (szOut == nullptr || cbOut < 1) return;
  // Length -1 makes the count include the NUL, so "abc" gives 4 and the prefix search starts at 3.
  const int cchWide = MultiByteToWideChar(uFrom, 0, szText, -1, nullptr, 0);
  std::vector<WCHAR> wide(cchWide > 0 ? static_cast<size_t>(cchWide) : 1, u'\0');
  if (cchWide <= 0 || MultiByteToWideChar(uFrom, 0, szText, -1, wide.data(), cchWide) <= 0) {
    szOut[0] = 0;
    return;
  }
  // Longest prefix of whole characters whose conversion fits before the NUL.
  int cchUse = cchWide - 1;
  while (cchUse > 0) {
    const int needed = WideCharToMultiByte(uTo, 0, wide.data(), cchUse, nullptr, 0, nullptr, nullptr);
    // One byte stays reserved for the NUL. For "né" to UTF-8 with cbOut 3, two characters need 3
    // bytes and exceed the limit of 2, so the loop drops to "n".
    if (needed > 0 && needed <= cbOut - 1) break;
    --cchUse;
    if (cchUse > 0 && wide[static_cast<size_t>(cchUse)] >= 0xDC00 && wide[static_cast<size_t>(cchUse)] <= 0xDFFF &&
        wide[static_cast<size_t>(cchUse) - 1] >= 0xD800 && wide[static_cast<size_t>(cchUse) - 1] <= 0xDBFF)
      --cchUse;  // never split a surrogate pair
  }
  const int written =
      cchUse > 0 ? WideCharToMultiByte(uTo, 0, wide.data(), cchUse, szOut, cbOut - 1, nullptr, nullptr) : 0;
  szOut[written > 0 ? written : 0] = 0;
}

}  // namespace

void ConvertCodePage(LPCSTR szText, UINT uFrom, LPSTR szOut, UINT uTo, int cbOut) {
  if (szText == nullptr || szText[0] == 0) return;
  Convert(szText, uFrom, szOut, uTo, cbOut);
}

void ConvertCodePageAlways(LPCSTR szText, UINT uFrom, LPSTR szOut, UINT uTo, int cbOut) {
  if (szOut == nullptr || cbOut < 1) return;
  if (szText == nullptr || szText[0] == 0) {
    szOut[0] = 0;
    return;
  }
  Convert(szText, uFrom, szOut, uTo, cbOut);
}

namespace {
void CopyCut(std::string_view text, LPSTR szOut, size_t cbOut) {
  if (szOut == nullptr || cbOut == 0) return;
  // A text as long as the buffer loses its last byte to the NUL: "abcd" in 4 bytes becomes "abc".
  const size_t length = text.size() < cbOut ? text.size() : cbOut - 1;
  std::memcpy(szOut, text.data(), length);
  szOut[length] = 0;
}
}  // namespace

bool SplitAtFirstSpace(LPCSTR szText, LPSTR szBefore, size_t cbBefore, LPSTR szAfter, size_t cbAfter) {
  const std::string_view text = szText != nullptr ? szText : "";
  const size_t space = text.find(' ');
  // Here szBefore keeps its former content, so callers need the result to know whether it was
  // filled.
  if (space == std::string_view::npos) {
    CopyCut(text, szAfter, cbAfter);
    return false;
  }
  CopyCut(text.substr(0, space), szBefore, cbBefore);
  CopyCut(text.substr(space + 1), szAfter, cbAfter);
  return true;
}

bool IsAllQuestionMarks(LPCSTR szText) {
  if (szText == nullptr || szText[0] == 0) return false;
  for (const char* p = szText; *p != 0; ++p)
    if (*p != '?') return false;
  return true;
}

bool HasUnconvertedWord(LPCSTR szText) {
  if (szText == nullptr) return false;
  std::string_view rest = szText;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    // The empty check matters for doubled spaces, because an empty word also has no character
    // other than '?'.
    if (!word.empty() && word.find_first_not_of('?') == std::string_view::npos) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

bool IsAllOnesMask(DWORD dwLow, DWORD dwHigh) { return dwLow == 0xFFFFFFFFu && dwHigh == 0xFFFFFFFFu; }
