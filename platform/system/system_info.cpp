// Settings-backed answers to the version, WOW64, nation and locale questions.
#include "platform/system/system_info.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"

namespace zel::system {
namespace {
// Answers Win32 version, WOW64, nation and locale queries from process-wide settings that the
// setters replace. The version is a struct and is copied in and out under a mutex, so a reader
// gets one consistent version; the flag and the two nations are atomics. Nations are checked
// against the table when they are set, and the dialling-code lookup depends on that. Failures are
// reported through SetLastError, and text answers go through CopyLocaleText for their size rules.
std::mutex g_lock;
OsVersion g_version;
std::atomic<bool> g_wow64{false};

struct Nation {
  GEOID id;
  const char* iso2;
  const char* dialCode;
};
constexpr std::array<Nation, 6> kNations{{{244, "US", "1"},
                                          {84, "FR", "33"},
                                          {45, "CN", "86"},
                                          {94, "DE", "49"},
                                          {242, "GB", "44"},
                                          {122, "JP", "81"}}};
constexpr GEOID kUnitedStates = 244;
std::atomic<GEOID> g_userNation{kUnitedStates};
std::atomic<GEOID> g_systemLocaleNation{kUnitedStates};

const Nation* FindNation(GEOID id) {
  for (const auto& n : kNations)
    if (n.id == id) return &n;
  return nullptr;
}
}  // namespace

void SetOsVersion(const OsVersion& v) {
  std::lock_guard<std::mutex> g(g_lock);
  g_version = v;
}
OsVersion GetOsVersion() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_version;
}
void SetWow64(bool wow64) { g_wow64 = wow64; }

bool SetUserNation(GEOID nation) {
  if (!FindNation(nation)) return false;
  g_userNation = nation;
  return true;
}
bool SetSystemLocaleNation(GEOID nation) {
  if (!FindNation(nation)) return false;
  g_systemLocaleNation = nation;
  return true;
}

namespace {
// The Win32 size rules of the locale calls: the text and its NUL, or the size needed.
int CopyLocaleText(std::string_view text, LPSTR data, int cch) {
  const int needed = static_cast<int>(text.size()) + 1;
  // This comes before the size query, so a negative cch is an invalid parameter and not a short
  // buffer. A null buffer is accepted only with cch 0.
  if (cch < 0 || (cch > 0 && data == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cch == 0) return needed;
  if (cch < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, text.data(), text.size());
  data[text.size()] = 0;
  return needed;
}

// Where a field's condition sits in a condition mask: three bits per field, by bit number.
BYTE ConditionOf(ULONGLONG conditionMask, DWORD typeBit) {
  // typeBit must have exactly one bit set: the loop ends when the shift leaves 1, and zero has no
  // such index. VER_SERVICEPACKMAJOR, 0x20, gives index 5, so its condition sits in bits 15 to 17.
  int index = 0;
  while ((typeBit >> index) != 1) ++index;
  return static_cast<BYTE>((conditionMask >> (3 * index)) & 7);
}

bool Holds(BYTE condition, int comparison) {
  switch (condition) {
    case VER_EQUAL: return comparison == 0;
    case VER_GREATER: return comparison > 0;
    case VER_GREATER_EQUAL: return comparison >= 0;
    case VER_LESS: return comparison < 0;
    case VER_LESS_EQUAL: return comparison <= 0;
    // Takes in 0 and the values 6 and 7, which match nothing.
    default: return false;
  }
}

template <class T>
int Compare(T system, T wanted) {
  // Compared and not subtracted, because DWORD values would wrap: 6 against 10 has to give -1.
  return system < wanted ? -1 : (system > wanted ? 1 : 0);
}
}  // namespace

}  // namespace zel::system

