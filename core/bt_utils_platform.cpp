// CBtUtils platform questions: the version class of the running system, version checks, the
// Windows 7 help switch and the low-power rule for France and China.
#include <string_view>

#include "config/install_settings.h"
#include "core/bt_utils.h"
#include "platform/debug/debug_output.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/system/system_info.h"

namespace {

// 520 bytes are 260 wide characters. The buffer that receives them has one more, zeroed, because
// registry strings may be stored without a terminating NUL.
constexpr DWORD kCurrentVersionBytes = 520;

OSVERSIONINFOEXW AskVersion(bool* ok) {
  OSVERSIONINFOEXW info{};
  // The size must be set before the call; it tells the system that the extended structure, with
  // service pack and product type, is wanted.
  info.dwOSVersionInfoSize = sizeof(info);
  *ok = GetVersionExW(&info) != FALSE;
  return info;
}

// Major, minor and service pack compared as one version, at least the one given.
bool VersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor) {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof(wanted);
  wanted.dwMajorVersion = major;
  wanted.dwMinorVersion = minor;
  wanted.wServicePackMajor = servicePackMajor;
  ULONGLONG mask = 0;
  // Each call adds one condition to the mask. The fields are compared in order of weight, so 10.0
  // passes a test for 6.1: the higher major number decides and the minor number is not looked at.
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

// Step 1: what the version numbers say; *final when no further check may change it.
PLATFORM_TYPE TypeFromVersion(const OSVERSIONINFOEXW& v, bool* final) {
  *final = false;
  // The 9x results are not marked final, so VerifiedType still runs on them and can replace them.
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (v.dwMajorVersion == 4 && v.dwMinorVersion == 10) return PLATFORM_WIN98;
    if (v.dwMajorVersion == 4 && v.dwMinorVersion == 90) return PLATFORM_WINME;
    return PLATFORM_WIN95;
  }
  if (v.dwPlatformId != VER_PLATFORM_WIN32_NT) return PLATFORM_UNKNOWN;
  // This class has no upper end: 6.2, 6.3 and 10.0 all give PLATFORM_WIN8. It must be final,
  // because VerifiedType knows nothing above PLATFORM_WIN7 and would lower the result.
  if (v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 2)) {
    *final = true;
    return PLATFORM_WIN8;
  }
  if (v.dwMajorVersion == 6) {
    *final = true;
    // Only minor versions 0 and 1 get this far, and the version-check service tells them apart.
    return CBtUtils::IsOSWin7() ? PLATFORM_WIN7 : PLATFORM_VISTA;
  }
  if (v.dwMajorVersion == 5) return v.dwMinorVersion == 0 ? PLATFORM_WIN2000 : PLATFORM_WINXP;
  if (v.dwMajorVersion == 4 && v.dwMinorVersion == 0) return PLATFORM_WINNT4;
  return PLATFORM_UNKNOWN;
}

// Step 2: the version-check service, then the version text the registry keeps.
PLATFORM_TYPE VerifiedType(PLATFORM_TYPE fromVersion) {
  // The higher version is tested first, since a 6.1 system also passes the test for 6.0.
  if (VersionAtLeast(6, 1, 0)) return PLATFORM_WIN7;
  if (VersionAtLeast(6, 0, 0)) return PLATFORM_VISTA;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return fromVersion;
  WCHAR text[kCurrentVersionBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = REG_NONE;
  DWORD cb = kCurrentVersionBytes;
  const LSTATUS rc = RegQueryValueExW(hKey, u"CurrentVersion", nullptr, &type, reinterpret_cast<BYTE*>(text), &cb);
  RegCloseKey(hKey);
  // A value that cannot be read or is not text leaves the answer from the version numbers
  // standing.
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return fromVersion;
  const std::u16string_view version(text);
  // "6.0" has to be tested before the wider "6." prefix, which would also match it. With "6.1" the
  // first test fails and the second gives PLATFORM_WIN7; with "5.1" neither matches and
  // fromVersion is returned.
  if (version.starts_with(u"6.0")) return PLATFORM_VISTA;
  if (version.starts_with(u"6.") || version.starts_with(u"7.")) return PLATFORM_WIN7;
  return fromVersion;
}

// Whole codes are compared, so "886" does not match "86". The caller supplies the pair in its own
// notation, letters or numbers.
bool IsFranceOrChina(std::string_view code, std::string_view france, std::string_view china) {
  return code == france || code == china;
}

using GetUserGeoIDFn = GEOID (*)(GEOCLASS);
using GetGeoInfoAFn = int (*)(GEOID, GEOTYPE, LPSTR, int, LANGID);
constexpr LANGID kEnglishUnitedStates = 0x0409;

bool UserNationIsFranceOrChina() {
  HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
  if (kernel32 == nullptr) return false;
  // Both functions are looked up at run time, so the program can still load on a system whose
  // kernel32 lacks them; there the answer is false.
  const auto getUserGeoId = reinterpret_cast<GetUserGeoIDFn>(GetProcAddress(kernel32, "GetUserGeoID"));
  const auto getGeoInfo = reinterpret_cast<GetGeoInfoAFn>(GetProcAddress(kernel32, "GetGeoInfoA"));
  bool answer = false;
  if (getUserGeoId != nullptr && getGeoInfo != nullptr) {
    char iso2[8] = {};
    // The result is the number of characters written, and 0 means failure. The two-letter code and
    // its NUL fit easily in eight bytes.
    if (getGeoInfo(getUserGeoId(GEOCLASS_NATION), GEO_ISO2, iso2, sizeof iso2, kEnglishUnitedStates) > 0)
      answer = IsFranceOrChina(iso2, "FR", "CN");
  }
  FreeLibrary(kernel32);
  return answer;
}

bool SystemLocaleIsFranceOrChina() {
  char country[8] = {};
  if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, country, sizeof country) <= 0) return false;
  // LOCALE_ICOUNTRY yields a numeric country code as text, hence "33" and "86" in place of
  // letters.
  return IsFranceOrChina(country, "33", "86");
}

}  // namespace

