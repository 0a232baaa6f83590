// Classic device records: searches by category, device information, name updates and removal.
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/api_calls.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/device_events.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/world_records.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/utf.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

// The addresses found when the search started; each is read from the world when handed out.
class DeviceFind : public kernel::KernelObject {
 public:
  explicit DeviceFind(std::vector<sim::Address> addresses) : m_addresses(std::move(addresses)) {}
  // The next device still known, filled into info; false when there is none.
  bool Next(BLUETOOTH_DEVICE_INFO* info) {
    // Held over both the step forward and the filling, so two threads using one find handle get
    // different devices.
    std::lock_guard<std::mutex> g(m_lock);
    while (m_next < m_addresses.size()) {
      // The position moves on before the lookup is judged, so an address that no longer yields a
      // device is skipped for good. With three addresses and the second gone, the calls give the
      // first, then the third, then false.
      if (auto device = ClassicDevice(m_addresses[m_next++])) {
        FillDeviceInfo(*device, info);
        return true;
      }
    }
    return false;
  }

 private:
  // Guards m_next; the address list is const and needs no lock.
  std::mutex m_lock;
  const std::vector<sim::Address> m_addresses;
  size_t m_next = 0;
};

// The categories are joined by "or", and a device matching several is still listed once. Unknown
// means neither paired nor remembered, whatever the connection: a remembered, connected device is
// found through fReturnRemembered or fReturnConnected but not through fReturnUnknown. With all
// four flags zero nothing matches.
bool Wanted(const sim::RemoteDevice& d, const BLUETOOTH_DEVICE_SEARCH_PARAMS& p) {
  if (d.lowEnergy) return false;
  return (p.fReturnAuthenticated && d.paired) || (p.fReturnRemembered && d.remembered) ||
         (p.fReturnConnected && d.connected) || (p.fReturnUnknown && !d.paired && !d.remembered);
}

std::string SearchText(const BLUETOOTH_DEVICE_SEARCH_PARAMS& p) {
  return "dwSize=" + std::to_string(p.dwSize) + " authenticated=" + std::to_string(p.fReturnAuthenticated) +
         " remembered=" + std::to_string(p.fReturnRemembered) + " unknown=" + std::to_string(p.fReturnUnknown) +
         " connected=" + std::to_string(p.fReturnConnected) + " inquiry=" + std::to_string(p.fIssueInquiry) +
         (p.hRadio ? " radio" : " null");
}

// Lets a failure be a single return statement. Callers returning a handle name T explicitly,
// because a bare nullptr would deduce its own type instead of HANDLE.
template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// The checks every call with a device record makes; ERROR_SUCCESS when the record can be used.
DWORD CheckRecord(const BLUETOOTH_DEVICE_INFO* info) {
  // Null is ruled out before dwSize is read. The code is returned rather than set as the last
  // error, because some callers return it directly and others pass it through Fail.
  if (info == nullptr) return ERROR_INVALID_PARAMETER;
  return info->dwSize == sizeof(BLUETOOTH_DEVICE_INFO) ? ERROR_SUCCESS : ERROR_REVISION_MISMATCH;
}

}  // namespace
}  // namespace zel::bluetooth::detail

using namespace zel::bluetooth::detail;

HBLUETOOTH_DEVICE_FIND BluetoothFindFirstDevice(const BLUETOOTH_DEVICE_SEARCH_PARAMS* pbtsp,
                                                BLUETOOTH_DEVICE_INFO* pbtdi) {
  // Recorded ahead of the checks, so refused calls show up in the call list too.
  RecordCall("BluetoothFindFirstDevice", pbtsp ? SearchText(*pbtsp) : "null");
  if (pbtsp == nullptr) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  if (pbtsp->dwSize != sizeof(BLUETOOTH_DEVICE_SEARCH_PARAMS)) return Fail<HANDLE>(ERROR_REVISION_MISMATCH, nullptr);
  if (const DWORD rc = CheckRecord(pbtdi); rc != ERROR_SUCCESS) return Fail<HANDLE>(rc, nullptr);
  // A null radio is accepted as no particular radio; any other value must be an open radio handle.
  if (pbtsp->hRadio != nullptr && !IsRadioHandle(pbtsp->hRadio)) return Fail<HANDLE>(ERROR_INVALID_HANDLE, nullptr);
  // A missing radio looks like a search that found nothing, not like a bad handle.
  if (!ActiveRadio()) return Fail<HANDLE>(ERROR_NO_MORE_ITEMS, nullptr);
  std::vector<sim::Address> found;
  // The categories are tested only here. A device unpaired after this point is still handed out
  // later, with its data as it is by then.
  for (const auto& d : sim::TheWorld().Devices())
    if (Wanted(d, *pbtsp)) found.push_back(d.address);
  auto find = std::make_shared<DeviceFind>(std::move(found));
  // The first device is delivered before a handle exists, so an empty search leaves the caller
  // nothing to close.
  if (!find->Next(pbtdi)) return Fail<HANDLE>(ERROR_NO_MORE_ITEMS, nullptr);
  return zel::kernel::InsertHandle(find);
}

