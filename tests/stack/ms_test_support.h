// The machine of the adapter tests: a private registry, the built-in world (radio, paired and
// connected phone, paired headset, unknown computer) with the Bluetooth platform installed, and
// msStack loaded afresh against it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/test_registry.h"
#include "platform/winsock/winsock_inspection.h"
#include "sim/default_scenario.h"
#include "sim/world.h"
#include "stack/ms_stack.h"
#include "stack/ms_types.h"

namespace zel::stack::testing {

inline constexpr sim::Address kPhone = 0x025A11C01001;
inline constexpr sim::Address kHeadset = 0x025A11C02001;
inline constexpr sim::Address kComputer = 0x025A11C03001;
inline constexpr BYTE kRadioBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x00, 0x01};
inline constexpr BYTE kPhoneBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
inline constexpr BYTE kHeadsetBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x20, 0x01};
inline constexpr BYTE kComputerBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x30, 0x01};
inline constexpr BYTE kUnknownBda[6] = {0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF};

// A paired low-energy device as the world keeps it.
inline sim::RemoteDevice LeDevice(sim::Address address, const char* name) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = name;
  d.lowEnergy = d.paired = d.remembered = true;
  return d;
}

class MsStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_world->Load(sim::DefaultScenario()));
    Install();
    bluetooth::ClearApiCalls();
  }
  void TearDown() override {
    ReloadMsStack();
    winsock::ResetForTest();
  }
  // The platform from the world's switches, and msStack loaded against it at its next use.
  void Install() {
    bluetooth::InstallBluetoothPlatform();
    ReloadMsStack();
  }
  void Install(const sim::PlatformSwitches& switches) {
    m_world->SetPlatform(switches);
    Install();
  }

  registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

}  // namespace zel::stack::testing
