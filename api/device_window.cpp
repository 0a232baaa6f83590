// The device window's class, procedure and the stack adapter's device callbacks it passes on.
#include "api/device_window.h"

#include "api/instance_list.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/debug/debug_output.h"
#include "platform/module/module.h"
#include "platform/window/device_notification.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_appearance.h"
#include "stack/ms_notifications.h"

namespace orvapiM {
namespace {

// Turns broadcast device messages, Bluetooth device changes and resume events into calls on the
// listed instances. Several windows may run WndProc, but only the one IsLeadWindow accepts acts,
// and it acts for the whole list. Registered messages go to HandleDeviceMessage, which picks
// instances by address; device changes go to the stack adapter, whose authentication and
// remembered callbacks come back here and notify the instances owning the address. The walks over
// the list hold pins from PinAll, so a removal on another thread waits until they are released.
int ConnectionChanged(UINT8, BYTE*, BYTE*, BYTE*) { return 1; }
int InquiryChanged(UINT8, BYTE*, BYTE*, BYTE*) { return 1; }
void TraceToDebugger(const char* line) { OutputDebugStringA(line); }

// Every instance of the device calls DeviceChangeNotification.
void NotifyInstancesOf(const BYTE* bda) {
  // The temporary vector lives until the loop ends, so the pins stay held until the last call
  // returns. The list's mutex is already free by then, so a notified instance may use the list
  // itself.
  for (InstancePin& pin : ConfigList().PinAll())
    if (ZELConfigAccess::State(*pin).IsOwnAddress(bda)) pin->DeviceChangeNotification();
}

void AuthenticationChanged(BYTE* bda, BYTE*, UINT8 paired, UINT8) {
  // Only the change to unpaired is passed on; a nonzero value ends here.
  if (paired == 0) NotifyInstancesOf(bda);
}

void RememberedChanged(BYTE* bda, BYTE*, UINT8 remembered) {
  if (remembered == 0) NotifyInstancesOf(bda);
}

bool IsLeadWindow(HWND hWnd) {
  for (InstancePin& pin : ConfigList().PinAll()) {
    const HWND window = ZELConfigAccess::State(*pin).m_hDevNotificationWnd.load();
    // The first window found decides, whether it matches or not. Since this is worked out afresh
    // for each message, the next instance's window takes over once the first one's handle is
    // cleared.
    if (window != nullptr) return window == hWnd;
  }
  return false;
}

bool IsDeviceMessage(const DeviceMessages& m, UINT message) {
  // Registered message numbers are known only at run time, so they cannot be switch labels.
  return message == m.WM_UPDATE_DEVICE || message == m.WM_ZEL_DISCONNECT_HID || message == m.WM_ZEL_CONNECT_HID ||
         message == m.WM_SERVER_DOWN || message == m.WM_SERVER_RESUME || message == m.WM_PAIRED_DEVICE ||
         message == m.WM_ZEL_DEVICE_OFF;
}

void HandleDeviceMessage(const DeviceMessages& m, UINT message, WPARAM wParam, LPARAM lParam) {
  BYTE address[6] = {};
  const bool hasAddress = DeviceMessageAddress(wParam, lParam, address);
  for (InstancePin& pin : ConfigList().PinAll()) {
    ZelTraceErr("WndProc::Received WM_UPDATE_DEVICE");
    // Without a usable address this block is skipped for every instance, but the two steps after
    // it still run.
    if (hasAddress && ZELConfigAccess::State(*pin).IsOwnAddress(address)) {
      if (message == m.WM_UPDATE_DEVICE) {
        ZelTrace("WndProc::BDAddrs Match, Calling OnDevicePairedCallback");
        pin->OnDevicePairedCallback();
      } else if (message == m.WM_ZEL_DISCONNECT_HID || message == m.WM_SERVER_DOWN || message == m.WM_SERVER_RESUME) {
        ZelTrace("WndProc::BDAddrs Match, Calling DisconnectHid");
        pin->DisconnectHid();
      } else if (message == m.WM_ZEL_CONNECT_HID) {
        ZelTrace("WndProc::BDAddrs Match, Calling ConnectHid");
        pin->ConnectHid();
      } else if (message == m.WM_PAIRED_DEVICE) {
        ZelTrace("WndProc::BDAddrs Match, Calling OnDevicePrePaired");
        pin->OnDevicePrePairedCallback();
      }
    }
    // Needs no address: the device-off message disconnects HID on every instance, then falls into
    // the notification below.
    if (message == m.WM_ZEL_DEVICE_OFF) {
      ZelTrace("WndProc::WM_ZEL_DEVICE_OFF, Calling DisconnectHid");
      pin->DisconnectHid();
    }
    // For a server-down message carrying an address, the matching instance has already
    // disconnected HID above; here all instances, matching or not, are told to look again.
    if (message == m.WM_SERVER_DOWN || message == m.WM_SERVER_RESUME || message == m.WM_ZEL_DEVICE_OFF) {
      ZelTrace("WndProc::WM_SERVER_DOWN or WM_SERVER_RESUME or WM_ZEL_DEVICE_OFF");
      pin->DeviceChangeNotification();
    }
  }
}

}  // namespace

const DeviceMessages& RegisteredDeviceMessages() {
  // The initialisers must keep the field order of DeviceMessages, as they are matched by position
  // only.
  static const DeviceMessages messages = {
      RegisterWindowMessageW(u"WM_Zel_Disconnect_Hid"), RegisterWindowMessageW(u"WM_Zel_Connect_Hid"),
      RegisterWindowMessageW(u"WM_Zel_UpdateDevices"),  RegisterWindowMessageW(u"WM_Stackserver_Down"),
      RegisterWindowMessageW(u"WM_Stackserver_Resume"), RegisterWindowMessageW(u"WM_Zel_DevicePaired"),
      RegisterWindowMessageW(u"WM_Device_Off"),
  };
  return messages;
}

bool DeviceMessageAddress(WPARAM wParam, LPARAM lParam, BYTE* bda) {
  if (wParam == 0 || lParam == 0) return false;
  // Example: lParam 0x001A7D and wParam 0xDA7113 give the bytes 00 1A 7D DA 71 13; the casts drop
  // the higher bits.
  const auto high = static_cast<ULONG_PTR>(lParam);
  bda[0] = static_cast<BYTE>(high >> 16);
  bda[1] = static_cast<BYTE>(high >> 8);
  bda[2] = static_cast<BYTE>(high);
  bda[3] = static_cast<BYTE>(wParam >> 16);
  bda[4] = static_cast<BYTE>(wParam >> 8);
  bda[5] = static_cast<BYTE>(wParam);
  return true;
}

bool IsRadioInterfaceRemoval(WPARAM wParam, LPARAM lParam) {
  if (wParam != DBT_DEVICEREMOVECOMPLETE || lParam == 0) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  // The class GUID may be read only if the record reaches dbcc_name: three 4-byte fields and a
  // 16-byte GUID, so at least 28 bytes.
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
      header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name))
    return false;
  return reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam)->dbcc_classguid ==
         GUID_BTHPORT_DEVICE_INTERFACE;
}

