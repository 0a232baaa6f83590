// BTHENUM service nodes: one per service of a paired classic device, their instance ids (wide
// and ANSI, with the size rules) and the container id property.
#include "platform/setupapi/bthenum_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/instance_id_narrow.h"
#include "platform/setupapi/setupapi.h"
#include "sim/world.h"

namespace {

sim::RemoteDevice Classic(sim::Address address, bool paired, std::vector<std::uint16_t> services) {
  sim::RemoteDevice d;
  d.address = address;
  d.paired = paired;
  for (auto uuid : services) d.services.push_back(sim::Service{uuid, "Svc", 0, 0, true, {}});
  return d;
}

class BthEnumNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world->SetRadio(sim::LocalRadio{});
    auto phone = Classic(0x025A11C01001, true, {0x1105, 0x1106});
    phone.display.containerId = "{11111111-2222-3333-4444-555555555555}";
    m_world->AddDevice(phone);
    m_world->AddDevice(Classic(0x0000000000AA, false, {0x1105}));  // not paired: no nodes
  }
  sim::ScopedWorld m_world;
};

TEST_F(BthEnumNodesTest, OneNodePerServiceWithTheAddressAndContainerId) {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_BLUETOOTH_VIRTUAL, u"BTHENUM", nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  std::vector<std::string> ids;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &node); ++i) {
    char id[260] = "xxxx";
    DWORD needed = 0;
    EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &node, id, 10, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(id, "xxxx");
    ASSERT_TRUE(SetupDiGetDeviceInstanceIdA(set, &node, id, sizeof id, nullptr));
    EXPECT_EQ(needed, std::string(id).size() + 1);
    ids.push_back(id);
    WCHAR container[64] = {};
    DWORD type = 0;
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_CONTAINER_ID, &type,
                                                  reinterpret_cast<BYTE*>(container), sizeof container, nullptr));
    EXPECT_EQ(type, DWORD{REG_SZ});
    EXPECT_EQ(std::u16string(container), u"{11111111-2222-3333-4444-555555555555}");
  }
  SetupDiDestroyDeviceInfoList(set);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].substr(0, 48), "BTHENUM\\{00001105-0000-1000-8000-00805F9B34FB}_L");
  for (const auto& id : ids) {
    EXPECT_EQ(id.substr(id.rfind('&') + 1), "025A11C01001_C00000000");
  }
}

TEST_F(BthEnumNodesTest, ALowEnergyNodeHasNoContainerId) {
  sim::RemoteDevice tag = Classic(0x0000000000BB, true, {});
  tag.lowEnergy = true;
  m_world->AddDevice(tag);
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_BLUETOOTH, u"BTHLE", nullptr, DIGCF_PRESENT);
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &node));
  BYTE buffer[16];
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_CONTAINER_ID, nullptr, buffer, sizeof buffer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
