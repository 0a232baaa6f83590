// The display names of the PIM applications the package knows by number, and the lookups of
// the system's own application names behind them.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

namespace orvapiM {

// Phone stores as the PIM settings number them.
inline constexpr DWORD PIM_STORE_PHONEBOOK = 0;
inline constexpr DWORD PIM_STORE_CALENDAR = 1;
inline constexpr DWORD PIM_STORE_NOTES = 2;
inline constexpr DWORD PIM_STORE_MESSAGES = 3;
inline constexpr DWORD PIM_TEXT_CHARS = 256;

// The name shown for the PIM in the store's list; empty for a number the package does not know.
WString GetPIMText(DWORD pimId, DWORD storeId);

// The string named by an indirect-string value under HKLM szLibName (at most 256 bytes,
// environment references expanded): "@library,-number". 0 with the text in szBuf (cchBuf
// characters), or the registry or system error. A value without "," loads nothing and gives 0.
DWORD BT_LoadStringFromLibrary(LPCWSTR szLibName, LPCWSTR szKeyName, LPWSTR szBuf, DWORD cchBuf);
// An indirect string "@library,-number" split into the library (the text before the first
// ",", less its first character) and the string number (the text after it, less a leading
// minus sign, as "%d" reads it). False for a text without "," before its end.
bool SplitIndirectString(std::u16string_view value, WString* library, UINT* id);
// The Windows Mail and Windows Contacts names from their own resources; 0 or the error.
DWORD BT_GetWindowsMailNameFromSystem(LPWSTR szBuf, DWORD cchBuf);
DWORD BT_GetWindowsContactNameFromSystem(LPWSTR szBuf, DWORD cchBuf);

}  // namespace orvapiM
