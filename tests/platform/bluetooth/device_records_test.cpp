// Classic device records: searches by category, device information, renaming and removal, and
// the record-size checks every call makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/win_error.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {
using ::testing::ElementsAreArray;

// Adds a low energy tag to the built-in world. The classic calls must leave it out, so the
// expected lists below don't contain it.
class DeviceRecordsTest : public BluetoothPlatformTest {
 protected:
  void SetUp() override {
    BluetoothPlatformTest::SetUp();
    sim::RemoteDevice tag;
    tag.address = 0x00AA00000010;
    tag.name = "Key tag";
    // Paired and remembered, so the tag would match those search categories if its being low
    // energy didn't exclude it.
    tag.lowEnergy = tag.paired = tag.remembered = true;
    ASSERT_TRUE(m_world->AddDevice(tag));
  }

  // Runs a whole search and returns the addresses in the order found. A search without matches
  // gives no handle but ERROR_NO_MORE_ITEMS, which is checked here and returned as an empty list.
  std::vector<sim::Address> Search(BOOL authenticated, BOOL remembered, BOOL unknown, BOOL connected) {
    BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
    params.dwSize = sizeof params;
    params.fReturnAuthenticated = authenticated;
    params.fReturnRemembered = remembered;
    params.fReturnUnknown = unknown;
    params.fReturnConnected = connected;
    BLUETOOTH_DEVICE_INFO info = DeviceRecord(0);
    std::vector<sim::Address> found;
    HBLUETOOTH_DEVICE_FIND find = BluetoothFindFirstDevice(&params, &info);
    if (find == nullptr) {
      EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
      return found;
    }
    // The opening call has already filled info with the first device, so it is stored before the
    // next one is asked for.
    do found.push_back(info.Address.ullLong);
    while (BluetoothFindNextDevice(find, &info));
    // Checked before the search is closed, as the last error should still be the one that ended
    // the loop.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(BluetoothFindDeviceClose(find));
    return found;
  }
};

