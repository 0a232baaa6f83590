// The device manager's keys of low-energy devices: written for the nodes of the world when
// installed, and for devices that appear or finish pairing later; never for classic devices.
#include "platform/setupapi/device_node_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "sim/world.h"

namespace {

constexpr sim::Address kTag = 0x001122AABBCCull;
constexpr sim::Address kLater = 0x0000000000AAull;
constexpr char16_t kTagKey[] = u"System\\CurrentControlSet\\Enum\\BTHLE\\Dev_001122aabbcc\\7&eba3440c&0&001122aabbcc";
constexpr char16_t kLaterKey[] = u"System\\CurrentControlSet\\Enum\\BTHLE\\DEV_0000000000AA\\7&10D6CF8A&0&0000000000AA";

sim::RemoteDevice Device(sim::Address address, const char* name, bool lowEnergy, bool paired) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = name;
  d.lowEnergy = lowEnergy;
  d.paired = paired;
  return d;
}

// The "FriendlyName" under the key, or nothing when the key or value is missing.
std::optional<std::u16string> FriendlyName(const char16_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  char16_t text[64] = {};
  DWORD bytes = sizeof text;
  DWORD type = 0;
  const LONG rc = RegQueryValueExW(key, u"FriendlyName", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::u16string(text);
}

// Number of device keys on the low-energy bus.
DWORD LowEnergyKeys() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Enum\\BTHLE", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD count = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return count;
}

class DeviceNodeKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world->SetRadio(sim::LocalRadio{});
    m_world->AddDevice(Device(kTag, "Key Tag", true, true));
    m_world->AddDevice(Device(0x0000000000BBull, "Phone", false, true));
    zel::setupapi::InstallDeviceNodeKeys();
  }
  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

TEST_F(DeviceNodeKeysTest, InstalledLowEnergyDevicesHaveTheirKeyWithTheirName) {
  EXPECT_EQ(FriendlyName(kTagKey), u"Key Tag");  // keys are found in any case
  EXPECT_EQ(LowEnergyKeys(), 1u) << "a classic device has no key on the low-energy bus";
}

TEST_F(DeviceNodeKeysTest, DevicesThatPairLaterGetTheirKeyAndKeysOfDevicesThatLeftStay) {
  m_world->AddDevice(Device(kLater, "Thermometer", true, false));
  EXPECT_FALSE(FriendlyName(kLaterKey)) << "an unpaired device has no device node";
  ASSERT_TRUE(m_world->CompletePairing(kLater, true));
  EXPECT_EQ(FriendlyName(kLaterKey), u"Thermometer");
  ASSERT_TRUE(m_world->RemoveDevice(kTag));
  EXPECT_EQ(FriendlyName(kTagKey), u"Key Tag");
}

}  // namespace
