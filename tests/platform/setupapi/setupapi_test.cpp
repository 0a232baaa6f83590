// Device information sets over the simulated world: which nodes and interfaces a paired
// low-energy device gives, presence, the sized outputs and the record checks.
#include "platform/setupapi/setupapi.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/registry.h"
#include "sim/world.h"

namespace {

// Builds device information sets over a simulated world and reads them back through the SetupDi
// calls. A set is opened for an interface class or a setup class, its nodes or interfaces are
// walked by index until ERROR_NO_MORE_ITEMS, and details are read with the records that the walk
// filled in. Those records belong to the set they came from, and each needs its cbSize set before
// the call.
constexpr sim::Address kTag = 0x001122AABBCCull;
// A service's interface class is its 16-bit UUID put into the Bluetooth base UUID, so 0x1802
// becomes 00001802-0000-1000-8000-00805f9b34fb.
constexpr GUID kImmediateAlert = {0x00001802, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr GUID kLinkLoss = {0x00001803, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

sim::RemoteDevice Device(sim::Address address, bool lowEnergy, bool paired, std::vector<std::uint16_t> services) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = "Key Tag";
  d.lowEnergy = lowEnergy;
  d.paired = paired;
  for (auto uuid : services) d.services.push_back(sim::Service{uuid, "", 0, 0, true, {}});
  return d;
}

// Reads each path with two calls, one to learn the size and one to fetch the data. A set that
// could not be opened gives an empty list, just as a set without interfaces does.
std::vector<std::u16string> InterfacePaths(const GUID& cls, DWORD flags = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE) {
  std::vector<std::u16string> paths;
  const HDEVINFO set = SetupDiGetClassDevsW(&cls, nullptr, nullptr, flags);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &cls, i, &data); ++i) {
    DWORD needed = 0;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize tells the size of the fixed structure, not of the buffer; the path runs on past it
    // into the remaining bytes.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, nullptr, nullptr));
    paths.emplace_back(detail->DevicePath);
  }
  // Any failure ends the loop, so this tells the normal end of the list from an error such as a
  // refused record.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

class SetupApiTest : public ::testing::Test {
 protected:
  // Only the first device should show up in a set. The other two each miss one condition, pairing
  // or low energy, so a lost check would add nodes or paths.
  void SetUp() override {
    m_world->SetRadio(sim::LocalRadio{});
    m_world->AddDevice(Device(kTag, true, true, {0x1802, 0x1803}));
    m_world->AddDevice(Device(0x0000000000AAull, true, false, {0x1802}));   // not paired
    m_world->AddDevice(Device(0x0000000000BBull, false, true, {0x1105}));   // classic
  }
  sim::ScopedWorld m_world;
};

TEST_F(SetupApiTest, PairedLowEnergyDeviceHasItsInterfaceAndOnePerService) {
  EXPECT_EQ(InterfacePaths(GUID_BLUETOOTHLE_DEVICE_INTERFACE),
            (std::vector<std::u16string>{
                u"\\\\?\\BTHLE#Dev_001122aabbcc#7&eba3440c&0&001122aabbcc#{781aee18-7733-4ce4-add0-91f41c67b592}"}));
  const auto alert = InterfacePaths(kImmediateAlert);
  ASSERT_EQ(alert.size(), 1u);
  EXPECT_NE(alert[0].find(u"{00001802-0000-1000-8000-00805f9b34fb}_Dev_VID&000000_PID&0000_REV&0000_001122aabbcc"),
            std::u16string::npos);
  EXPECT_TRUE(alert[0].ends_with(u"#{00001802-0000-1000-8000-00805f9b34fb}"));
  EXPECT_EQ(InterfacePaths(kLinkLoss).size(), 1u);
}

TEST_F(SetupApiTest, WithoutARadioNoDeviceIsPresent) {
  m_world->SetRadio(std::nullopt);
  EXPECT_TRUE(InterfacePaths(GUID_BLUETOOTHLE_DEVICE_INTERFACE).empty());
  // Without DIGCF_PRESENT the set also takes devices that are not present, so the paired device
  // still gives its one path.
  EXPECT_EQ(InterfacePaths(GUID_BLUETOOTHLE_DEVICE_INTERFACE, DIGCF_DEVICEINTERFACE).size(), 1u);
}

TEST_F(SetupApiTest, HardwareIdFollowsTheSizeRules) {
  const HDEVINFO set =
      SetupDiGetClassDevsW(&GUID_BLUETOOTHLE_DEVICE_INTERFACE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &node));
  EXPECT_TRUE(node.ClassGuid == GUID_DEVCLASS_BLUETOOTH);
  // A REG_MULTI_SZ ends each string with a NUL and the list with another. The id has 22
  // characters, so the value has 24, and the size asked for below is 48 bytes.
  const std::u16string expected = std::u16string(u"BTHLE\\Dev_001122aabbcc") + u'\0' + u'\0';
  DWORD type = 0;
  DWORD needed = 0;
  BYTE small[8];
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_HARDWAREID, &type, small, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, expected.size() * sizeof(WCHAR));
  WCHAR ids[60] = {};
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE*>(ids),
                                                sizeof ids, &needed));
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(std::u16string(ids, expected.size()), expected);
  WCHAR name[40] = {};
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_FRIENDLYNAME, &type, reinterpret_cast<BYTE*>(name),
                                                sizeof name, nullptr));
  EXPECT_EQ(std::u16string(name), u"Key Tag");
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &node, 0x17 /* address */, &type, reinterpret_cast<BYTE*>(name),
                                                 sizeof name, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  WCHAR instance[100];
  // The size here counts characters, while the property reads above count bytes, so the array
  // length is passed and not sizeof.
  ASSERT_TRUE(SetupDiGetDeviceInstanceIdW(set, &node, instance, 100, &needed));
  // The instance id is in upper case although the hardware id has "Dev_" and lower-case digits, so
  // comparing the two needs to ignore case.
  EXPECT_EQ(std::u16string(instance), u"BTHLE\\DEV_001122AABBCC\\7&EBA3440C&0&001122AABBCC");
  // The set was opened for the interface class of the device itself, so the nodes of its two
  // services are not in it and index 1 is already past the end.
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 1, &node));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupApiTest, SetupClassesAndEnumeratorsChooseNodes) {
  struct Case {
    const GUID* cls;
    const char16_t* enumerator;
    DWORD flags;
    DWORD nodes;
  } cases[] = {{&GUID_DEVCLASS_BLUETOOTH, nullptr, DIGCF_PRESENT, 4},  // the device, its two services, the L2CAP driver
               {nullptr, nullptr, DIGCF_ALLCLASSES, 5},  // and the classic device's BTHENUM service node
               {&GUID_DEVCLASS_BLUETOOTH, u"bthle", DIGCF_PRESENT, 1},
               {&GUID_DEVCLASS_BLUETOOTH, u"ROOT", DIGCF_PRESENT, 1},
               {&GUID_DEVCLASS_BLUETOOTH, u"BTHENUM", DIGCF_PRESENT, 0},
               {&kImmediateAlert, nullptr, DIGCF_PRESENT, 0}};  // a service GUID is no setup class
  for (const auto& c : cases) {
    const HDEVINFO set = SetupDiGetClassDevsW(c.cls, c.enumerator, nullptr, c.flags);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA node{};
    node.cbSize = sizeof node;
    DWORD count = 0;
    while (SetupDiEnumDeviceInfo(set, count, &node)) ++count;
    EXPECT_EQ(count, c.nodes);
    SetupDiDestroyDeviceInfoList(set);
  }
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SetupApiTest, RecordsWithWrongSizesOrFromAnotherSetAreRefused) {
  // Both sets are opened with the same arguments, so their nodes are alike and only the set they
  // belong to can decide the last check on records.
  const HDEVINFO set = SetupDiGetClassDevsW(&kImmediateAlert, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  const HDEVINFO other = SetupDiGetClassDevsW(&kImmediateAlert, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data - 4;
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kImmediateAlert, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kImmediateAlert, 0, &data));
  std::vector<BYTE> buffer(512);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = 512;  // the buffer size, a common mistake
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, 512, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(other, 0, &node));
  WCHAR id[100];
  EXPECT_FALSE(SetupDiGetDeviceInstanceIdW(set, &node, id, 100, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetupDiDestroyDeviceInfoList(other);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  // The first call ended the handle, so a second one is refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
