// Code pages: MultiByteToWideChar / WideCharToMultiByte with the Windows size, error and
// replacement rules, the ANSI and OEM code-page settings, and short conversion helpers.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x01;
inline constexpr DWORD MB_COMPOSITE = 0x02;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x04;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

inline constexpr DWORD WC_DISCARDNS = 0x10;
inline constexpr DWORD WC_SEPCHARS = 0x20;
inline constexpr DWORD WC_DEFAULTCHAR = 0x40;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
inline constexpr DWORD WC_COMPOSITECHECK = 0x200;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// Flags honoured: MB_PRECOMPOSED and MB_ERR_INVALID_CHARS (only the latter for CP_UTF8);
// WC_NO_BEST_FIT_CHARS (characters are never best-fitted anyway) and, for CP_UTF8 only,
// WC_ERR_INVALID_CHARS. Any other flag fails with ERROR_INVALID_FLAGS.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);

UINT GetACP();
UINT GetOEMCP();  // the DOS code page that goes with the ANSI one (437 when none does)
BOOL IsValidCodePage(UINT CodePage);

namespace zel::text {

// The ANSI code page is a process setting: 1252 unless VELTRIX_ACP names another at first
// use. A number IsValidCodePage refuses leaves the setting as it was.
void SetAnsiCodePage(UINT cp);

// Lenient conversions for text the system builds itself: ill-formed bytes become the code
// page's default character, unmappable characters '?'. An unknown code page gives "".
std::u16string AnsiToWide(std::string_view text, UINT cp = CP_ACP);
std::string WideToAnsi(std::u16string_view text, UINT cp = CP_ACP);

}  // namespace zel::text
