// How the simulated world reaches windows as the operating system would: broadcasts to every
// top-level window, device changes to the windows registered for them, and a pump for tests.
#pragma once

#include <span>
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/window/device_notification.h"

namespace zel::window {

enum class Delivery { Send, Post };

// To every top-level window that is not message-only, each once; sent (each owner thread
// handles it before the next window gets it) or posted. Answers how many windows it reached.
int InjectBroadcast(UINT msg, WPARAM wParam, LPARAM lParam, Delivery delivery = Delivery::Send);

// Sends WM_DEVICECHANGE with the record to each window (once) holding a matching
// registration: an interface record matches its class (or an all-classes registration), a
// handle record matches its handle. Answers how many windows it reached.
int InjectDeviceChange(WPARAM event, const DEV_BROADCAST_HDR* record);
// Builds a DEV_BROADCAST_DEVICEINTERFACE_W for the interface class and name.
int InjectDeviceChange(WPARAM event, const GUID& interfaceClass, std::u16string_view interfaceName);
// Builds a DEV_BROADCAST_HANDLE for the handle, with an event GUID and data for
// DBT_CUSTOMEVENT (no name offset).
int InjectDeviceChange(WPARAM event, HANDLE handle, const GUID& eventGuid = GUID{},
                       std::span<const BYTE> data = {});

// Dispatches what the calling thread's queue holds; with a time-out, goes on waiting for and
// dispatching input until that much clock time has passed. Stops early at WM_QUIT and leaves
// it posted. Answers how many messages it dispatched.
int PumpMessages(DWORD timeoutMs = 0);

// Destroys the calling thread's windows (test clean-up).
void DestroyWindowsOfCurrentThread();

}  // namespace zel::window
