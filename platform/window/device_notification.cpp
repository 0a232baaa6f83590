// Device-notification registrations, kept per window and dropped with it. Filters are read
// only within the size they declare.
#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/window/device_notification.h"
#include "platform/window/window_state.h"

namespace {
// Checks a caller's filter, turns it into a registration and stores that in the shared window
// state under a new handle. The filter is validated before the state lock is taken; the window
// check and the insertion then share one hold of it. These two sizes end where the first field not
// needed from a filter begins, so callers may leave out the name or the event fields.
constexpr size_t kInterfaceFilterSize = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
constexpr size_t kHandleFilterSize = offsetof(DEV_BROADCAST_HANDLE, dbch_eventguid);

// The registration a filter asks for, or false with the last error set.
bool ReadFilter(LPVOID filter, DWORD flags, zel::window::DeviceRegistration& out) {
  const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
  // The declared size must cover the header before the device type is read from it.
  if (!header || header->dbch_size < sizeof(DEV_BROADCAST_HDR)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  out.deviceType = header->dbch_devicetype;
  if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
    if (header->dbch_size < kInterfaceFilterSize) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    out.allInterfaceClasses = (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0;
    out.interfaceClass = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter)->dbcc_classguid;
    return true;
  }
  if (header->dbch_devicetype == DBT_DEVTYP_HANDLE) {
    if (header->dbch_size < kHandleFilterSize) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    out.handle = static_cast<const DEV_BROADCAST_HANDLE*>(filter)->dbch_handle;
    // The handle is checked only at registration; nothing here notices when it is closed later.
    if (!zel::kernel::LookupHandle(out.handle)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    return true;
  }
  SetLastError(ERROR_INVALID_DATA);
  return false;
}
}  // namespace

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags) {
  using namespace zel::window;
  // Once the all-classes bit is masked off, the rest must be 0: 0x4 passes, while 0x1 and 0x5
  // fail.
  if ((flags & ~DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != DEVICE_NOTIFY_WINDOW_HANDLE) {
    SetLastError(ERROR_INVALID_PARAMETER);  // service recipients do not exist here
    return nullptr;
  }
  DeviceRegistration registration{reinterpret_cast<HWND>(recipient), 0, false, GUID{}, nullptr};
  if (!ReadFilter(filter, flags, registration)) return nullptr;
  std::lock_guard<std::mutex> g(StateLock());
  if (!FindWindowRecord(registration.hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto& s = TheState();
  auto notification = reinterpret_cast<HDEVNOTIFY>(s.nextDeviceNotification);
  // Handles are counter values, not addresses, and are not reused, so a stale one cannot remove a
  // newer registration.
  s.nextDeviceNotification += 8;
  s.devices.emplace(notification, registration);
  return notification;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  // Nothing erased means the handle was unknown or already unregistered.
  if (TheState().devices.erase(notification) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
