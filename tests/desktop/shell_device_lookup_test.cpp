// Finding devices in the shell: instance ids to addresses, container ids from the BTHENUM
// nodes, and the devices folder walk for a device and for the computer.
#include "desktop/shell_device_lookup.h"

#include <gtest/gtest.h>

#include "icon_world.h"
#include "platform/com/guid_calls.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_strings.h"

namespace desktop_test {
namespace {

constexpr sim::Address kPhone = 0x025A11C01001;
constexpr sim::Address kHeadset = 0x0000C0FFEE02;

TEST(InstanceIdToBdAddr, TheTwelveDigitsBetweenTheLastAmpersandAndUnderscore) {
  struct Case {
    const char* id;
    bool ok;
    sim::Address address;
  } cases[] = {
      {"BTHENUM\\{0000110a-0000-1000-8000-00805f9b34fb}_LOCALMFG&0000\\7&2B0F0A26&0&025A11C01001_C00000000", true,
       0x025A11C01001},
      {"X&0&00000000ABCD_0", true, 0xABCD},
      {"X&0&025a11c01001_", true, 0x025A11C01001},
      {"X&0&025A11C0100_1", false, 0},     // '_' 12 after the '&'
      {"X&0&025A11C010011_", false, 0},    // '_' 14 after the '&'
      {"X&0&025A11C0100G_1", false, 0},    // not hex
      {"X_0&025A11C01001", false, 0},      // '_' before the '&'
      {"X025A11C01001_1", false, 0},       // no '&'
      {"X&025A11C01001", false, 0},        // no '_'
      {"", false, 0},
  };
  for (const auto& c : cases) {
    BYTE bda[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(InstanceIdToBdAddr(c.id, bda), c.ok) << c.id;
    EXPECT_EQ(std::vector<BYTE>(bda, bda + 6), Bytes(c.address)) << c.id;
  }
  EXPECT_FALSE(InstanceIdToBdAddr(nullptr, nullptr));
}

class ShellLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto phone = PairedDevice(kPhone, "Mira's phone", 0x5A020C, {0x1105, 0x1106});
    phone.display.containerId = "{11111111-2222-3333-4444-555555555555}";
    m_machine.m_world->AddDevice(phone);
    m_machine.m_world->AddDevice(PairedDevice(kHeadset, "Headset", 0x240404, {0x1108}));
    m_machine.m_world->AddDevice(PairedDevice(0x0000000000BB, "No services", 0x5A020C, {}));
  }
  IconWorld m_machine;
};

TEST_F(ShellLookupTest, ContainerIdOfAPairedDeviceComesFromItsServiceNodes) {
  GUID id{};
  ASSERT_TRUE(FindContainerID(Bytes(kPhone).data(), &id));
  GUID expected{};
  ASSERT_EQ(CLSIDFromString(u"{11111111-2222-3333-4444-555555555555}", &expected), S_OK);
  EXPECT_EQ(id, expected);
  // A device without services has no BTHENUM node; an unknown one neither.
  EXPECT_FALSE(FindContainerID(Bytes(0x0000000000BB).data(), &id));
  EXPECT_FALSE(FindContainerID(Bytes(0x123456789ABC).data(), &id));
}

// The display name of the item a list names, read back through its parent folder.
std::u16string NameOf(LPCITEMIDLIST pidl) {
  void* bound = nullptr;
  LPCITEMIDLIST last = nullptr;
  if (FAILED(SHBindToParent(pidl, IID_IShellFolder2, &bound, &last))) return u"(unbound)";
  auto* folder = static_cast<IShellFolder2*>(bound);
  STRRET name{};
  WCHAR text[MAX_PATH] = {};
  const bool ok = SUCCEEDED(folder->GetDisplayNameOf(last, SHGDN_NORMAL, &name)) &&
                  SUCCEEDED(StrRetToBufW(&name, last, text, MAX_PATH));
  folder->Release();
  return ok ? text : u"(no name)";
}

TEST_F(ShellLookupTest, FindsTheDeviceAndTheComputerInTheDevicesFolder) {
  LPITEMIDLIST pidl = nullptr;
  ASSERT_TRUE(FindPidlDeviceByBdAddr(Bytes(kHeadset).data(), &pidl));
  EXPECT_EQ(NameOf(pidl), u"Headset");
  ILFree(pidl);
  ASSERT_TRUE(FindPidlMyDevice(&pidl));
  EXPECT_EQ(NameOf(pidl), u"WORKSTATION");
  ILFree(pidl);
}

TEST_F(ShellLookupTest, ADeviceWithoutAnEntryOrWithoutTheFolderIsNotFound) {
  m_machine.m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.display.inDevicesFolder = false; });
  LPITEMIDLIST pidl = reinterpret_cast<LPITEMIDLIST>(0x1);
  EXPECT_FALSE(FindPidlDeviceByBdAddr(Bytes(kPhone).data(), &pidl));
  EXPECT_EQ(pidl, nullptr);
  m_machine.m_world->SetFault(zel::shell::kNoDevicesFolderFault, true);
  EXPECT_FALSE(FindPidlDeviceByBdAddr(Bytes(kHeadset).data(), &pidl));
  EXPECT_FALSE(FindPidlMyDevice(&pidl));
}

}  // namespace
}  // namespace desktop_test
