// Settings-backed answers to the version and WOW64 questions.
#include "platform/system/system_info.h"

#include <atomic>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"

namespace zel::system {
namespace {
std::mutex g_lock;
OsVersion g_version;
std::atomic<bool> g_wow64{false};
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
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW) &&
                info->dwOSVersionInfoSize != offsetof(OSVERSIONINFOEXW, wServicePackMajor))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto v = zel::system::GetOsVersion();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    info->wServicePackMajor = v.servicePackMajor;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = v.productType;
    info->wReserved = 0;
  }
  return TRUE;
}
