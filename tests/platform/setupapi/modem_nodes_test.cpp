// Modem nodes of phones with dial-up networking and a modem: class, instance id with the
// upper-case address, friendly name, and "PortName" through the device key.
#include "platform/setupapi/modem_nodes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/setupapi/device_reg_key.h"
#include "platform/setupapi/setupapi.h"
#include "sim/world.h"

namespace {

sim::RemoteDevice Phone(sim::Address address, bool dialup, bool modem) {
  sim::RemoteDevice d;
  d.address = address;
  d.paired = true;
  if (dialup) d.services.push_back(sim::Service{0x1103, "Dial-up Networking", 1, 0, true, {}});
  if (modem) {
    sim::ModemDescription m;
    m.port = 7;
    m.friendlyName = "Phone modem";
    d.modem = m;
  }
  return d;
}

class ModemNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world->SetRadio(sim::LocalRadio{});
    m_world->AddDevice(Phone(0x025A11C010AB, true, true));
    m_world->AddDevice(Phone(0x025A11C01002, false, true));  // no dial-up service: no node
    m_world->AddDevice(Phone(0x025A11C01003, true, false));  // no modem: no node
  }
  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

TEST_F(ModemNodesTest, APhonesModemNodeCarriesItsPortName) {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_MODEM, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &node));
  WCHAR id[260] = {};
  ASSERT_TRUE(SetupDiGetDeviceInstanceIdW(set, &node, id, 260, nullptr));
  const std::u16string instance(id);
  EXPECT_TRUE(instance.starts_with(zel::setupapi::kDunInstancePrefix));
  EXPECT_NE(instance.find(u"025A11C010AB", std::u16string(zel::setupapi::kDunInstancePrefix).size() + 1),
            std::u16string::npos);
  WCHAR name[64] = {};
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_FRIENDLYNAME, nullptr,
                                                reinterpret_cast<BYTE*>(name), sizeof name, nullptr));
  EXPECT_EQ(std::u16string(name), u"Phone modem");
  const HKEY key = SetupDiOpenDevRegKey(set, &node, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
  WCHAR port[16] = {};
  DWORD size = sizeof port;
  ASSERT_EQ(RegQueryValueExW(key, u"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(port), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(port), u"COM7");
  RegCloseKey(key);
  EXPECT_EQ(SetupDiOpenDevRegKey(set, &node, DICS_FLAG_GLOBAL, 0, 2, KEY_READ), reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 1, &node));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(ModemNodesTest, WithoutARadioTheNodeIsNotPresent) {
  m_world->SetRadio(std::nullopt);
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_MODEM, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &node));
  SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
