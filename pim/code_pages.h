// Code pages of the PIM layer: the incoming and outgoing defaults from the general settings,
// the native code page, the Shift-JIS locale test, and narrow <-> wide text in a code page.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

inline constexpr UINT OSIF_CP_WESTERN = 1252;
inline constexpr UINT OSIF_CP_SHIFT_JIS = 932;
inline constexpr UINT OSIF_CP_UTF8 = 65001;

// Read once per process: "DefaultInputCharset" (start 1252) and "DefaultOutputCharset"
// (start 65001) of the general settings; "NATIVE" or a name outside the table gives the
// native code page.
UINT GetIncomingDefaultCodePage();
UINT GetOutgoingDefaultCodePage();
// The table name of the outgoing code page; none when that code page is 1252 or unnamed.
const char* GetOutgoingCHARSET();
// The ANSI code page of the user's locale.
UINT GetNativeCodePage();
// Whether the system locale or the user's appearance scheme is Japanese (read once).
bool IsShiftJisLocale();
// In a Shift-JIS locale: whether the text has a Shift-JIS lead byte and converts from 932 cleanly.
bool IsItShiftJIS1(const char* text, size_t length);

// Narrow to wide in the code page: the system's conversion for a valid code page, the
// layer's own UTF-8 codec for 65001 when the system lacks it, the ANSI code page otherwise.
WString DecodeNarrowText(std::string_view text, UINT codePage);
// Wide to narrow: the system's conversion for a valid code page, else UTF-8.
std::string EncodeWideText(std::u16string_view text, UINT codePage);

namespace zel::pim {
// Test support: forget the values read once per process.
void ResetCodePageCacheForTest();
}  // namespace zel::pim
