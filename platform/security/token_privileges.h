// The process's access token as far as the system uses it: opening it, looking privileges up
// by name and enabling them. There is no account model here: a token holds every privilege
// named below, and enabling one is recorded for the process, which tests can read.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
using PLUID = LUID*;

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};

// A record with room for PrivilegeCount entries (the declared array holds one).
struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;
static_assert(sizeof(TOKEN_PRIVILEGES) == 16);

inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
inline constexpr DWORD SE_PRIVILEGE_REMOVED = 0x00000004;

inline constexpr DWORD ERROR_NOT_ALL_ASSIGNED = 1300;
inline constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;

inline constexpr WCHAR SE_LOAD_DRIVER_NAME[] = u"SeLoadDriverPrivilege";
inline constexpr WCHAR SE_SHUTDOWN_NAME[] = u"SeShutdownPrivilege";

// Only the current process (GetCurrentProcess()) has a token: others give ERROR_INVALID_HANDLE.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);
// The local system only (null or empty system name); ERROR_NO_SUCH_PRIVILEGE for an unknown name.
BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid);
// Needs TOKEN_ADJUST_PRIVILEGES on the handle (ERROR_ACCESS_DENIED). Succeeds with the last
// error 0, or ERROR_NOT_ALL_ASSIGNED when a privilege is unknown (the others are changed).
// The previous state is not reported (previousState must be null).
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAllPrivileges, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                           PTOKEN_PRIVILEGES previousState, LPDWORD returnLength);

namespace zel::security {

// The names of the privileges enabled in the process token, in the order of their values.
std::vector<std::u16string> EnabledPrivileges();
// Every privilege disabled again (tests).
void ResetPrivileges();

}  // namespace zel::security
