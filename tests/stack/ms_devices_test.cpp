// Device walks and device identity through the adapter: low-energy devices first, the classic
// categories, every address, the device record, the public identity (low-energy or classic)
// and the state answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/debug/debug_output.h"
#include "platform/oleaut/bstr.h"
#include "sim/address.h"
#include "stack/ms_device_info.h"
#include "stack/ms_devices.h"
#include "tests/stack/ms_test_support.h"

namespace zel::stack::testing {
namespace {
using ::testing::ElementsAre;

// Walks the devices Windows knows through the adapter's enumerators and asks about single devices
// by address, comparing the answers with the simulated world. The fixtures add two low-energy
// devices to the classic phone, headset and computer of the base setup. Walk results travel
// through the void* argument: Visit appends to a Walk, and its return value decides whether that
// walk goes on. Questions about one device take a different path for low-energy and classic
// addresses, so most are asked for both.
constexpr sim::Address kTag = 0x00AA00000010;
// The same address as kTag, most significant byte first; the two must be changed together.
constexpr BYTE kTagBda[6] = {0x00, 0xAA, 0x00, 0x00, 0x00, 0x10};

struct Seen {
  std::string address;
  DWORD devClass;
  std::string name;
};

struct Walk {
  std::vector<Seen> seen;
  size_t stopAfter = 100;  // answer 0 for the device with this index
};

// Shifting the bytes in from the left rebuilds the address as a number, and a class of 5A 02 0C
// becomes 0x5A020C. The index is taken after the push, so the device that gets the 0 answer is
// itself still recorded.
int Visit(void* userData, BD_ADDR bda, DEV_CLASS dc, BD_NAME name) {
  auto* walk = static_cast<Walk*>(userData);
  sim::Address a = 0;
  for (int i = 0; i < 6; ++i) a = a << 8 | bda[i];
  walk->seen.push_back({sim::FormatAddress(a), DWORD{dc[0]} << 16 | DWORD{dc[1]} << 8 | dc[2],
                        reinterpret_cast<const char*>(name)});
  return walk->seen.size() - 1 == walk->stopAfter ? 0 : 1;
}

std::vector<std::string> Addresses(const Walk& walk) {
  std::vector<std::string> out;
  for (const auto& s : walk.seen) out.push_back(s.address);
  return out;
}

class MsDevicesTest : public MsStackTest {
 protected:
  void SetUp() override {
    MsStackTest::SetUp();
    // Added in address order. Both count as paired, since the authenticated walk reports them too.
    ASSERT_TRUE(m_world->AddDevice(LeDevice(kTag, "Key tag")));
    ASSERT_TRUE(m_world->AddDevice(LeDevice(0x00AA00000011, "Bike lock")));
  }
};

TEST_F(MsDevicesTest, LowEnergyDevicesComeFirstWithNoClass) {
  Walk walk;
  MSEnumRememberedDevices(&Visit, &walk);
  EXPECT_THAT(Addresses(walk), ElementsAre("00:aa:00:00:00:10", "00:aa:00:00:00:11", "02:5a:11:c0:10:01",
                                           "02:5a:11:c0:20:01"));
  // A low-energy device has no class of device, so the visitor gets zero.
  EXPECT_EQ(walk.seen[0].devClass, 0u);
  EXPECT_EQ(walk.seen[0].name, "Key tag");
  EXPECT_EQ(walk.seen[2].devClass, 0x5A020Cu);
  EXPECT_EQ(walk.seen[2].name, "Mira's phone");
}

TEST_F(MsDevicesTest, AZeroAnswerEndsOnlyTheWalkItCameIn) {
  Walk walk;
  // Stopping at index 0 drops 00:aa:00:00:00:11 but not the classic devices: their walk is a
  // second one and starts regardless. With index 2 the phone ends the classic walk, and the
  // headset is left out.
  walk.stopAfter = 0;  // the first low-energy device
  MSEnumAuthenticatedDevices(&Visit, &walk);
  EXPECT_THAT(Addresses(walk), ElementsAre("00:aa:00:00:00:10", "02:5a:11:c0:10:01", "02:5a:11:c0:20:01"));
  Walk classic;
  classic.stopAfter = 2;  // the first classic device
  MSEnumAuthenticatedDevices(&Visit, &classic);
  EXPECT_THAT(Addresses(classic), ElementsAre("00:aa:00:00:00:10", "00:aa:00:00:00:11", "02:5a:11:c0:10:01"));
}

TEST_F(MsDevicesTest, BeforeWindows8OnlyClassicDevicesAreWalked) {
  sim::PlatformSwitches windows7;
  // Version 6.1 is Windows 7. The low-energy devices are still in the world, but the walk does not
  // look for them.
  windows7.osMajor = 6;
  windows7.osMinor = 1;
  Install(windows7);
  Walk walk;
  MSEnumRememberedDevices(&Visit, &walk);
  EXPECT_THAT(Addresses(walk), ElementsAre("02:5a:11:c0:10:01", "02:5a:11:c0:20:01"));
}

TEST_F(MsDevicesTest, TheCategoriesOfEachWalk) {
  m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) { d.paired = false; });  // remembered only
  Walk remembered, paired;
  MSEnumRememberedDevices(&Visit, &remembered);
  MSEnumAuthenticatedDevices(&Visit, &paired);
  // Two low-energy devices plus the phone and the headset; the computer is not remembered.
  EXPECT_EQ(remembered.seen.size(), 4u);
  EXPECT_THAT(Addresses(paired), ElementsAre("00:aa:00:00:00:10", "00:aa:00:00:00:11", "02:5a:11:c0:10:01"));
  // The count covers classic devices only: it is 1 for the phone, although the paired walk above
  // also lists two low-energy devices.
  EXPECT_EQ(MSPairedDevicesCount(), 1u);
  DWORD count = 99;
  // Gives the classic devices whether paired or not, so the headset and the computer are included
  // and the low-energy ones are not. The caller owns the array and releases it with free.
  BD_ADDR* all = MSGetAllDeviceAddresses(&count);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::memcmp(all[0], kPhoneBda, 6), 0);
  EXPECT_EQ(std::memcmp(all[1], kHeadsetBda, 6), 0);
  EXPECT_EQ(std::memcmp(all[2], kComputerBda, 6), 0);
  std::free(all);
}