// The pseudo-handle of the current process, as on the original platform.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL IsWow64Process(HANDLE process, BOOL* wow64) {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wow64 = (process == GetCurrentProcess() && zel::system::g_wow64) ? TRUE : FALSE;
  return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOEXW* info) {
  // Two sizes are accepted: the full structure of 284 bytes and the short one that ends where
  // wServicePackMajor begins, at byte 276. The caller must set the size before the call.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW) &&
                info->dwOSVersionInfoSize != offsetof(OSVERSIONINFOEXW, wServicePackMajor))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto v = zel::system::GetOsVersion();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = v.platformId;
  info->szCSDVersion[0] = 0;
  // With the short size the fields from wServicePackMajor on may lie outside the caller's memory,
  // so they are written only for the full one.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    info->wServicePackMajor = v.servicePackMajor;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = v.productType;
    info->wReserved = 0;
  }
  return TRUE;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG conditionMask) {
  constexpr DWORD kKnown = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER | VER_PLATFORMID |
                           VER_SERVICEPACKMINOR | VER_SERVICEPACKMAJOR | VER_PRODUCT_TYPE;
  if (info == nullptr || typeMask == 0 || (typeMask & ~kKnown) != 0) {
    SetLastError(info == nullptr ? ERROR_INVALID_PARAMETER : ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  // Each requested field must have a condition before any comparison starts. The loop also passes
  // bit 0x40, but the check above has already refused masks that contain it.
  for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1)
    if ((typeMask & bit) && zel::system::ConditionOf(conditionMask, bit) == 0) {
      SetLastError(ERROR_BAD_ARGUMENTS);
      return FALSE;
    }
  // One snapshot serves all the comparisons, so a concurrent SetOsVersion cannot mix two versions.
  const auto v = zel::system::GetOsVersion();
  using zel::system::Compare;
  using zel::system::ConditionOf;
  using zel::system::Holds;
  bool matches = true;
  // The version numbers in order of weight: the first one named decides the condition.
  const struct {
    DWORD bit;
    DWORD system;
    DWORD wanted;
  } version[] = {{VER_MAJORVERSION, v.major, info->dwMajorVersion},
                 {VER_MINORVERSION, v.minor, info->dwMinorVersion},
                 {VER_SERVICEPACKMAJOR, v.servicePackMajor, info->wServicePackMajor},
                 {VER_SERVICEPACKMINOR, 0, info->wServicePackMinor}};
  BYTE versionCondition = 0;
  int versionComparison = 0;
  // The condition comes from the first named field, the result from the first one that differs.
  // Take VER_GREATER_EQUAL on major and minor: system 10.0 against wanted 6.1 gives 1 on major, so
  // the smaller minor no longer counts and the version holds. 10.0 against 10.1 ties on major and
  // gives -1 on minor, so it fails.
  for (const auto& field : version) {
    if (!(typeMask & field.bit)) continue;
    if (versionCondition == 0) versionCondition = ConditionOf(conditionMask, field.bit);
    if (versionComparison == 0) versionComparison = Compare(field.system, field.wanted);
  }
  // The condition is still 0 when no version field was named, and matches then stays true.
  if (versionCondition != 0) matches = Holds(versionCondition, versionComparison);
  if (typeMask & VER_BUILDNUMBER)
    matches = matches && Holds(ConditionOf(conditionMask, VER_BUILDNUMBER), Compare(v.build, info->dwBuildNumber));
  if (typeMask & VER_PLATFORMID)
    matches = matches &&
              Holds(ConditionOf(conditionMask, VER_PLATFORMID), Compare(v.platformId, info->dwPlatformId));
  if (typeMask & VER_PRODUCT_TYPE)
    matches = matches &&
              Holds(ConditionOf(conditionMask, VER_PRODUCT_TYPE), Compare(v.productType, info->wProductType));
  if (!matches) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  for (int index = 0; index < 8; ++index)
    if (typeMask & (1u << index)) {
      // The old three bits are cleared first, so a second call for the same field replaces its
      // condition: VER_EQUAL followed by VER_LESS gives 4, where a plain OR would give 5,
      // VER_LESS_EQUAL.
      conditionMask &= ~(ULONGLONG{7} << (3 * index));
      conditionMask |= ULONGLONG{static_cast<BYTE>(condition & 7)} << (3 * index);
    }
  return conditionMask;
}

GEOID GetUserGeoID(GEOCLASS geoClass) {
  return geoClass == GEOCLASS_NATION ? zel::system::g_userNation.load() : GEOID_NOT_AVAILABLE;
}

int GetGeoInfoA(GEOID location, GEOTYPE geoType, LPSTR data, int cch, LANGID) {
  if (geoType != GEO_ISO2) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const auto* nation = zel::system::FindNation(location);
  if (nation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return zel::system::CopyLocaleText(nation->iso2, data, cch);
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cch) {
  if (type != LOCALE_ICOUNTRY) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  GEOID nation = 0;
  if (locale == LOCALE_SYSTEM_DEFAULT)
    nation = zel::system::g_systemLocaleNation;
  else if (locale == LOCALE_USER_DEFAULT)
    nation = zel::system::g_userNation;
  else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // FindNation cannot return null here: both settings start at 244, and their setters refuse
  // numbers outside the table.
  return zel::system::CopyLocaleText(zel::system::FindNation(nation)->dialCode, data, cch);
}
