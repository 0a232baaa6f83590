// Device-change notifications of the Windows stack: registering a window for the radio's
// events, and decoding each event message into the caller's callbacks.
#pragma once

#include "platform/window/device_notification.h"
#include "stack/ms_types.h"

// Names are NUL-terminated UTF-8 in buffers of this size.
inline constexpr size_t MS_EVENT_NAME_BYTES = 256;

// A connection came up (1) or went down (0).
using tMS_ACL_CHANGED_CB = int (*)(UINT8 connected, BYTE* bda, BYTE* dev_class, BYTE* name);
// A device's flags changed in range (1), or it left range (0: class and name are null).
using tMS_INQ_CHANGED_CB = int (*)(UINT8 in_range, BYTE* bda, BYTE* dev_class, BYTE* name);
using tMS_TRACE_CB = void (*)(const char* line);
// last_incoming is 1 when the device is the last one that connected to this machine over L2CAP.
using tMS_AUTH_CB = void (*)(BYTE* bda, BYTE* dev_class, UINT8 paired, UINT8 last_incoming);
using tMS_REMEMBERED_CB = void (*)(BYTE* bda, BYTE* dev_class, UINT8 remembered);
using tMS_CHECK_NAME_CB = void (*)(BYTE* bda, BYTE* name);

// *phDevNotify is set to null first. On success the window hears the first radio's events and
// the radio handle goes to *phBtDevice (the invalid handle after a failed registration). With
// phBtDevice null the adapter keeps the radio handle itself until the unregistration, since the
// events are bound to it.
void MsRegisterDeviceNotification(HWND hWnd, HDEVNOTIFY* phDevNotify, HANDLE* phBtDevice);
void MsUnregisterDeviceNotification(HDEVNOTIFY hDevNotify, HANDLE hBtDevice);
// 0 when not loaded, when wParam is not DBT_CUSTOMEVENT or lParam is null; otherwise 1, also for
// records it does not know (which call nothing). A null callback is skipped.
LRESULT MsDeviceNotification(HWND hWnd, WPARAM wParam, LPARAM lParam, tMS_ACL_CHANGED_CB acl_changed_cb,
                             tMS_INQ_CHANGED_CB inq_changed_cb, tMS_TRACE_CB trace_cb, tMS_AUTH_CB auth_cb,
                             tMS_REMEMBERED_CB remembered_cb, tMS_CHECK_NAME_CB check_name_cb);

namespace zel::stack {
// Test support: forgets the last incoming L2CAP connection.
void ResetLastIncomingL2capForTest();
}  // namespace zel::stack