BOOL BluetoothFindNextDevice(HBLUETOOTH_DEVICE_FIND hFind, BLUETOOTH_DEVICE_INFO* pbtdi) {
  RecordCall("BluetoothFindNextDevice");
  auto find = zel::kernel::LookupHandleAs<DeviceFind>(hFind);
  if (!find) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (const DWORD rc = CheckRecord(pbtdi); rc != ERROR_SUCCESS) return Fail(rc, FALSE);
  // Reaching the end does not close the search; the handle stays valid until
  // BluetoothFindDeviceClose.
  return find->Next(pbtdi) ? TRUE : Fail(ERROR_NO_MORE_ITEMS, FALSE);
}

BOOL BluetoothFindDeviceClose(HBLUETOOTH_DEVICE_FIND hFind) {
  RecordCall("BluetoothFindDeviceClose");
  // The typed lookup keeps a handle of another kind from being removed through this call.
  if (!zel::kernel::LookupHandleAs<DeviceFind>(hFind)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return zel::kernel::RemoveHandle(hFind) ? TRUE : FALSE;
}

// The address in the record is the input and the rest is filled in. Errors come back as the return
// value, not through the last error.
DWORD BluetoothGetDeviceInfo(HANDLE hRadio, BLUETOOTH_DEVICE_INFO* pbtdi) {
  RecordCall("BluetoothGetDeviceInfo", pbtdi ? "dwSize=" + std::to_string(pbtdi->dwSize) + " " +
                                                   AddressText(pbtdi->Address.ullLong)
                                             : "null");
  if (const DWORD rc = CheckRecord(pbtdi); rc != ERROR_SUCCESS) return rc;
  if (hRadio != nullptr && !IsRadioHandle(hRadio)) return ERROR_INVALID_HANDLE;
  const auto device = ClassicDevice(pbtdi->Address.ullLong);
  if (!ActiveRadio() || !device) return ERROR_NOT_FOUND;
  FillDeviceInfo(*device, pbtdi);
  return ERROR_SUCCESS;
}

DWORD BluetoothUpdateDeviceRecord(const BLUETOOTH_DEVICE_INFO* pbtdi) {
  // Checked before the usual recording, because the recorded text reads the address and name out
  // of the record.
  if (const DWORD rc = CheckRecord(pbtdi); rc != ERROR_SUCCESS) {
    RecordCall("BluetoothUpdateDeviceRecord", "bad record");
    return rc;
  }
  const std::u16string name = WideField(pbtdi->szName, BLUETOOTH_MAX_NAME_SIZE);
  const std::string utf8 = zel::text::Utf16ToUtf8(name);
  RecordCall("BluetoothUpdateDeviceRecord", AddressText(pbtdi->Address.ullLong) + " name=" + utf8);
  if (!ClassicDevice(pbtdi->Address.ullLong)) return ERROR_NOT_FOUND;
  // An empty name leaves the stored one alone and still counts as success for a known device.
  if (name.empty()) return ERROR_SUCCESS;
  CHAR bounded[BLUETOOTH_MAX_NAME_SIZE];
  // The limit is in bytes of UTF-8, which can outgrow the UTF-16 text: 100 characters of three
  // bytes each take 300 bytes.
  CopyUtf8Text(utf8, bounded, sizeof bounded);
  // The device may have left the world since the lookup above, so the outcome of the update
  // decides the result.
  const bool known = sim::TheWorld().UpdateDevice(pbtdi->Address.ullLong, [&](sim::RemoteDevice& d) { d.name = bounded; });
  return known ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

DWORD BluetoothRemoveDevice(const BLUETOOTH_ADDRESS* pAddress) {
  RecordCall("BluetoothRemoveDevice", pAddress ? AddressText(pAddress->ullLong) : "null");
  if (pAddress == nullptr) return ERROR_INVALID_PARAMETER;
  const auto device = ClassicDevice(pAddress->ullLong);
  // A device that is present but neither paired nor remembered has nothing to remove, so removing
  // the same device twice in a row gives ERROR_NOT_FOUND the second time.
  if (!device || (!device->paired && !device->remembered)) return ERROR_NOT_FOUND;
  // The device itself stays in the world and its connected flag is not touched here; a later
  // search can return it as unknown.
  sim::TheWorld().UpdateDevice(device->address, [](sim::RemoteDevice& d) { d.paired = d.trusted = d.remembered = false; });
  // Has to follow the update: the flags are read afresh and compared with those last told, so an
  // earlier call would see no difference and send no event.
  DeviceFlagsMayHaveChanged(device->address);
  return ERROR_SUCCESS;
}
