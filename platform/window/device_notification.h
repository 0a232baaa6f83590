// Device-change notifications: WM_DEVICECHANGE events, the records that come with them, and
// the per-window registrations that decide which windows hear about which devices.
#pragma once

#include "platform/base/win_types.h"

struct HDEVNOTIFY__;
using HDEVNOTIFY = HDEVNOTIFY__*;

// WM_DEVICECHANGE events (wParam).
inline constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEQUERYREMOVE = 0x8001;
inline constexpr WPARAM DBT_DEVICEQUERYREMOVEFAILED = 0x8002;
inline constexpr WPARAM DBT_DEVICEREMOVEPENDING = 0x8003;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr WPARAM DBT_CUSTOMEVENT = 0x8006;

inline constexpr DWORD DBT_DEVTYP_OEM = 0;
inline constexpr DWORD DBT_DEVTYP_VOLUME = 2;
inline constexpr DWORD DBT_DEVTYP_PORT = 3;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;
inline constexpr DWORD DBT_DEVTYP_HANDLE = 6;

inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x0;
inline constexpr DWORD DEVICE_NOTIFY_SERVICE_HANDLE = 0x1;
inline constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES = 0x4;

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};
static_assert(sizeof(DEV_BROADCAST_HDR) == 12);

// dbcc_name runs on past the struct, NUL-terminated; dbcc_size covers it.
struct DEV_BROADCAST_DEVICEINTERFACE_W {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  WCHAR dbcc_name[1];
};
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32);

// For DBT_CUSTOMEVENT, dbch_data holds the event's bytes and dbch_nameoffset the offset of
// a text in them (-1 for none).
struct DEV_BROADCAST_HANDLE {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
  HANDLE dbch_handle;
  HDEVNOTIFY dbch_hdevnotify;
  GUID dbch_eventguid;
  LONG dbch_nameoffset;
  BYTE dbch_data[1];
};
static_assert(sizeof(DEV_BROADCAST_HANDLE) == 56);

// recipient is a window (DEVICE_NOTIFY_WINDOW_HANDLE). The filter is a
// DEV_BROADCAST_DEVICEINTERFACE_W (one interface class, or all of them with
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) or a DEV_BROADCAST_HANDLE naming an open handle.
// Null with ERROR_INVALID_PARAMETER, ERROR_INVALID_DATA or ERROR_INVALID_HANDLE otherwise.
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags);
// HANDLE is its own type here, so a window handle needs this form to pass as the recipient.
inline HDEVNOTIFY RegisterDeviceNotificationW(HWND recipient, LPVOID filter, DWORD flags) {
  return RegisterDeviceNotificationW(reinterpret_cast<HANDLE>(recipient), filter, flags);
}
BOOL UnregisterDeviceNotification(HDEVNOTIFY notification);
