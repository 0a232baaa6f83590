// The adapter's device-change decoding on arbitrary records: the first byte picks the message
// (a custom event or another device change) and, for half the inputs, one of the radio's event
// GUIDs; the rest is the record as the window receives it, its size field telling its length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/bth_records.h"
#include "sim/default_scenario.h"
#include "sim/world.h"
#include "stack/ms_notifications.h"

namespace {
int Ignore(UINT8, BYTE*, BYTE*, BYTE*) { return 0; }
void IgnoreTrace(const char*) {}
void IgnoreAuth(BYTE*, BYTE*, UINT8, UINT8) {}
void IgnoreRemembered(BYTE*, BYTE*, UINT8) {}
void IgnoreName(BYTE*, BYTE*) {}

constexpr GUID kEvents[] = {GUID_BLUETOOTH_HCI_EVENT, GUID_BLUETOOTH_L2CAP_EVENT, GUID_BLUETOOTH_PIN_REQUEST,
                            GUID_BLUETOOTH_RADIO_IN_RANGE, GUID_BLUETOOTH_RADIO_OUT_OF_RANGE};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sim::TheWorld().Load(sim::DefaultScenario());
  zel::bluetooth::InstallBluetoothPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + sizeof(DEV_BROADCAST_HDR)) return 0;
  const uint8_t selector = data[0];
  const WPARAM wParam = (selector & 1) ? DBT_DEVICEREMOVECOMPLETE : DBT_CUSTOMEVENT;
  std::vector<uint64_t> buffer((size - 1 + 7) / 8, 0);
  std::memcpy(buffer.data(), data + 1, size - 1);
  auto* header = reinterpret_cast<DEV_BROADCAST_HDR*>(buffer.data());
  header->dbch_size = static_cast<DWORD>(size - 1);  // the system never claims more than it sent
  constexpr size_t kGuidEnd = offsetof(DEV_BROADCAST_HANDLE, dbch_eventguid) + sizeof(GUID);
  if ((selector & 2) && size - 1 >= kGuidEnd) {
    header->dbch_devicetype = DBT_DEVTYP_HANDLE;
    reinterpret_cast<DEV_BROADCAST_HANDLE*>(buffer.data())->dbch_eventguid = kEvents[(selector >> 2) % 5];
  }
  MsDeviceNotification(nullptr, wParam, reinterpret_cast<LPARAM>(buffer.data()), &Ignore, &Ignore, &IgnoreTrace,
                       &IgnoreAuth, &IgnoreRemembered, &IgnoreName);
  return 0;
}
