// The world's device events as the radio reports them to registered windows: connections as HCI
// events, pairing and remembering changes as in-range events with the flags before and after,
// devices that leave as out-of-range events.
#include "platform/bluetooth/device_events.h"

#include <map>
#include <mutex>

#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/world_records.h"
#include "platform/window/injection.h"
#include "sim/world.h"

namespace zel::bluetooth::detail {
namespace {

struct State {
  std::mutex lock;
  sim::SubscriptionToken token = 0;
  std::map<sim::Address, ULONG> flags;  // what the windows were last told
};
State& TheState() {
  static auto* state = new State;  // outlives static destructors of hosts
  return *state;
}

template <class Record>
std::span<const BYTE> BytesOf(const Record& record) {
  return {reinterpret_cast<const BYTE*>(&record), sizeof record};
}

// An in-range event when the device's flags differ from what the windows were told.
void ReportFlags(const sim::RemoteDevice& device) {
  auto& s = TheState();
  BTH_RADIO_IN_RANGE event{};
  event.deviceInfo = DriverDeviceInfo(device);
  {
    std::lock_guard<std::mutex> g(s.lock);
    ULONG& told = s.flags[device.address];
    if (told == event.deviceInfo.flags) return;
    event.previousDeviceFlags = told;
    told = event.deviceInfo.flags;
  }
  SendRadioEvent(GUID_BLUETOOTH_RADIO_IN_RANGE, BytesOf(event));
}

void ReportConnection(sim::Address address, bool connected) {
  const auto device = sim::TheWorld().Device(address);
  BTH_HCI_EVENT_INFO event{};
  event.bthAddress = address;
  event.connectionType = device && device->lowEnergy ? HCI_CONNECTION_TYPE_LE : HCI_CONNECTION_TYPE_ACL;
  event.connected = connected ? 1 : 0;
  SendRadioEvent(GUID_BLUETOOTH_HCI_EVENT, BytesOf(event));
}

void ReportDeparture(sim::Address address) {
  {
    auto& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    s.flags.erase(address);
  }
  const BTH_ADDR_VALUE event = address;
  SendRadioEvent(GUID_BLUETOOTH_RADIO_OUT_OF_RANGE, BytesOf(event));
}

void OnWorldEvent(const sim::WorldEvent& e) {
  switch (e.kind) {
    case sim::WorldEventKind::DeviceAppeared:
    case sim::WorldEventKind::PairingCompleted:
      DeviceFlagsMayHaveChanged(e.address);
      break;
    case sim::WorldEventKind::DeviceConnected:
    case sim::WorldEventKind::DeviceDisconnected:
      ReportConnection(e.address, e.kind == sim::WorldEventKind::DeviceConnected);
      break;
    case sim::WorldEventKind::DeviceRemoved:
      ReportDeparture(e.address);
      break;
    case sim::WorldEventKind::RadioOff:
    case sim::WorldEventKind::RadioOn:
      break;
  }
}

}  // namespace

void ListenToWorldDevices() {
  auto& world = sim::TheWorld();
  auto& s = TheState();
  sim::SubscriptionToken old = 0;
  {
    std::lock_guard<std::mutex> g(s.lock);
    old = s.token;
    s.flags.clear();
    for (const auto& d : world.Devices()) s.flags[d.address] = DeviceFlags(d);
  }
  world.Unsubscribe(old);  // a token of a cleared world is ignored
  const sim::SubscriptionToken token = world.Subscribe(&OnWorldEvent);
  std::lock_guard<std::mutex> g(s.lock);
  s.token = token;
}

void DeviceFlagsMayHaveChanged(sim::Address address) {
  if (const auto device = sim::TheWorld().Device(address)) ReportFlags(*device);
}

}  // namespace zel::bluetooth::detail

namespace zel::bluetooth {

int SendRadioEvent(const GUID& eventGuid, std::span<const BYTE> data) {
  int reached = 0;
  for (HANDLE radio : detail::OpenRadioHandles())
    reached += window::InjectDeviceChange(DBT_CUSTOMEVENT, radio, eventGuid, data);
  return reached;
}

}  // namespace zel::bluetooth