// The categories add up, and a device matching several is listed once: the phone is authenticated,
// remembered and connected, yet the search with all four flags returns three devices. With no flag
// set nothing matches. The comparison also fixes the order.
TEST_F(DeviceRecordsTest, ASearchReturnsTheClassicDevicesOfAnyCategoryAskedFor) {
  const struct {
    BOOL authenticated, remembered, unknown, connected;
    std::vector<sim::Address> found;
  } cases[] = {
      {TRUE, FALSE, FALSE, FALSE, {kPhone, kHeadset}},
      {FALSE, TRUE, FALSE, FALSE, {kPhone, kHeadset}},
      {FALSE, FALSE, TRUE, FALSE, {kComputer}},
      {FALSE, FALSE, FALSE, TRUE, {kPhone}},
      {TRUE, TRUE, TRUE, TRUE, {kPhone, kHeadset, kComputer}},
      {FALSE, FALSE, FALSE, FALSE, {}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Search(c.authenticated, c.remembered, c.unknown, c.connected), ElementsAreArray(c.found));
  // Without a radio even the widest search ends with ERROR_NO_MORE_ITEMS, as Search itself checks.
  m_world->SetRadio(std::nullopt);
  EXPECT_TRUE(Search(TRUE, TRUE, TRUE, TRUE).empty());
}

TEST_F(DeviceRecordsTest, ADeviceThatLeavesDuringASearchIsSkipped) {
  BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
  params.dwSize = sizeof params;
  params.fReturnRemembered = TRUE;
  params.fReturnUnknown = TRUE;
  BLUETOOTH_DEVICE_INFO info = DeviceRecord(0);
  HBLUETOOTH_DEVICE_FIND find = BluetoothFindFirstDevice(&params, &info);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(info.Address.ullLong, kPhone);
  // The headset would have come next after the phone. It is removed while the search is open, so
  // the next call has to pass over it and return the computer.
  m_world->RemoveDevice(kHeadset);
  ASSERT_TRUE(BluetoothFindNextDevice(find, &info));
  EXPECT_EQ(info.Address.ullLong, kComputer);
  BluetoothFindDeviceClose(find);
}

TEST_F(DeviceRecordsTest, RecordsOfTheWrongSizeAreRefused) {
  BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
  // The structure has 40 bytes, so 36 is refused. The right size is restored below before the
  // device record gets a wrong one, which leaves a single cause for each refusal.
  params.dwSize = 36;
  BLUETOOTH_DEVICE_INFO info = DeviceRecord(kPhone);
  EXPECT_EQ(BluetoothFindFirstDevice(&params, &info), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_REVISION_MISMATCH);
  params.dwSize = sizeof params;
  info.dwSize = 556;
  EXPECT_EQ(BluetoothFindFirstDevice(&params, &info), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_REVISION_MISMATCH);
  EXPECT_EQ(BluetoothGetDeviceInfo(nullptr, &info), ERROR_REVISION_MISMATCH);
  EXPECT_EQ(BluetoothUpdateDeviceRecord(&info), ERROR_REVISION_MISMATCH);
  // A missing record is an invalid parameter, as opposed to a record of the wrong size.
  EXPECT_EQ(BluetoothGetDeviceInfo(nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(DeviceRecordsTest, DeviceInformationDescribesTheDeviceAndOnlyClassicOnesAreKnown) {
  BLUETOOTH_DEVICE_INFO info = DeviceRecord(kPhone);
  HANDLE radio = OpenRadio();
  ASSERT_EQ(BluetoothGetDeviceInfo(radio, &info), ERROR_SUCCESS);
  CloseHandle(radio);
  EXPECT_EQ(info.dwSize, sizeof info);
  EXPECT_EQ(info.ulClassofDevice, 0x5A020Cu);
  EXPECT_TRUE(info.fConnected);
  EXPECT_TRUE(info.fRemembered);
  EXPECT_TRUE(info.fAuthenticated);
  EXPECT_EQ(std::u16string(info.szName), u"Mira's phone");
  // An address the world doesn't have and the low energy tag it does have get the same answer,
  // since neither is a known classic device.
  for (sim::Address other : {kUnknown, sim::Address{0x00AA00000010}}) {
    info = DeviceRecord(other);
    EXPECT_EQ(BluetoothGetDeviceInfo(nullptr, &info), ERROR_NOT_FOUND);
  }
  info = DeviceRecord(kPhone);
  // The handle was closed above, so the call must refuse it even though the record names a known
  // device.
  EXPECT_EQ(BluetoothGetDeviceInfo(radio, &info), ERROR_INVALID_HANDLE);
}

TEST_F(DeviceRecordsTest, LongNamesAreCutWithoutSplittingACharacter) {
  // The name field holds 248 units including the terminator, which leaves 247 for text. After 246
  // letters one unit is free, but the last character needs two, so it is dropped whole and 246
  // units remain.
  std::string name(246, 'a');
  name += "\xF0\x9F\x98\x80";  // one character outside the BMP: two UTF-16 units at 246 and 247
  m_world->UpdateDevice(kHeadset, [&](sim::RemoteDevice& d) { d.name = name; });
  BLUETOOTH_DEVICE_INFO info = DeviceRecord(kHeadset);
  ASSERT_EQ(BluetoothGetDeviceInfo(nullptr, &info), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(info.szName), std::u16string(246, u'a'));
}

TEST_F(DeviceRecordsTest, UpdatingARecordRenamesTheDeviceAndAnEmptyNameKeepsIt) {
  BLUETOOTH_DEVICE_INFO info = DeviceRecord(kHeadset);
  // The zeroed record has an empty name; the call succeeds and the stored name stays.
  EXPECT_EQ(BluetoothUpdateDeviceRecord(&info), ERROR_SUCCESS);
  EXPECT_EQ(m_world->Device(kHeadset)->name, "Studio Headset");
  std::u16string renamed = u"Caf\u00e9 headset";
  // Copies no terminator; the zeros already in the record provide it.
  std::copy(renamed.begin(), renamed.end(), info.szName);
  EXPECT_EQ(BluetoothUpdateDeviceRecord(&info), ERROR_SUCCESS);
  // The world keeps names in UTF-8, so the single UTF-16 unit 00E9 is stored as the two bytes C3
  // A9.
  EXPECT_EQ(m_world->Device(kHeadset)->name, "Caf\xC3\xA9 headset");
  info = DeviceRecord(kUnknown);
  EXPECT_EQ(BluetoothUpdateDeviceRecord(&info), ERROR_NOT_FOUND);
}

TEST_F(DeviceRecordsTest, RemovingADeviceForgetsItsPairingOnce) {
  BLUETOOTH_ADDRESS address{};
  address.ullLong = kHeadset;
  EXPECT_EQ(BluetoothRemoveDevice(&address), ERROR_SUCCESS);
  const auto headset = m_world->Device(kHeadset);
  EXPECT_FALSE(headset->paired || headset->remembered || headset->trusted);
  // The pairing is already gone, so a second removal finds nothing. The computer below gets the
  // same answer because it was not paired in the first place, though it is in the world.
  EXPECT_EQ(BluetoothRemoveDevice(&address), ERROR_NOT_FOUND);
  address.ullLong = kComputer;
  EXPECT_EQ(BluetoothRemoveDevice(&address), ERROR_NOT_FOUND);
  EXPECT_EQ(BluetoothRemoveDevice(nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(DeviceRecordsTest, TheCallsAreRecordedWithTheirSearchFlags) {
  // SetUp cleared the record of calls, so the first entry belongs to this search and the last one
  // to its closing.
  Search(FALSE, TRUE, FALSE, FALSE);
  const auto calls = ApiCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().function, "BluetoothFindFirstDevice");
  EXPECT_EQ(calls.front().detail, "dwSize=40 authenticated=0 remembered=1 unknown=0 connected=0 inquiry=0 null");
  EXPECT_EQ(calls.back().function, "BluetoothFindDeviceClose");
}

}  // namespace
}  // namespace zel::bluetooth::testing
