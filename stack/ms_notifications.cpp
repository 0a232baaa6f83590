// Device notifications: the radio-handle registration and the decoding of the radio's custom
// events (HCI, L2CAP, PIN request, in range, out of range). Event records are read only within
// the size the message declares.
#include "stack/ms_notifications.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>

#include "core/bt_utils.h"
#include "platform/bluetooth/bth_records.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "stack/ms_conversions.h"
#include "stack/ms_first_radio.h"
#include "stack/ms_stack.h"
#include "stack/ms_trace.h"

namespace {

// Registers a window for the first radio's events and turns each custom event into trace text and
// callbacks. MsDeviceNotification checks the message, Dispatch picks a handler by event GUID and
// copies the record out, and the handler converts address and class before it calls back, all on
// the calling thread. Two things outlast a call: the last incoming L2CAP address, which a later
// in-range event uses to mark a pairing change, and the radio handles that unregistration closes.
// The mark therefore depends on events being passed in the order they arrive.
constexpr size_t kEventDataOffset = offsetof(DEV_BROADCAST_HANDLE, dbch_data);

// The Windows address of the device whose latest L2CAP event was an incoming connection.
std::atomic<BTH_ADDR> g_lastIncomingL2cap{0};

// Radio handles the adapter keeps for registrations whose caller did not take them.
std::mutex g_keptLock;
// Keyed by the notification handle, the one thing a caller that took no radio handle can give back
// when it unregisters.
std::map<HDEVNOTIFY, HANDLE> g_keptRadios;


void ToBda(BTH_ADDR address, BD_ADDR bda) {
  BLUETOOTH_ADDRESS windowsAddress;
  windowsAddress.ullLong = address;
  BthAddrToBDA(bda, &windowsAddress);
}

// Trace lines show just the lower half of an address: 0x123456789A prints as 3456789a, so two
// devices can look alike there.
DWORD Low32(BTH_ADDR address) { return static_cast<DWORD>(address); }

// Device information and its name in UTF-8 (256 bytes); false when it cannot be read.
bool ReadDevice(const BD_ADDR bda, BLUETOOTH_DEVICE_INFO* info, BYTE (&name)[MS_EVENT_NAME_BYTES]) {
  // Emptied before the read, so a caller may pass the name on even when the answer is false.
  name[0] = 0;
  if (MsGetDeviceInfoOnFirstRadio(bda, info) != ERROR_SUCCESS) return false;
  WCHAR wide[BLUETOOTH_MAX_NAME_SIZE + 1] = {};
  // Copies the whole field; the additional zeroed element terminates a name that fills it.
  std::memcpy(wide, info->szName, sizeof info->szName);
  CBtUtils::BtNativeToUtf8(wide, CP_ACP, reinterpret_cast<LPSTR>(name), CP_UTF8, static_cast<int>(MS_EVENT_NAME_BYTES));
  return true;
}

// MsDeviceNotification fills this by position, so the order of the members must match its braces.
// Handlers test every pointer except trace before calling it; trace goes to MsTraceTo as it is.
struct Callbacks {
  tMS_ACL_CHANGED_CB acl;
  tMS_INQ_CHANGED_CB inq;
  tMS_TRACE_CB trace;
  tMS_AUTH_CB auth;
  tMS_REMEMBERED_CB remembered;
  tMS_CHECK_NAME_CB checkName;
};

void OnHciEvent(const BTH_HCI_EVENT_INFO& e, const Callbacks& cb) {
  MsTraceTo(cb.trace, "MsDeviceNotification:HCI_EVENT addr=0x%x connectionType=%d connected=%d", Low32(e.bthAddress),
          e.connectionType, e.connected);
  BD_ADDR bda;
  ToBda(e.bthAddress, bda);
  BLUETOOTH_DEVICE_INFO info;
  BYTE name[MS_EVENT_NAME_BYTES];
  // The event brings neither class nor name, so both come from the device record. When that cannot
  // be read the change is traced, but the connection callback is not called.
  if (!ReadDevice(bda, &info, name)) {
    MsTraceTo(cb.trace, "!!! failed GetDeviceInfo MsDeviceNotification:HCI_EVENT addr=0x%x connectionType=%d connected=%d",
            Low32(e.bthAddress), e.connectionType, e.connected);
    return;
  }
  DEV_CLASS dc;
  BthCodToDC(dc, info.ulClassofDevice);
  if (cb.acl) cb.acl(e.connected, bda, dc, name);
}

void OnL2capEvent(const BTH_L2CAP_EVENT_INFO& e, const Callbacks& cb) {
  MsTraceTo(cb.trace, "MsDeviceNotification:L2CAP_EVENT addr=0x%x psm=%d connected=%d initiated=%d",
          Low32(e.bthAddress), e.psm, e.connected, e.initiated);
  // Each event replaces the value, whichever device it concerns. An incoming connection from one
  // device followed by an outgoing connection or a disconnect of another leaves 0, and the first
  // is no longer marked.
  g_lastIncomingL2cap.store(e.connected && !e.initiated ? e.bthAddress : 0);
}

// True when none of the flags was set before and at least one is now: with flag 4, going from 1 to
// 5 counts, going from 4 to 5 does not.
bool TurnedOn(ULONG before, ULONG after, ULONG flags) { return (before & flags) == 0 && (after & flags) != 0; }
// Swapping the two states turns a falling flag into a rising one.
bool TurnedOff(ULONG before, ULONG after, ULONG flags) { return TurnedOn(after, before, flags); }

void OnInRange(const BTH_RADIO_IN_RANGE& e, const Callbacks& cb) {
  const ULONG before = e.previousDeviceFlags;
  const ULONG after = e.deviceInfo.flags;
  // An event without a flag change is dropped whole, before any trace, name check or inquiry
  // callback.
  if (before == after) return;
  BD_ADDR bda;
  ToBda(e.deviceInfo.address, bda);
  DEV_CLASS dc;
  BthCodToDC(dc, e.deviceInfo.classOfDevice);
  const UINT8 lastIncoming = e.deviceInfo.address == g_lastIncomingL2cap.load() ? 1 : 0;
  BLUETOOTH_DEVICE_INFO info;
  BYTE name[MS_EVENT_NAME_BYTES];
  // Failure changes just the trace text; the callbacks below still run, with an empty name.
  if (ReadDevice(bda, &info, name))
    MsTraceTo(cb.trace, "MsDeviceNotification:RADIO_IN_RANGE addr=0x%x previousDeviceFlags=0x%x falgs=0x%x %s",
            Low32(e.deviceInfo.address), before, after, reinterpret_cast<const char*>(name));
  else
    MsTraceTo(cb.trace,
            "MsDeviceNotification:RADIO_IN_RANGE addr=0x%x previousDeviceFlags=0x%x falgs=0x%x BluetoothGetDeviceInfo failed",
            Low32(e.deviceInfo.address), before, after);
  if (cb.checkName) cb.checkName(bda, name);
  // The first matching branch wins, and pairing comes before remembering: flags that turn on
  // paired and personal together give one auth call with 1 and no remembered call. Classic and
  // low-energy bits are tested one by one, so a device already paired one way still reports the
  // other. If one pairing bit rises while the other falls, the rise is what gets reported.
  if (TurnedOn(before, after, BDIF_PAIRED) || TurnedOn(before, after, BDIF_LE_PAIRED)) {
    if (cb.auth) cb.auth(bda, dc, 1, lastIncoming);
  } else if (TurnedOff(before, after, BDIF_PAIRED) || TurnedOff(before, after, BDIF_LE_PAIRED)) {
    if (cb.auth) cb.auth(bda, dc, 0, lastIncoming);
  } else if (TurnedOn(before, after, BDIF_PERSONAL) || TurnedOn(before, after, BDIF_LE_PERSONAL)) {
    if (cb.remembered) cb.remembered(bda, dc, 1);
  } else if (TurnedOff(before, after, BDIF_PERSONAL) || TurnedOff(before, after, BDIF_LE_PERSONAL)) {
    if (cb.remembered) cb.remembered(bda, dc, 0);
  }
  // Runs for every flag change, also one that none of the branches above handles, and after their
  // callbacks.
  if (cb.inq) cb.inq(1, bda, dc, name);
}

void OnOutOfRange(BTH_ADDR address, const Callbacks& cb) {
  MsTraceTo(cb.trace, "MsDeviceNotification:RADIO_OUT_OF_RANGE addr=0x%x", Low32(address));
  BD_ADDR bda;
  ToBda(address, bda);
  // The event carries an address only, so the callback must accept a null class and name when its
  // first argument is 0.
  if (cb.inq) cb.inq(0, bda, nullptr, nullptr);
}

// The event record of a handle message, copied out when the message holds all of it.
template <class Record>
bool EventRecord(const DEV_BROADCAST_HANDLE* message, Record* out) {
  // The declared size has to cover the header up to the data plus the whole record. A shorter
  // message leaves the output untouched, and Dispatch then drops the event silently.
  if (message->dbch_size < kEventDataOffset + sizeof(Record)) return false;
  // Copied rather than read in place, because the byte array in the message need not be aligned
  // for the record's 64-bit fields.
  std::memcpy(out, reinterpret_cast<const BYTE*>(message) + kEventDataOffset, sizeof(Record));
  return true;
}

void Dispatch(const DEV_BROADCAST_HANDLE* message, const Callbacks& cb) {
  const GUID event = message->dbch_eventguid;
  if (event == GUID_BLUETOOTH_HCI_EVENT) {
    BTH_HCI_EVENT_INFO e;
    if (EventRecord(message, &e)) OnHciEvent(e, cb);
  } else if (event == GUID_BLUETOOTH_L2CAP_EVENT) {
    BTH_L2CAP_EVENT_INFO e;
    if (EventRecord(message, &e)) OnL2capEvent(e, cb);
  } else if (event == GUID_BLUETOOTH_PIN_REQUEST) {
    // A PIN request is only traced; no callback is told of it.
    MsTraceTo(cb.trace, "MsDeviceNotification:PIN_REQUEST");
  } else if (event == GUID_BLUETOOTH_RADIO_IN_RANGE) {
    BTH_RADIO_IN_RANGE e;
    if (EventRecord(message, &e)) OnInRange(e, cb);
  } else if (event == GUID_BLUETOOTH_RADIO_OUT_OF_RANGE) {
    BTH_ADDR address;
    if (EventRecord(message, &address)) OnOutOfRange(address, cb);
  }
}

}  // namespace

