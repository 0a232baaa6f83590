// The device window of an instance and the process's gadget window: the registered messages
// the package's programs broadcast about devices and the stack server, and the procedures that
// turn them, device changes and power events into the instances' notifications.
#pragma once

#include "platform/base/win_types.h"
#include "platform/bluetooth/radio_interface_class.h"
#include "platform/window/messages.h"

namespace orvapiM {

inline constexpr WCHAR ZEL_DEVICE_WINDOW_CLASS[] = u"orvapiMDevNotificaiton";
inline constexpr WCHAR ZEL_DEVICE_WINDOW_TITLE[] = u"orvapiM Dev Notificaiton";
inline constexpr WCHAR ZEL_GADGET_WINDOW_CLASS[] = u"orvapiMDevNotificaitonToGadget";
inline constexpr WCHAR ZEL_GADGET_WINDOW_TITLE[] = u"orvapiM Dev Notificaiton to Gadget";

// Registered once per process by name.
struct DeviceMessages {
  UINT WM_ZEL_DISCONNECT_HID;
  UINT WM_ZEL_CONNECT_HID;
  UINT WM_UPDATE_DEVICE;
  UINT WM_SERVER_DOWN;
  UINT WM_SERVER_RESUME;
  UINT WM_PAIRED_DEVICE;
  UINT WM_ZEL_DEVICE_OFF;
};
const DeviceMessages& RegisteredDeviceMessages();

// A device message's address: LPARAM bits 16-23, 8-15 and 0-7 hold bytes 0, 1 and 2 (most
// significant first), WPARAM the same bits bytes 3, 4 and 5. False when either is 0.
bool DeviceMessageAddress(WPARAM wParam, LPARAM lParam, BYTE* bda);

// A device-removal-complete event of a device-interface record of the radio's interface class;
// the record is read only within the size it declares.
bool IsRadioInterfaceRemoval(WPARAM wParam, LPARAM lParam);

// A never-shown top-level window of its own class (registered here when missing) on the
// calling thread, as the device and gadget windows are made.
HWND CreateNotificationWindow(LPCWSTR className, LPCWSTR title, WNDPROC windowProc);
// The device window of an instance.
HWND CreateDeviceWindow();
// Every device window runs this. The first instance in list order that has a device window
// handles each message for all instances; the other windows pass it on, so that an event
// reaches every instance once however many windows hear it.
LRESULT WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WndProcGadget(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orvapiM
