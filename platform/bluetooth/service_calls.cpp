// A device's installed services (those enabled on this machine) and switching them on and off.
#include <cstring>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/bluetooth/api_calls.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/world_records.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

// Shared checks for both calls below. A null radio handle is accepted and means no particular
// radio. After ERROR_SUCCESS the caller may read through info, which is known to be non-null and
// of the expected size.
DWORD CheckCall(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* info) {
  if (info == nullptr) return ERROR_INVALID_PARAMETER;
  if (info->dwSize != sizeof(BLUETOOTH_DEVICE_INFO)) return ERROR_REVISION_MISMATCH;
  if (hRadio != nullptr && !IsRadioHandle(hRadio)) return ERROR_INVALID_HANDLE;
  return ActiveRadio() ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

}  // namespace
}  // namespace zel::bluetooth::detail

using namespace zel::bluetooth::detail;

DWORD BluetoothEnumerateInstalledServices(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* pbtdi, DWORD* pcServiceInout,
                                          GUID* pGuidServices) {
  RecordCall("BluetoothEnumerateInstalledServices",
             (pbtdi ? AddressText(pbtdi->Address.ullLong) : std::string("null")) +
                 " count=" + (pcServiceInout ? std::to_string(*pcServiceInout) : std::string("null")));
  if (pcServiceInout == nullptr) return ERROR_INVALID_PARAMETER;
  if (const DWORD rc = CheckCall(hRadio, pbtdi); rc != ERROR_SUCCESS) return rc;
  const auto device = ClassicDevice(pbtdi->Address.ullLong);
  if (!device) return ERROR_NOT_FOUND;
  // Only enabled services count as installed; one that the device offers but that is switched off
  // is left out of both the count and the list.
  std::vector<GUID> installed;
  for (const auto& s : device->services)
    if (s.enabled) installed.push_back(ServiceGuid(s.uuid16));
  // The count is input and output at once, so the caller's capacity has to be saved before the
  // total overwrites it.
  const DWORD capacity = *pcServiceInout;
  *pcServiceInout = static_cast<DWORD>(installed.size());
  // With three services and room for two, the count becomes 3, nothing is copied and the caller
  // can retry with a larger array. A null array gives ERROR_MORE_DATA even when the total is 0.
  if (pGuidServices == nullptr || capacity < installed.size()) return ERROR_MORE_DATA;
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!installed.empty()) std::memcpy(pGuidServices, installed.data(), installed.size() * sizeof(GUID));
  return ERROR_SUCCESS;
}

DWORD BluetoothSetServiceState(HANDLE hRadio, const BLUETOOTH_DEVICE_INFO* pbtdi, const GUID* pGuidService,
                               DWORD dwServiceFlags) {
  RecordCall("BluetoothSetServiceState", (pbtdi ? AddressText(pbtdi->Address.ullLong) : std::string("null")) +
                                             " flags=" + std::to_string(dwServiceFlags));
  // The flags must equal one of the two values exactly; zero or both combined is an invalid
  // parameter.
  if (pGuidService == nullptr || (dwServiceFlags != BLUETOOTH_SERVICE_ENABLE && dwServiceFlags != BLUETOOTH_SERVICE_DISABLE))
    return ERROR_INVALID_PARAMETER;
  if (const DWORD rc = CheckCall(hRadio, pbtdi); rc != ERROR_SUCCESS) return rc;
  // Turns away low-energy devices and addresses with stray high bits before the update, which does
  // neither check itself.
  if (!ClassicDevice(pbtdi->Address.ullLong)) return ERROR_NOT_FOUND;
  // Tells a device that lacks the service from one that was updated. Setting a service to the
  // state it already has still counts as success.
  bool offered = false;
  const bool known = sim::TheWorld().UpdateDevice(pbtdi->Address.ullLong, [&](sim::RemoteDevice& d) {
    for (auto& s : d.services) {
      // The loop goes on after a match, so if a device lists the same service twice both entries
      // change together.
      if (!(ServiceGuid(s.uuid16) == *pGuidService)) continue;
      s.enabled = dwServiceFlags == BLUETOOTH_SERVICE_ENABLE;
      offered = true;
    }
  });
  // Covers a device that disappears from the world between the check above and the update.
  if (!known) return ERROR_NOT_FOUND;
  return offered ? ERROR_SUCCESS : ERROR_SERVICE_DOES_NOT_EXIST;
}