// On every failure the notification handle is null. When the stack is not loaded or no radio is
// found, phBtDevice is not written, so the caller should set it beforehand; a failed registration
// stores INVALID_HANDLE_VALUE there.
void MsRegisterDeviceNotification(HWND hWnd, HDEVNOTIFY* phDevNotify, HANDLE* phBtDevice) {
  *phDevNotify = nullptr;
  if (!MsStackLoaded()) {
    MsTrace("***** MsRegisterDeviceNotification: stack is not loaded");
    return;
  }
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
  HANDLE radio = nullptr;
  HBLUETOOTH_RADIO_FIND find = msStack.pFindFirstRadio(&params, &radio);
  if (find == nullptr) {
    MsTrace("***** MsRegisterDeviceNotification: msStack.pFindFirstRadio failed. err=%d", GetLastError());
    return;
  }
  DEV_BROADCAST_HANDLE filter{};
  filter.dbch_size = sizeof filter;
  filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
  // Registering by handle limits the notifications to this one radio.
  filter.dbch_handle = radio;
  HDEVNOTIFY notification = RegisterDeviceNotificationW(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (notification == nullptr) {
    MsTrace("***** MsRegisterDeviceNotification: RegisterDeviceNotification failed. err=%d", GetLastError());
    CloseHandle(radio);
    // Marks that there is no radio handle left to close; MsUnregisterDeviceNotification ignores
    // this value as it does null.
    radio = INVALID_HANDLE_VALUE;
  } else {
    MsTrace("MsRegisterDeviceNotification: succeeded hDevNotify=%p hBtDevice=%p", notification, radio);
    *phDevNotify = notification;
  }
  // This ends only the search. The radio handle is separate and stays open for the registration.
  msStack.pFindRadioClose(find);
  if (phBtDevice != nullptr) {
    *phBtDevice = radio;
  } else if (notification != nullptr) {
    // With no output to put it in, the handle would otherwise be lost; unregistering finds it here
    // and closes it.
    std::lock_guard<std::mutex> g(g_keptLock);
    g_keptRadios[notification] = radio;
  }
}

void MsUnregisterDeviceNotification(HDEVNOTIFY hDevNotify, HANDLE hBtDevice) {
  MsTrace("MsUnregisterDeviceNotification: hDevNotify=%p, hBtDevice=%p", hDevNotify, hBtDevice);
  // The registration ends before the radio handle it was made on is closed.
  if (hDevNotify != nullptr) UnregisterDeviceNotification(hDevNotify);
  // Callers that took the radio handle pass it here; the others pass null, and the map supplies it
  // below.
  if (hBtDevice != INVALID_HANDLE_VALUE && hBtDevice != nullptr) CloseHandle(hBtDevice);
  HANDLE kept = nullptr;
  {
    std::lock_guard<std::mutex> g(g_keptLock);
    if (auto it = g_keptRadios.find(hDevNotify); it != g_keptRadios.end()) {
      kept = it->second;
      // The entry leaves the map under the lock, so a second call with the same notification
      // handle cannot close the radio handle again. The close itself happens outside the lock.
      g_keptRadios.erase(it);
    }
  }
  if (kept != nullptr) CloseHandle(kept);
}

LRESULT MsDeviceNotification(HWND, WPARAM wParam, LPARAM lParam, tMS_ACL_CHANGED_CB acl_changed_cb,
                             tMS_INQ_CHANGED_CB inq_changed_cb, tMS_TRACE_CB trace_cb, tMS_AUTH_CB auth_cb,
                             tMS_REMEMBERED_CB remembered_cb, tMS_CHECK_NAME_CB check_name_cb) {
  if (!MsStackLoaded() || wParam != DBT_CUSTOMEVENT || lParam == 0) return 0;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  // Everything up to the data must be present before Dispatch may read the event GUID. A message
  // that fails this test is skipped, yet the answer is still 1, as for any custom event that gets
  // this far.
  if (header->dbch_devicetype == DBT_DEVTYP_HANDLE && header->dbch_size >= kEventDataOffset)
    Dispatch(reinterpret_cast<const DEV_BROADCAST_HANDLE*>(lParam),
             {acl_changed_cb, inq_changed_cb, trace_cb, auth_cb, remembered_cb, check_name_cb});
  return 1;
}

namespace zel::stack {
// Forgets the remembered incoming connection, so that events from one test do not mark a device in
// the next.
void ResetLastIncomingL2capForTest() { g_lastIncomingL2cap.store(0); }
}  // namespace zel::stack