TEST_F(MsDevicesTest, NoDevicesMeansANullListAndNothingWhenNotLoaded) {
  // Keeps the radio and drops the devices, so the null list here comes from an empty world, not
  // from a failed load.
  m_world->Load(sim::Scenario{sim::DefaultScenario().radio, {}, {}, {}});
  DWORD count = 99;
  EXPECT_EQ(MSGetAllDeviceAddresses(&count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(MSPairedDevicesCount(), 0u);
  sim::PlatformSwitches none;
  none.bthpropsLibrary = none.irpropsLibrary = false;
  // Brings the classic devices back before the libraries are taken away, so the empty answers
  // below come from the stack not loading.
  ASSERT_TRUE(m_world->Load(sim::DefaultScenario()));
  Install(none);
  count = 99;
  EXPECT_EQ(MSGetAllDeviceAddresses(&count), nullptr);
  EXPECT_EQ(count, 0u);
  Walk walk;
  MSEnumRememberedDevices(&Visit, &walk);
  EXPECT_TRUE(walk.seen.empty());
}

class MsDeviceInfoTest : public MsDevicesTest {};

TEST_F(MsDeviceInfoTest, TheRecordGivesFlagsClassAndASystemStringName) {
  // 9 is neither 0 nor 1, so each check proves that the call wrote its output.
  BOOL connected = 9, authenticated = 9, remembered = 9;
  ULONG devClass = 9;
  BSTR name = nullptr;
  ASSERT_EQ(MSGetDeviceInfo(kHeadsetBda, &connected, &authenticated, &remembered, &devClass, &name), 1);
  EXPECT_EQ(connected, 0);
  EXPECT_EQ(authenticated, 1);
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(devClass, 0x240404u);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"Studio Headset");
  // The length of a system string leaves out the terminator: 14 characters for "Studio Headset".
  EXPECT_EQ(SysStringLen(name), 14u);
  // The caller owns the string. It has to be freed before the next call, which sets the pointer to
  // null.
  SysFreeString(name);
  // A failed lookup still clears its outputs, so no values of the previous device are left over.
  EXPECT_EQ(MSGetDeviceInfo(kUnknownBda, &connected, &authenticated, &remembered, &devClass, &name), 0);
  EXPECT_EQ(authenticated, 0);
  EXPECT_EQ(devClass, 0u);
  EXPECT_EQ(name, nullptr);
  // Each output may be null when the caller does not want it.
  EXPECT_EQ(MSGetDeviceInfo(kPhoneBda, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(MsDeviceInfoTest, TheLowEnergyIdentityIsTheNameOnlyAndEachStepIsPrinted) {
  debug::ScopedCapture capture;
  // Filled beforehand to show that the low-energy path leaves the class untouched; callers must
  // not take it as an answer.
  DEV_CLASS dc = {0x11, 0x22, 0x33};
  BD_NAME name = {};
  ASSERT_EQ(MsGetDeviceInfo(kTagBda, dc, name), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "Key tag");
  EXPECT_EQ(dc[0], 0x11);
  EXPECT_EQ(dc[2], 0x33);
  // The address is matched against the hardware ID, where it appears as twelve hex digits after
  // "Dev_". The name is read only after that match, and the order of these lines shows it.
  EXPECT_THAT(capture.Lines(),
              ElementsAre("+MsGetDeviceInfo", "Enumerate devices of LE_DEVICE interface class", "Call SetupDiEnumDeviceInfo",
                          "Call SetupDiGetDeviceRegistryPropertyA", std::string("BTHLE\\Dev_00aa00000010"),
                          "BDA match:  Call SetupDiGetDeviceRegistryPropertyA",
                          "+SetupDiGetDeviceRegistryPropertyA returns TRUE", "Return from MsGetDeviceInfo"));
}

TEST_F(MsDeviceInfoTest, TheClassicIdentityIsClassAndUtf8NameFromTheNameSpace) {
  // C3 A9 is one accented letter in UTF-8, and the name must come back as the same two bytes. The
  // space after \xA9 also ends the hex escape.
  m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) { d.name = "Caf\xC3\xA9 headset"; });
  debug::ScopedCapture capture;
  DEV_CLASS dc = {};
  BD_NAME name = {};
  ASSERT_EQ(MsGetDeviceInfo(kHeadsetBda, dc, name), 1);
  EXPECT_EQ(dc[0], 0x24);
  EXPECT_EQ(dc[1], 0x04);
  EXPECT_EQ(dc[2], 0x04);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "Caf\xC3\xA9 headset");
  EXPECT_THAT(capture.Lines(), ElementsAre("+MsGetDeviceInfo", "Is not Win8 or LE device.", "-MsGetDeviceInfo"));
  EXPECT_EQ(MsGetDeviceInfo(kUnknownBda, dc, name), 0);
  // The closing line is printed on failure too. The capture now holds two calls, so only its last
  // line is checked.
  EXPECT_EQ(capture.Lines().back(), "-MsGetDeviceInfo");
}

TEST_F(MsDeviceInfoTest, StateAnswersForLowEnergyClassicAndNotLoaded) {
  m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) { d.paired = false; });
  // The headset is remembered without being paired, so its two answers differ. The computer is
  // known but neither paired nor remembered, and both questions give ERROR_NOT_AUTHENTICATED;
  // ERROR_NOT_FOUND is kept for addresses Windows has no record of.
  const struct {
    const BYTE* bda;
    DWORD authenticated;
    DWORD remembered;
  } cases[] = {
      {kTagBda, ERROR_SUCCESS, ERROR_SUCCESS},
      {kPhoneBda, ERROR_SUCCESS, ERROR_SUCCESS},
      {kHeadsetBda, ERROR_NOT_AUTHENTICATED, ERROR_SUCCESS},
      {kComputerBda, ERROR_NOT_AUTHENTICATED, ERROR_NOT_AUTHENTICATED},
      {kUnknownBda, ERROR_NOT_FOUND, ERROR_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MSIsAutenicated(c.bda), c.authenticated);
    EXPECT_EQ(MSIsRemembered(c.bda), c.remembered);
  }
  EXPECT_EQ(MsIsLeDevice(kTagBda), 1);
  EXPECT_EQ(MsIsLeDevice(kPhoneBda), 0);
  sim::PlatformSwitches none;
  none.bthpropsLibrary = none.irpropsLibrary = false;
  Install(none);
  EXPECT_EQ(MSIsAutenicated(kPhoneBda), ERROR_GEN_FAILURE);
  // The low-energy answer does not depend on the Bluetooth library, so it still succeeds where the
  // classic one fails.
  EXPECT_EQ(MSIsAutenicated(kTagBda), ERROR_SUCCESS);
}