// The version is worked out afresh on each call and m_platformType is only written here, not used
// as a cache. A failed version query starts from PLATFORM_UNKNOWN and leaves the decision to
// VerifiedType.
PLATFORM_TYPE CBtUtils::GetPlatformType() {
  bool ok = false;
  const OSVERSIONINFOEXW version = AskVersion(&ok);
  bool final = false;
  PLATFORM_TYPE type = ok ? TypeFromVersion(version, &final) : PLATFORM_UNKNOWN;
  if (!final) type = VerifiedType(type);
  m_platformType = type;
  return type;
}

BOOL CBtUtils::IsOSWin7() { return VersionAtLeast(6, 1, 0) ? TRUE : FALSE; }

BOOL CBtUtils::IsOSWin8() {
  if (VersionAtLeast(6, 2, 0)) return TRUE;
  OutputDebugStringW(u"IsOSWin8 fails");
  return FALSE;
}

BOOL CBtUtils::IsOSWin8_1orHigher() {
  if (VersionAtLeast(6, 3, 0)) return TRUE;
  OutputDebugStringW(u"IsOSWin8_1orHigher fails");
  return FALSE;
}

// Version 10.0 passes because its major number exceeds 6.
BOOL CBtUtils::IsWin10() { return VersionAtLeast(6, 4, 0) ? TRUE : FALSE; }

// An upper limit is needed here, which VersionAtLeast cannot express, so the numbers are compared
// directly. A failed query gives FALSE.
BOOL CBtUtils::IsOSVistaSP1OrLower() {
  bool ok = false;
  const OSVERSIONINFOEXW v = AskVersion(&ok);
  return ok && v.dwMajorVersion == 6 && v.dwMinorVersion == 0 && v.wServicePackMajor <= 1 ? TRUE : FALSE;
}

// Accepts 6.0 and everything above it, provided the product type is not a workstation; domain
// controllers therefore count as servers.
BOOL CBtUtils::IsOSVistaOrWin7Server() {
  bool ok = false;
  const OSVERSIONINFOEXW v = AskVersion(&ok);
  return ok && VersionAtLeast(6, 0, 0) && v.wProductType != VER_NT_WORKSTATION ? TRUE : FALSE;
}

// The installation setting matters only from 6.1 on; earlier systems get TRUE without reading it.
BOOL CBtUtils::IsWin7HelpEnabled() {
  if (!IsOSWin7()) return TRUE;
  CBTInstallCfg install;
  install.Read();  // a missing record leaves the default: no help
  return install.m_dwEnableWin7Help != 0 ? TRUE : FALSE;
}

BOOL CBtUtils::IsLowPowerRequired() {
  const PLATFORM_TYPE type = GetPlatformType();
  // The comparison relies on the order of the enum. PLATFORM_WINME (3) lies below PLATFORM_WINXP
  // (6) and is named separately, while PLATFORM_WIN2000 (5) and the rest use the system locale
  // instead of the user's chosen location.
  if (type >= PLATFORM_WINXP || type == PLATFORM_WINME) return UserNationIsFranceOrChina() ? TRUE : FALSE;
  return SystemLocaleIsFranceOrChina() ? TRUE : FALSE;
}