HWND CreateNotificationWindow(LPCWSTR className, LPCWSTR title, WNDPROC windowProc) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = className;
  // A class keeps the procedure it was first registered with, so each windowProc needs a className
  // of its own.
  RegisterClassW(&wc);  // the class of an earlier window serves as well
  // The null parent makes this a top-level window; a message-only window would not receive
  // broadcasts.
  return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
}

HWND CreateDeviceWindow() { return CreateNotificationWindow(ZEL_DEVICE_WINDOW_CLASS, ZEL_DEVICE_WINDOW_TITLE, WndProc); }

LRESULT WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DeviceMessages& m = RegisteredDeviceMessages();
  if (IsDeviceMessage(m, message)) {
    if (IsLeadWindow(hWnd)) HandleDeviceMessage(m, message, wParam, lParam);
    return DefWindowProcW(hWnd, message, wParam, lParam);
  }
  if (message == WM_DEVICECHANGE) {
    // Stopping here keeps the adapter from being handed the same event once per window.
    if (!IsLeadWindow(hWnd)) return 1;
    if (IsRadioInterfaceRemoval(wParam, lParam))
      for (InstancePin& pin : ConfigList().PinAll()) pin->DeviceChangeNotification();
    MsDeviceNotification(hWnd, wParam, lParam, ConnectionChanged, InquiryChanged, TraceToDebugger,
                         AuthenticationChanged, RememberedChanged, nullptr);
    return 1;
  }
  if (message == WM_POWERBROADCAST) {
    // Windows can send both resume events for one wake-up, so PowerBroadcastNotification must bear
    // being called twice.
    if (IsLeadWindow(hWnd) && (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND))
      for (InstancePin& pin : ConfigList().PinAll()) pin->PowerBroadcastNotification();
    return 1;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

}  // namespace orvapiM