TEST_F(MsDeviceInfoTest, ConnectionUnbondingAndNamesChangeTheWindowsRecords) {
  EXPECT_EQ(MS_IsAclConnectionUp(kPhoneBda), 1);
  EXPECT_EQ(MS_IsAclConnectionUp(kHeadsetBda), 0);
  EXPECT_EQ(MS_IsAclConnectionUp(kUnknownBda), 0);
  EXPECT_EQ(MSUnbond(kHeadsetBda), 1);
  EXPECT_FALSE(m_world->Device(kHeadset)->paired);
  // The first call already removed the pairing, so there is nothing left to undo and the result is
  // 0.
  EXPECT_EQ(MSUnbond(kHeadsetBda), 0);
  EXPECT_EQ(MSResolveName(kPhoneBda), 1);
  EXPECT_EQ(m_world->Device(kPhone)->name, "Mira's phone");
  EXPECT_EQ(MSSetRemoteDeviceName(kPhoneBda, u"Work phone"), 1);
  EXPECT_EQ(m_world->Device(kPhone)->name, "Work phone");
  // 300 characters are cut to 247, because the 248 of a Windows device name include the
  // terminator.
  const std::u16string longName(300, u'w');
  EXPECT_EQ(MSSetRemoteDeviceName(kPhoneBda, longName.c_str()), 1);
  EXPECT_EQ(m_world->Device(kPhone)->name, std::string(247, 'w'));
  EXPECT_EQ(MSResolveName(kUnknownBda), 0);
}

TEST_F(MsDeviceInfoTest, LowEnergyServiceInterfacesCarryTheAddress) {
  m_world->UpdateDevice(kTag, [](sim::RemoteDevice& d) { d.services.push_back(sim::Service{0x1802, "", 0, 0, true, {}}); });
  // A 16-bit service number becomes a GUID by going into the first field of the Bluetooth base
  // UUID: 0x1802 gives 00001802-0000-1000-8000-00805F9B34FB.
  const GUID alert{0x00001802, 0, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  const GUID linkLoss{0x00001803, 0, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  EXPECT_EQ(IsBleServiceSupported(kTagBda, alert), 1);
  EXPECT_EQ(IsBleServiceSupported(kTagBda, linkLoss), 0);
  // A classic address has no low-energy service interface to match, so the answer is 0.
  EXPECT_EQ(IsBleServiceSupported(kPhoneBda, alert), 0);
}

}  // namespace
}  // namespace zel::stack::testing
