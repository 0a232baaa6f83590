// GetLocaleInfoW for the user's locale: its thousands separator and default ANSI code page,
// which follow the user's nation (GetUserGeoID), and its dialling code as GetLocaleInfoA has it.
#pragma once

#include "platform/base/win_types.h"
#include "platform/system/system_info.h"

inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;

// LOCALE_USER_DEFAULT only (ERROR_INVALID_PARAMETER for other locales); LOCALE_STHOUSAND,
// LOCALE_IDEFAULTANSICODEPAGE (decimal text, "1252") and LOCALE_ICOUNTRY (ERROR_INVALID_FLAGS
// for other types). The size rules of GetLocaleInfoA: the characters written with the NUL, the
// size needed for cch 0, or 0 with ERROR_INSUFFICIENT_BUFFER.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cch);
