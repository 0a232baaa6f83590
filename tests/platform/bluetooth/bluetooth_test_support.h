// The machine of the Bluetooth platform tests: the built-in world (radio, paired phone and
// headset, an unknown computer) with the platform installed on it, and record helpers.
#pragma once

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/test_registry.h"
#include "sim/default_scenario.h"
#include "sim/world.h"

namespace zel::bluetooth::testing {

inline constexpr sim::Address kRadio = 0x025A11C00001;
inline constexpr sim::Address kPhone = 0x025A11C01001;    // paired, remembered, connected
inline constexpr sim::Address kHeadset = 0x025A11C02001;  // paired, remembered
inline constexpr sim::Address kComputer = 0x025A11C03001;  // in range, unknown
inline constexpr sim::Address kUnknown = 0x0000DEADBEEF;

class BluetoothPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_world->Load(sim::DefaultScenario()));
    InstallBluetoothPlatform();
    ClearApiCalls();
  }
  // Installs the platform again after the switches changed.
  void Reinstall(const sim::PlatformSwitches& switches) {
    m_world->SetPlatform(switches);
    InstallBluetoothPlatform();
  }

  // Installing writes the device manager's keys: they go to a registry of the test's own.
  registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

inline BLUETOOTH_DEVICE_INFO DeviceRecord(sim::Address address) {
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  info.Address.ullLong = address;
  return info;
}

// A radio handle from the radio search, the search closed again.
inline HANDLE OpenRadio() {
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof params};
  HANDLE radio = nullptr;
  HBLUETOOTH_RADIO_FIND find = BluetoothFindFirstRadio(&params, &radio);
  EXPECT_NE(find, nullptr);
  if (find) BluetoothFindRadioClose(find);
  return radio;
}

}  // namespace zel::bluetooth::testing
