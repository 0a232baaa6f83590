// The Win32 code-page calls over the byte code-page tables and the UTF-8 codec.
#include "platform/text/code_page.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/win_error.h"
#include "platform/base/last_error.h"
#include "platform/text/code_page_table.h"
#include "platform/text/utf.h"

namespace {

// Converts text between byte code pages or UTF-8 and UTF-16 under the Win32 calling rules. The two
// public conversion calls check their arguments, turn alias numbers into a concrete page through
// Resolve, convert the whole input into a temporary string, and let Deliver report its size or
// copy it out. The ANSI page is one process-wide atomic, seeded from the environment on first use;
// the OEM page is derived from it on each call. Inner functions return error codes, and the string
// helpers at the end turn any such error into an empty string.
UINT InitialAnsiCodePage() {
  constexpr UINT kDefault = 1252;
  const char* env = std::getenv("VELTRIX_ACP");
  if (!env || !*env) return kDefault;
  char* end = nullptr;
  const unsigned long cp = std::strtoul(env, &end, 10);
  // The whole value must be a number, so "1251x" gives the default. The range test comes before
  // the cast because unsigned long can be 64 bits wide, where 4294968547 would otherwise narrow to
  // 1251.
  if (*end != '\0' || cp > 0xFFFFFFFFul || !IsValidCodePage(static_cast<UINT>(cp))) return kDefault;
  return static_cast<UINT>(cp);
}

std::atomic<UINT>& AnsiCodePage() {
  static std::atomic<UINT> acp{InitialAnsiCodePage()};
  return acp;
}

// One pass is enough: the ANSI setting only ever holds numbers that IsValidCodePage accepted, and
// no alias is among them.
UINT Resolve(UINT cp) {
  if (cp == CP_ACP || cp == CP_THREAD_ACP) return GetACP();
  if (cp == CP_OEMCP) return GetOEMCP();
  return cp;
}

// Returns the Win32 error for a call, or ERROR_SUCCESS after filling out.
DWORD DecodeTo(UINT cp, DWORD flags, std::string_view in, std::u16string& out) {
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  bool illFormed = false;
  if (cp == CP_UTF8) {
    if (flags & ~MB_ERR_INVALID_CHARS) return ERROR_INVALID_FLAGS;
    out = zel::text::Utf8ToUtf16(in, &illFormed);
  } else {
    const zel::text::ByteCodePage* page = zel::text::FindByteCodePage(cp);
    if (!page) return ERROR_INVALID_PARAMETER;
    if (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return ERROR_INVALID_FLAGS;
    illFormed = page->Decode(in, out);
  }
  // The replaced text is already in out; only MB_ERR_INVALID_CHARS turns the replacement into a
  // failure.
  return strict && illFormed ? ERROR_NO_UNICODE_TRANSLATION : ERROR_SUCCESS;
}

DWORD EncodeTo(UINT cp, DWORD flags, std::u16string_view in, LPCSTR defaultChar, BOOL* usedDefault, std::string& out) {
  if (cp == CP_UTF8) {
    // UTF-8 can encode every character, so a replacement character or a report of its use is
    // refused, even before the flags are looked at.
    if (defaultChar || usedDefault) return ERROR_INVALID_PARAMETER;
    if (flags & ~WC_ERR_INVALID_CHARS) return ERROR_INVALID_FLAGS;
    bool illFormed = false;
    out = zel::text::Utf16ToUtf8(in, &illFormed);
    return (flags & WC_ERR_INVALID_CHARS) && illFormed ? ERROR_NO_UNICODE_TRANSLATION : ERROR_SUCCESS;
  }
  const zel::text::ByteCodePage* page = zel::text::FindByteCodePage(cp);
  if (!page) return ERROR_INVALID_PARAMETER;
  if (flags & ~WC_NO_BEST_FIT_CHARS) return ERROR_INVALID_FLAGS;
  const bool used = page->Encode(in, defaultChar, out);
  if (usedDefault) *usedDefault = used ? TRUE : FALSE;
  return ERROR_SUCCESS;
}

// The Windows size rules: 0 room asks for the size, too little room is an error.
template <class CharT>
int Deliver(const std::basic_string<CharT>& text, CharT* dst, int room) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int size = static_cast<int>(text.size());
  if (room == 0) return size;
  // No NUL is added, so an exact fit is enough: three units go into room 3, while room 2 fails
  // with the buffer untouched.
  if (size > room) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, text.data(), text.size() * sizeof(CharT));
  return size;
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  // A null destination is accepted only with room 0, the size query. Equal pointers are refused
  // because the conversion cannot run in place.
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (!lpWideCharStr && cchWideChar != 0) ||
      static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // -1 means NUL-terminated, and the terminator is converted and counted with the rest.
  const size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  std::u16string wide;
  if (const DWORD error = DecodeTo(Resolve(CodePage), dwFlags, {lpMultiByteStr, length}, wide)) {
    SetLastError(error);
    return 0;
  }
  return Deliver(wide, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (!lpMultiByteStr && cbMultiByte != 0) ||
      static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With an explicit length the output is terminated only if the input range itself holds a NUL.
  const size_t length =
      cchWideChar == -1 ? zel::text::WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  std::string bytes;
  BOOL used = FALSE;
  // The null pointer is passed on as null because EncodeTo refuses a non-null one for UTF-8.
  const DWORD error = EncodeTo(Resolve(CodePage), dwFlags, {lpWideCharStr, length}, lpDefaultChar,
                               lpUsedDefaultChar ? &used : nullptr, bytes);
  if (error) {
    SetLastError(error);
    return 0;
  }
  const int size = Deliver(bytes, lpMultiByteStr, cbMultiByte);
  // When Deliver fails the caller's flag stays as it was; a size query does set it.
  if (size && lpUsedDefaultChar) *lpUsedDefaultChar = used;
  return size;
}

UINT GetACP() { return AnsiCodePage().load(std::memory_order_relaxed); }

UINT GetOEMCP() {
  struct Pair {
    UINT ansi;
    UINT oem;
  };
  // Pages without a row, 1252 among them, fall through to 437.
  static constexpr Pair kPairs[] = {{1250, 852}, {1251, 866}, {1253, 737}, {1254, 857}, {1255, 862},
                                    {1257, 775}, {874, 874},  {932, 932},  {936, 936},  {949, 949},
                                    {950, 950},  {1258, 1258}, {CP_UTF8, CP_UTF8}};
  const UINT acp = GetACP();
  for (const Pair& p : kPairs)
    if (p.ansi == acp) return p.oem;
  return 437;
}

BOOL IsValidCodePage(UINT CodePage) {
  // Asking about a byte page builds its table on first use, so a page that iconv cannot convert
  // counts as invalid.
  return CodePage == CP_UTF8 || zel::text::FindByteCodePage(CodePage) != nullptr ? TRUE : FALSE;
}

namespace zel::text {

void SetAnsiCodePage(UINT cp) {
  // Relaxed order suffices because the number stands alone; the tables are published by call_once.
  if (IsValidCodePage(cp)) AnsiCodePage().store(cp, std::memory_order_relaxed);
}

std::u16string AnsiToWide(std::string_view text, UINT cp) {
  std::u16string out;
  if (DecodeTo(Resolve(cp), 0, text, out) != ERROR_SUCCESS) out.clear();
  return out;
}

std::string WideToAnsi(std::u16string_view text, UINT cp) {
  std::string out;
  if (EncodeTo(Resolve(cp), 0, text, nullptr, nullptr, out) != ERROR_SUCCESS) out.clear();
  return out;
}

}  // namespace zel::text
