// Radio search, radio information, and the discoverable and connectable switches.
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/api_calls.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/world_records.h"
#include "platform/kernel/handle_table.h"
#include "platform/system/system_info.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

// The world has one radio, so a search has nothing after its first answer.
class RadioFind : public kernel::KernelObject {};

// Stores the error code for GetLastError and hands back the failure value, so a failing call is
// one return statement. Calls that return a handle name T explicitly, because a bare nullptr would
// deduce std::nullptr_t.
template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// NULL names every radio; anything else must be a radio handle.
bool RadioAnswers(HANDLE hRadio) { return (hRadio == nullptr || IsRadioHandle(hRadio)) && ActiveRadio(); }

}  // namespace
}  // namespace zel::bluetooth::detail

using namespace zel::bluetooth::detail;

// A successful search gives the caller two handles: the radio through phRadio and the search as
// the return value. Each is closed separately, and closing the search leaves the radio handle
// open.
HBLUETOOTH_RADIO_FIND BluetoothFindFirstRadio(const BLUETOOTH_FIND_RADIO_PARAMS* pbtfrp, HANDLE* phRadio) {
  RecordCall("BluetoothFindFirstRadio", pbtfrp ? "dwSize=" + std::to_string(pbtfrp->dwSize) : "null");
  // The null checks come before the size check because that one reads through pbtfrp.
  if (pbtfrp == nullptr || phRadio == nullptr) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  if (pbtfrp->dwSize != sizeof(BLUETOOTH_FIND_RADIO_PARAMS)) return Fail<HANDLE>(ERROR_REVISION_MISMATCH, nullptr);
  // A radio that is switched off counts as absent, and the search ends with the same code that
  // BluetoothFindNextRadio gives after the last radio.
  if (!ActiveRadio()) return Fail<HANDLE>(ERROR_NO_MORE_ITEMS, nullptr);
  // The handle is opened into a local first, so the caller's variable keeps its value when the
  // open fails.
  HANDLE radio = nullptr;
  if (const DWORD rc = OpenRadioHandle(&radio); rc != ERROR_SUCCESS) return Fail<HANDLE>(rc, nullptr);
  *phRadio = radio;
  // The search object holds no state. Its type alone lets the next and close calls recognise the
  // handle as a search.
  return zel::kernel::InsertHandle(std::make_shared<RadioFind>());
}

