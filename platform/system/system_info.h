// Facts about the machine that the system asks the operating system for. Each is a setting
// here, so tests can run the paths for every platform type and for 32-bit processes on 64-bit.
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

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_SERVER = 3;

HANDLE GetCurrentProcess();
// Answers the configured WOW64 flag for the current process; FALSE for other handles.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);
// Fills the configured version; FALSE with ERROR_INVALID_PARAMETER when the size field is wrong.
BOOL GetVersionExW(OSVERSIONINFOEXW* info);

namespace zel::system {

struct OsVersion {
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
  WORD servicePackMajor = 0;
  BYTE productType = VER_NT_WORKSTATION;
};

void SetOsVersion(const OsVersion& v);
OsVersion GetOsVersion();
void SetWow64(bool wow64);  // default false: a native 64-bit process

}  // namespace zel::system
