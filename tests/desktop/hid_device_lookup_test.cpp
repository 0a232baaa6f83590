// The HID device lookup over the HIDClass nodes of the world: an address that matches, any
// device, devices that are not paired or offer no HID, nodes without "BDAddr" (the
// "hid.noAddress" fault), no radio, and lookups from several threads at once.
#include "desktop/hid_device_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/setupapi/device_reg_key.h"
#include "platform/setupapi/hid_nodes.h"
#include "platform/setupapi/setupapi.h"
#include "sim/world.h"

namespace {

constexpr sim::Address kKeyboard = 0x025A11C01101;
constexpr sim::Address kMouse = 0x025A11C01102;
constexpr sim::Address kPhone = 0x025A11C01103;
constexpr sim::Address kUnpaired = 0x025A11C01104;

sim::RemoteDevice Device(sim::Address address, std::uint32_t cod, std::uint16_t service, bool paired) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = "device";
  d.classOfDevice = cod;
  d.paired = d.remembered = paired;
  d.services.push_back(sim::Service{service, "Service", 0, 0, true, {}});
  return d;
}

std::vector<BYTE> Bytes(sim::Address a) {
  std::vector<BYTE> b(6);
  for (int i = 0; i < 6; ++i) b[static_cast<size_t>(i)] = static_cast<BYTE>(a >> (8 * (5 - i)));
  return b;
}

class HidLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::LocalRadio radio;
    radio.address = 0x025A11C00001;
    m_world->SetRadio(radio);
    m_world->AddDevice(Device(kKeyboard, 0x002540, 0x1124, true));
    m_world->AddDevice(Device(kMouse, 0x002580, 0x1124, true));
    m_world->AddDevice(Device(kPhone, 0x5A020C, 0x1105, true));
    m_world->AddDevice(Device(kUnpaired, 0x002540, 0x1124, false));
  }
  static BOOL Lookup(sim::Address a) { return QueryDeviceRecordValue(Bytes(a).data()); }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

TEST_F(HidLookupTest, PairedHidDevicesAreFoundByAddressOrAsAny) {
  struct Case {
    const char* what;
    sim::Address address;  // 0: any
    BOOL found;
  } cases[] = {
      {"the keyboard", kKeyboard, TRUE},
      {"the mouse", kMouse, TRUE},
      {"a phone without HID", kPhone, FALSE},
      {"a HID device not paired", kUnpaired, FALSE},
      {"an unknown address", 0x0000DEADBEEF, FALSE},
      {"any device", 0, TRUE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.address == 0 ? QueryDeviceRecordValue(nullptr) : Lookup(c.address), c.found) << c.what;
}

TEST_F(HidLookupTest, ANodeWithoutAnAddressNeverCounts) {
  m_world->SetFault("hid.noAddress", std::string("02:5a:11:c0:11:01"));
  EXPECT_FALSE(Lookup(kKeyboard));
  EXPECT_TRUE(Lookup(kMouse));
  m_world->SetFault("hid.noAddress", true);
  EXPECT_FALSE(Lookup(kMouse));
  EXPECT_FALSE(QueryDeviceRecordValue(nullptr)) << "not even when any device is wanted";
  m_world->ClearFault("hid.noAddress");
  EXPECT_TRUE(QueryDeviceRecordValue(nullptr));
}

TEST_F(HidLookupTest, WithoutARadioNoHidDeviceIsPresent) {
  m_world->SetRadio(std::nullopt);
  EXPECT_FALSE(QueryDeviceRecordValue(nullptr));
  EXPECT_FALSE(Lookup(kKeyboard));
}

TEST_F(HidLookupTest, TheHardwareKeyHoldsTheAddressAndTheUsage) {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_HIDCLASS, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  std::vector<std::pair<std::vector<BYTE>, DWORD>> found;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    const HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    BYTE address[8];
    DWORD usage = 0, size = sizeof address;
    EXPECT_EQ(RegQueryValueExW(key, u"BDAddr", nullptr, nullptr, address, &size), ERROR_SUCCESS);
    DWORD usageSize = sizeof usage;
    EXPECT_EQ(RegQueryValueExW(key, u"Usage", nullptr, nullptr, reinterpret_cast<BYTE*>(&usage), &usageSize),
              ERROR_SUCCESS);
    found.emplace_back(std::vector<BYTE>(address, address + size), usage);
    RegCloseKey(key);
  }
  SetupDiDestroyDeviceInfoList(set);
  const std::vector<std::pair<std::vector<BYTE>, DWORD>> expected = {{Bytes(kKeyboard), 6}, {Bytes(kMouse), 2}};
  EXPECT_EQ(found, expected);
}

TEST_F(HidLookupTest, LookupsOnSeveralThreadsKeepTheirOwnSearch) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 20; ++i) {
        const bool wantKeyboard = (t + i) % 2 == 0;
        if (Lookup(wantKeyboard ? kKeyboard : kPhone) != (wantKeyboard ? TRUE : FALSE)) ++wrong[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