// There is no TRUE result here. The handle is still checked, so that a closed or foreign handle
// gives ERROR_INVALID_HANDLE instead of looking like a normal end of the search.
BOOL BluetoothFindNextRadio(HBLUETOOTH_RADIO_FIND hFind, HANDLE* phRadio) {
  RecordCall("BluetoothFindNextRadio");
  if (phRadio == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!zel::kernel::LookupHandleAs<RadioFind>(hFind)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return Fail(ERROR_NO_MORE_ITEMS, FALSE);
}

BOOL BluetoothFindRadioClose(HBLUETOOTH_RADIO_FIND hFind) {
  RecordCall("BluetoothFindRadioClose");
  // The type check must precede the removal: without it, this call would also remove handles of
  // other kinds, such as the radio handle the same search returned.
  if (!zel::kernel::LookupHandleAs<RadioFind>(hFind)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return zel::kernel::RemoveHandle(hFind) ? TRUE : FALSE;
}

// Reports through the return value and does not set the last error itself. NULL does not stand for
// every radio here, unlike in the calls that go through RadioAnswers.
DWORD BluetoothGetRadioInfo(HANDLE hRadio, PBLUETOOTH_RADIO_INFO pRadioInfo) {
  RecordCall("BluetoothGetRadioInfo", pRadioInfo ? "dwSize=" + std::to_string(pRadioInfo->dwSize) : "null");
  if (pRadioInfo == nullptr) return ERROR_INVALID_PARAMETER;
  if (pRadioInfo->dwSize != sizeof(BLUETOOTH_RADIO_INFO)) return ERROR_REVISION_MISMATCH;
  if (!IsRadioHandle(hRadio)) return ERROR_INVALID_HANDLE;
  // One copy of the radio feeds all the fields below, so they describe the same moment even if the
  // world changes meanwhile.
  const auto radio = ActiveRadio();
  if (!radio) return ERROR_DEVICE_NOT_CONNECTED;
  pRadioInfo->address.ullLong = radio->address;
  CopyWideText(zel::text::Utf8ToUtf16(radio->name), pRadioInfo->szName, BLUETOOTH_MAX_NAME_SIZE);
  pRadioInfo->ulClassofDevice = radio->classOfDevice;
  pRadioInfo->lmpSubversion = radio->lmpSubversion;
  pRadioInfo->manufacturer = radio->manufacturer;
  return ERROR_SUCCESS;
}

BOOL BluetoothIsDiscoverable(HANDLE hRadio) {
  RecordCall("BluetoothIsDiscoverable", hRadio ? "radio" : "null");
  // A radio that is switched off reads as not discoverable, whatever its stored flag says.
  return RadioAnswers(hRadio) && ActiveRadio()->discoverable ? TRUE : FALSE;
}

BOOL BluetoothIsConnectable(HANDLE hRadio) {
  RecordCall("BluetoothIsConnectable", hRadio ? "radio" : "null");
  return RadioAnswers(hRadio) && ActiveRadio()->connectable ? TRUE : FALSE;
}

// Fault "bluetooth.enableDiscovery.refuse" (true): the stack refuses the change.
BOOL BluetoothEnableDiscovery(HANDLE hRadio, BOOL fEnabled) {
  RecordCall("BluetoothEnableDiscovery", std::string(hRadio ? "radio" : "null") + " enabled=" + std::to_string(fEnabled));
  if (!RadioAnswers(hRadio) || FaultIsSet("bluetooth.enableDiscovery.refuse")) return FALSE;
  // Set inside the callback, because the callback can run and still decline the change.
  bool changed = false;
  sim::TheWorld().UpdateRadio([&](sim::LocalRadio& r) {
    // A radio must be connectable before it can become discoverable. With connectable false, a
    // request to enable returns FALSE and changes nothing, while a request to disable goes through
    // and returns TRUE.
    if (fEnabled && !r.connectable) return;
    r.discoverable = fEnabled != FALSE;
    changed = true;
  });
  return changed ? TRUE : FALSE;
}

// Fault "bluetooth.enableIncomingConnections.refuse" (true): the stack refuses the change.
BOOL BluetoothEnableIncomingConnections(HANDLE hRadio, BOOL fEnabled) {
  RecordCall("BluetoothEnableIncomingConnections",
             std::string(hRadio ? "radio" : "null") + " enabled=" + std::to_string(fEnabled));
  if (!RadioAnswers(hRadio) || FaultIsSet("bluetooth.enableIncomingConnections.refuse")) return FALSE;
  const bool changed = sim::TheWorld().UpdateRadio([&](sim::LocalRadio& r) {
    r.connectable = fEnabled != FALSE;
    // Keeps a radio that refuses connections from staying discoverable. Turning connections on
    // again does not bring discoverability back; that takes a new BluetoothEnableDiscovery call.
    if (!r.connectable) r.discoverable = false;
  });
  return changed ? TRUE : FALSE;
}

BOOL BluetoothIsVersionAvailable(UCHAR MajorVersion, UCHAR MinorVersion) {
  RecordCall("BluetoothIsVersionAvailable", std::to_string(MajorVersion) + "." + std::to_string(MinorVersion));
  const auto os = zel::system::GetOsVersion();
  // Versions are compared as major in the high byte and minor in the low byte, so 0x200 is 2.0 and
  // 0x100 is 1.0.
  const unsigned available = os.major >= 6 ? 0x200 : 0x100;
  // On a system with major version 6, asking for 2.0 gives 0x200 and passes, while 2.1 gives 0x201
  // and fails. On major version 5, 1.1 gives 0x101 and already fails.
  return (unsigned{MajorVersion} << 8 | MinorVersion) <= available ? TRUE : FALSE;
}
