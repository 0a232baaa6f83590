// The ANSI property read: the wide value converted through the ANSI code page, with the sizes
// in bytes of the converted text.
#include "platform/setupapi/setupapi_narrow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"
#include "sim/world.h"

namespace {

// Reads device properties as ANSI text and checks the bytes and sizes that come out. The fixture
// builds a world with one paired low-energy device, opens a set over it and keeps its first node,
// which the tests pass to SetupDiGetDeviceRegistryPropertyA. The device's name has a non-ASCII
// letter, so that a size taken from the UTF-8 or wide text would show as wrong.
class SetupApiNarrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world->SetRadio(sim::LocalRadio{});
    sim::RemoteDevice tag;
    tag.address = 0x001122AABBCCull;
    tag.name = "Caf\xC3\xA9 tag";  // é is one byte in the ANSI code page
    tag.lowEnergy = tag.paired = true;
    m_world->AddDevice(tag);
    m_set = SetupDiGetClassDevsW(&GUID_BLUETOOTHLE_DEVICE_INTERFACE, nullptr, nullptr,
                                 DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(m_set, INVALID_HANDLE_VALUE);
    m_node.cbSize = sizeof m_node;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(m_set, 0, &m_node));
  }
  void TearDown() override { SetupDiDestroyDeviceInfoList(m_set); }

  sim::ScopedWorld m_world;
  HDEVINFO m_set = nullptr;
  SP_DEVINFO_DATA m_node{};
};

TEST_F(SetupApiNarrowTest, PropertiesComeOutInTheAnsiCodePageWithTheirNuls) {
  char id[30] = {};
  DWORD type = 0, needed = 0;
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(m_set, &m_node, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE*>(id),
                                                sizeof id, &needed));
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(needed, 24u);  // "BTHLE\Dev_001122aabbcc", its NUL and the list's
  // The bytes are compared by length, because a string comparison would stop at the first NUL and
  // miss the one that ends the list.
  EXPECT_EQ(std::memcmp(id, "BTHLE\\Dev_001122aabbcc\0\0", 24), 0);
  char name[248] = {};
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(m_set, &m_node, SPDRP_FRIENDLYNAME, &type,
                                                reinterpret_cast<BYTE*>(name), sizeof name, &needed));
  EXPECT_EQ(type, REG_SZ);
  // Eight characters at one byte each and the NUL make 9; in UTF-8 it would be 10.
  EXPECT_EQ(needed, 9u);
  EXPECT_STREQ(name, "Caf\xE9 tag");
}

TEST_F(SetupApiNarrowTest, TooSmallABufferGivesTheSizeAndLeavesItAlone) {
  // One byte less than the 24 needed, so leaving out the list's final NUL would be enough to make
  // it fit.
  char id[23];
  std::memset(id, 'x', sizeof id);
  DWORD needed = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(m_set, &m_node, SPDRP_HARDWAREID, nullptr,
                                                 reinterpret_cast<BYTE*>(id), sizeof id, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 24u);
  EXPECT_EQ(id[0], 'x');
  // An unknown property is reported as such even with no buffer, so callers can tell it from a
  // size query.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(m_set, &m_node, 0x99, nullptr, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

}  // namespace
