// ZELConfig's radio members: switching the radio, its state and API version, and making it
// discoverable through the package's radio filter device.
#include "api/zel_config_state.h"
#include "core/bt_utils.h"
#include "core/trace.h"
#include "orvapiM/zel_rsupport_dll.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "platform/security/token_privileges.h"
#include "platform/system/system_info.h"
#include "stack/ms_local_device.h"

namespace orvapiM {
namespace {

// Inquiry scan lets other devices find the radio, page scan lets them connect to it.
constexpr BYTE kDiscoverableAndConnectable = ZELAMPFL_SCAN_INQUIRY | ZELAMPFL_SCAN_PAGE;
// Page scan stays on, so devices that already know the address can still connect.
constexpr BYTE kConnectableOnly = ZELAMPFL_SCAN_PAGE;
constexpr DWORD kScanModeAnswerBytes = 3;

// The filter driver asks for these before it changes the radio's mode; a failure is traced
// and the request goes on.
void SetPrivilege(LPCWSTR name) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    ZelTraceErr("SetPrivilege: OpenProcessToken failed. err=%d\n", GetLastError());
    return;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges can return nonzero without having granted the privilege and then leaves
  // ERROR_NOT_ALL_ASSIGNED as the last error, so the last error is tested besides the return
  // value.
  if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
    ZelTraceErr("SetPrivilege: LookupPrivilegeValue failed. err=%d\n", GetLastError());
  } else if (!AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) ||
             GetLastError() != ERROR_SUCCESS) {
    ZelTraceErr("SetPrivilege: AdjustTokenPrivileges failed. err=%d\n", GetLastError());
  }
  // Reached after success and after either traced failure, so the token is closed on each path
  // that opened it.
  CloseHandle(token);
}

}  // namespace

// The support DLL object lives only for this call, and its answer is passed on unchanged.
bool ZELConfig::BluetoothEnableRadio(bool fEnable) {
  ZelRSupportDll radioSupport;
  return radioSupport.SetDeviceState(fEnable);
}

std::uint32_t ZELConfig::IsBtRadioOn() { return static_cast<std::uint32_t>(CBtUtils::IsBtRadioOn()); }

// Only the exact answer 1 counts as enabled; any other value gives false.
bool ZELConfig::IsWin7HelpEnabled() { return CBtUtils::IsWin7HelpEnabled() == 1; }

std::uint32_t ZELConfig::BTIsVersionPresent(std::uint8_t major, std::uint8_t minor) {
  return static_cast<std::uint32_t>(MSBluetoothIsVersionAvailable(major, minor));
}

// Privileges are requested first, then the filter device is opened if needed, then the scan mode
// is sent. False means the open or the request failed; a missing privilege alone does not end the
// call.
bool ZELConfig::SetDiscoverable(bool fEnable) {
  ZELConfigState& s = *m_state;
  SetPrivilege(SE_LOAD_DRIVER_NAME);
  SetPrivilege(SE_SHUTDOWN_NAME);
  // The handle is kept in the state and reused by later calls. A failed open leaves
  // INVALID_HANDLE_VALUE there, so the next call tries again.
  if (s.m_hAmpfl == INVALID_HANDLE_VALUE) {
    s.m_hAmpfl = CreateFileW(ZEL_RADIO_FILTER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (s.m_hAmpfl == INVALID_HANDLE_VALUE) {
      ZelTraceErr("ZELConfig::SetDiscoverable() error opening ZelAmpfl: 0x%x", GetLastError());
      return false;
    }
  }
  BYTE mode = fEnable ? kDiscoverableAndConnectable : kConnectableOnly;
  BYTE answer[kScanModeAnswerBytes] = {};
  DWORD returned = 0;
  ZelTrace("ZELConfig::SetDiscoverable() enabled = %d, inbuf=%d", fEnable ? 1 : 0, mode);
  // The request is synchronous: no OVERLAPPED is passed, which is why the returned count must be
  // supplied. Success is judged by the call's result, not by the answer bytes.
  if (!DeviceIoControl(s.m_hAmpfl, IOCTL_ZELAMPFL_SET_SCAN_MODE, &mode, sizeof mode, answer, sizeof answer, &returned,
                       nullptr)) {
    ZelTraceErr("ZELConfig::SetDiscoverable() - DeviceIoControl () failed: 0x%x", GetLastError());
    return false;
  }
  return true;
}

}  // namespace orvapiM
