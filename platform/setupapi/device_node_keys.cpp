// Publishing the device manager's keys of low-energy device nodes from the world.
#include "platform/setupapi/device_node_keys.h"

#include <mutex>

#include "platform/registry/registry.h"
#include "platform/setupapi/device_nodes.h"
#include "sim/world.h"

namespace zel::setupapi {
namespace {

// Mirrors the low-energy device nodes of the simulated world into the registry.
// InstallDeviceNodeKeys subscribes OnWorldEvent and then publishes at once; later, an appearing
// device or a completed pairing makes the handler collect the nodes afresh and write their keys
// again. The subscription token is the state kept between calls, under its own lock.
constexpr char16_t kEnumKey[] = u"System\\CurrentControlSet\\Enum\\";
constexpr char16_t kLowEnergyBus[] = u"BTHLE\\";

void PublishNode(const DeviceNode& node) {
  HKEY key = nullptr;
  const std::u16string path = kEnumKey + node.instanceId;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  // The size is in bytes and counts the terminating NUL, so a four-character name is stored as 10
  // bytes.
  RegSetValueExW(key, u"FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>(node.friendlyName.c_str()),
                 static_cast<DWORD>((node.friendlyName.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

// The backslash in the prefix keeps out service nodes, whose ids begin with BTHLEDEVICE.
void PublishLowEnergyNodes() {
  for (const DeviceNode& node : CollectDeviceNodes())
    if (node.instanceId.starts_with(kLowEnergyBus)) PublishNode(node);
}

void OnWorldEvent(const sim::WorldEvent& e) {
  if (e.kind == sim::WorldEventKind::DeviceAppeared || e.kind == sim::WorldEventKind::PairingCompleted)
    PublishLowEnergyNodes();
}

struct Subscription {
  std::mutex lock;
  sim::SubscriptionToken token = 0;
};

Subscription& TheSubscription() {
  static Subscription subscription;
  return subscription;
}

}  // namespace

void InstallDeviceNodeKeys() {
  Subscription& s = TheSubscription();
  sim::SubscriptionToken old = 0;
  {
    std::lock_guard<std::mutex> g(s.lock);
    old = s.token;
  }
  sim::TheWorld().Unsubscribe(old);  // a token of a cleared world is ignored
  const sim::SubscriptionToken token = sim::TheWorld().Subscribe(&OnWorldEvent);
  {
    std::lock_guard<std::mutex> g(s.lock);
    s.token = token;
  }
  // Devices already in the world get their keys here, without waiting for an event.
  PublishLowEnergyNodes();
}

}  // namespace zel::setupapi
