// Facts about the machine that the system asks the operating system for: version, WOW64, nation
// and locale. Each is a setting here, so tests can run the paths for every platform type and for
// 32-bit processes on 64-bit.
#pragma once

#include "platform/base/win_types.h"

struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;  // the 9x family
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr BYTE VER_NT_SERVER = 3;

// VerifyVersionInfoW: the fields to compare and, three bits per field, how.
inline constexpr DWORD VER_MINORVERSION = 0x0000001;
inline constexpr DWORD VER_MAJORVERSION = 0x0000002;
inline constexpr DWORD VER_BUILDNUMBER = 0x0000004;
inline constexpr DWORD VER_PLATFORMID = 0x0000008;
inline constexpr DWORD VER_SERVICEPACKMINOR = 0x0000010;
inline constexpr DWORD VER_SERVICEPACKMAJOR = 0x0000020;
inline constexpr DWORD VER_PRODUCT_TYPE = 0x0000080;
inline constexpr BYTE VER_EQUAL = 1;
inline constexpr BYTE VER_GREATER = 2;
inline constexpr BYTE VER_GREATER_EQUAL = 3;
inline constexpr BYTE VER_LESS = 4;
inline constexpr BYTE VER_LESS_EQUAL = 5;

// Nations and locales.
using GEOID = LONG;
using GEOTYPE = DWORD;
using GEOCLASS = DWORD;
using LCID = DWORD;
using LCTYPE = DWORD;
using LANGID = WORD;
inline constexpr GEOCLASS GEOCLASS_NATION = 16;
inline constexpr GEOID GEOID_NOT_AVAILABLE = -1;
inline constexpr GEOTYPE GEO_ISO2 = 4;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x00000005;  // the international dialling code, "33"

HANDLE GetCurrentProcess();
// Answers the configured WOW64 flag for the current process; FALSE for other handles.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);
// Fills the configured version; FALSE with ERROR_INVALID_PARAMETER when the size field is wrong.
BOOL GetVersionExW(OSVERSIONINFOEXW* info);
// Major, minor and service-pack numbers named together compare as one version, in that order,
// with the condition of the first of them; build number, platform and product type compare on
// their own. FALSE with ERROR_OLD_WIN_VERSION when the system does not match, ERROR_BAD_ARGUMENTS
// for no field or a field without a condition.
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG conditionMask);
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);

// GEOID_NOT_AVAILABLE for any class but GEOCLASS_NATION.
GEOID GetUserGeoID(GEOCLASS geoClass);
// GEO_ISO2 of a known nation ("FR"); the characters written with the NUL, the size needed for
// cch 0, or 0 with ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (unknown nation) or
// ERROR_INVALID_FLAGS (other types). The language is not looked at: names are English.
int GetGeoInfoA(GEOID location, GEOTYPE geoType, LPSTR data, int cch, LANGID language);
// LOCALE_ICOUNTRY of the system or user default locale, with the size rules of GetGeoInfoA;
// ERROR_INVALID_FLAGS for other types, ERROR_INVALID_PARAMETER for other locales.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cch);

namespace zel::system {

struct OsVersion {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
  WORD servicePackMajor = 0;
  BYTE productType = VER_NT_WORKSTATION;
};

void SetOsVersion(const OsVersion& v);
OsVersion GetOsVersion();
void SetWow64(bool wow64);  // default false: a native 64-bit process

// The user's nation (GetUserGeoID) and the nation of the system default locale
// (GetLocaleInfoA); both default to the United States (244). Nations known here: 244 US,
// 84 FR, 45 CN, 94 DE, 242 GB, 122 JP. False (nothing changed) for another number.
bool SetUserNation(GEOID nation);
bool SetSystemLocaleNation(GEOID nation);

}  // namespace zel::system
