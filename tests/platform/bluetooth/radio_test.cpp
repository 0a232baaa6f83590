// Radios: the search and its record checks, the radio's information, the discoverable and
// connectable switches, and the radio handle's I/O controls.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/win_error.h"
#include "platform/bluetooth/bth_records.h"
#include "platform/file/device.h"
#include "platform/kernel/handle_table.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

// Drives the Bluetooth radio calls against m_world, the simulated world the fixture supplies, and
// compares what they return and the last error with the radio set there. RadioTest covers the
// search, the radio record and the two visibility switches, the last of these through a null radio
// handle. RadioControlTest adds a version record for the phone and a radio handle held open for
// the test, through which the I/O controls run. State flows both ways: tests alter the world and
// watch the API follow, or call the API and read the world back.
class RadioTest : public BluetoothPlatformTest {};

TEST_F(RadioTest, TheSearchFindsTheOneRadioWhileItIsOn) {
  // BLUETOOTH_FIND_RADIO_PARAMS is a single DWORD, so 4 is its proper size and 8 and 0 are
  // mismatches. The last two rows have a good size, so their error comes from the radio: one that
  // is switched off is reported just like one that is absent.
  const struct {
    DWORD size;
    bool radio;
    bool poweredOn;
    DWORD error;  // 0: found
  } cases[] = {
      {4, true, true, 0},
      {8, true, true, ERROR_REVISION_MISMATCH},
      {0, true, true, ERROR_REVISION_MISMATCH},
      {4, true, false, ERROR_NO_MORE_ITEMS},
      {4, false, true, ERROR_NO_MORE_ITEMS},
  };
  // Taken once before the loop, because the rows overwrite the world's radio. Every row then
  // starts from the original and not from what the row before it left.
  const auto radio = m_world->Radio();
  for (const auto& c : cases) {
    auto changed = radio;
    changed->poweredOn = c.poweredOn;
    m_world->SetRadio(c.radio ? changed : std::nullopt);
    BLUETOOTH_FIND_RADIO_PARAMS params{c.size};
    HANDLE handle = nullptr;
    // Neighbouring rows expect the same code, so a value left by the previous row could otherwise
    // pass for this one's.
    SetLastError(0);
    HBLUETOOTH_RADIO_FIND find = BluetoothFindFirstRadio(&params, &handle);
    if (c.error != 0) {
      EXPECT_EQ(find, nullptr) << c.size;
      EXPECT_EQ(GetLastError(), c.error) << c.size;
      continue;
    }
    ASSERT_NE(find, nullptr);
    HANDLE next = nullptr;
    // The first call has already handed out the single radio, so the next step ends the search
    // with ERROR_NO_MORE_ITEMS.
    EXPECT_FALSE(BluetoothFindNextRadio(find, &next));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(BluetoothFindRadioClose(find));
    // The first close used up the search handle, so a second one must be refused.
    EXPECT_FALSE(BluetoothFindRadioClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The radio handle is separate from the search handle: it is still open after the search is
    // closed, and the caller has to close it.
    EXPECT_TRUE(CloseHandle(handle));
  }
  // The last row left the world with no radio, yet the null record gives ERROR_INVALID_PARAMETER
  // and not ERROR_NO_MORE_ITEMS, so the argument check wins.
  HANDLE handle = nullptr;
  EXPECT_EQ(BluetoothFindFirstRadio(nullptr, &handle), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(RadioTest, RadioInformationComesFromTheWorldsRadio) {
  HANDLE radio = OpenRadio();
  BLUETOOTH_RADIO_INFO info{};
  info.dwSize = sizeof info;
  ASSERT_EQ(BluetoothGetRadioInfo(radio, &info), ERROR_SUCCESS);
  EXPECT_EQ(info.address.ullLong, kRadio);
  EXPECT_EQ(std::u16string(info.szName), u"WORKSTATION");
  EXPECT_EQ(info.ulClassofDevice, 0x120104u);
  EXPECT_EQ(info.manufacturer, 0x0123);
  EXPECT_EQ(info.lmpSubversion, 0x0220);
  // Four bytes less than the record's 520. The handle is still good here, so the size alone causes
  // the refusal.
  info.dwSize = 516;
  EXPECT_EQ(BluetoothGetRadioInfo(radio, &info), ERROR_REVISION_MISMATCH);
  // Restored so that the next two failures can come only from the handle.
  info.dwSize = sizeof info;
  EXPECT_EQ(BluetoothGetRadioInfo(nullptr, &info), ERROR_INVALID_HANDLE);
  CloseHandle(radio);
  EXPECT_EQ(BluetoothGetRadioInfo(radio, &info), ERROR_INVALID_HANDLE);  // closed: no longer a radio
}

TEST_F(RadioTest, DiscoveryNeedsIncomingConnectionsAndFaultsRefuseChanges) {
  // The starting state is connectable but not discoverable, and the steps below build on it in
  // order.
  EXPECT_FALSE(BluetoothIsDiscoverable(nullptr));
  EXPECT_TRUE(BluetoothIsConnectable(nullptr));
  EXPECT_TRUE(BluetoothEnableDiscovery(nullptr, TRUE));
  EXPECT_TRUE(m_world->Radio()->discoverable);
  EXPECT_TRUE(BluetoothIsDiscoverable(nullptr));
  EXPECT_TRUE(BluetoothEnableIncomingConnections(nullptr, FALSE));
  EXPECT_FALSE(BluetoothIsConnectable(nullptr));
  EXPECT_FALSE(BluetoothIsDiscoverable(nullptr)) << "refusing connections ends discovery";
  // Discovery is refused while connections are off. They are switched back on next, so that the
  // refusal after that can only come from the fault.
  EXPECT_FALSE(BluetoothEnableDiscovery(nullptr, TRUE));
  EXPECT_TRUE(BluetoothEnableIncomingConnections(nullptr, TRUE));
  m_world->SetFault("bluetooth.enableDiscovery.refuse", true);
  EXPECT_FALSE(BluetoothEnableDiscovery(nullptr, TRUE));
  // A refused call must leave the radio as it was, so the world is read as well as the return
  // value.
  EXPECT_FALSE(m_world->Radio()->discoverable);
  m_world->SetFault("bluetooth.enableIncomingConnections.refuse", true);
  EXPECT_FALSE(BluetoothEnableIncomingConnections(nullptr, FALSE));
  EXPECT_TRUE(m_world->Radio()->connectable);
  m_world->SetRadio(std::nullopt);
  EXPECT_FALSE(BluetoothIsConnectable(nullptr));
}

class RadioControlTest : public RadioTest {
 protected:
  // The base set-up has to run first, since m_world is used right after it.
  void SetUp() override {
    RadioTest::SetUp();
    // These versions differ from the radio's own (6 against 8, 0x1234 against 0x0220, 0x000F
    // against 0x0123), so an answer taken from the wrong side would show.
    m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) {
      d.version.lmpVersion = 6;
      d.version.lmpSubversion = 0x1234;
      d.version.manufacturer = 0x000F;
    });
    m_radio = OpenRadio();
  }
  void TearDown() override { CloseHandle(m_radio); }
  HANDLE m_radio = nullptr;
};

TEST_F(RadioControlTest, LocalInformationHoldsTheRadiosIdentityAndVersions) {
  BTH_LOCAL_RADIO_INFO info{};
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(m_radio, IOCTL_BTH_GET_LOCAL_INFO, nullptr, 0, &info, sizeof info, &returned, nullptr));
  EXPECT_EQ(returned, 292u);
  EXPECT_EQ(info.localInfo.address, kRadio);
  EXPECT_EQ(info.localInfo.classOfDevice, 0x120104u);
  // The name is narrow text here, while BluetoothGetRadioInfo gives the same name in UTF-16.
  EXPECT_STREQ(info.localInfo.name, "WORKSTATION");
  // An exact comparison, so it also proves that no discoverable flag is set.
  EXPECT_EQ(info.flags, LOCAL_RADIO_CONNECTABLE);
  EXPECT_EQ(info.hciVersion, 8);
  EXPECT_EQ(info.hciRevision, 0x0100);
  // Fields of the packed record are copied out before they are compared.
  EXPECT_EQ(UCHAR{info.radioInfo.lmpVersion}, 8);
  EXPECT_EQ(USHORT{info.radioInfo.lmpSubversion}, 0x0220);
  EXPECT_EQ(USHORT{info.radioInfo.mfg}, 0x0123);
  // One byte less than the 292 the full record takes; a partial record is not accepted.
  EXPECT_FALSE(DeviceIoControl(m_radio, IOCTL_BTH_GET_LOCAL_INFO, nullptr, 0, &info, 291, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(RadioControlTest, RemoteInformationIsTheDevicesVersionsAndChecksItsInput) {
  BTH_RADIO_INFO info{};
  DWORD returned = 0;
  BTH_ADDR phone = kPhone;
  ASSERT_TRUE(DeviceIoControl(m_radio, IOCTL_BTH_GET_RADIO_INFO, &phone, sizeof phone, &info, sizeof info, &returned,
                              nullptr));
  // The packed record is 8 bytes of features, two 2-byte numbers and a 1-byte version: 8 + 2 + 2 +
  // 1 = 13.
  EXPECT_EQ(returned, 13u);
  EXPECT_EQ(UCHAR{info.lmpVersion}, 6);
  EXPECT_EQ(USHORT{info.lmpSubversion}, 0x1234);
  EXPECT_EQ(USHORT{info.mfg}, 0x000F);
  // Each row spoils one part of the good call above: an unknown address, 6 input bytes where an
  // address takes 8, 12 output bytes where the record takes 13, and an unsupported control code.
  const struct {
    BTH_ADDR address;
    DWORD inSize;
    DWORD outSize;
    DWORD code;
    DWORD error;
  } cases[] = {
      {kUnknown, 8, 13, IOCTL_BTH_GET_RADIO_INFO, ERROR_NOT_FOUND},
      {kPhone, 6, 13, IOCTL_BTH_GET_RADIO_INFO, ERROR_INVALID_PARAMETER},
      {kPhone, 8, 12, IOCTL_BTH_GET_RADIO_INFO, ERROR_INSUFFICIENT_BUFFER},
      {kPhone, 8, 13, CTL_CODE(FILE_DEVICE_BLUETOOTH, 0x7F, METHOD_BUFFERED, FILE_ANY_ACCESS), ERROR_INVALID_FUNCTION},
  };
  for (const auto& c : cases) {
    BTH_ADDR address = c.address;
    EXPECT_FALSE(DeviceIoControl(m_radio, c.code, &address, c.inSize, &info, c.outSize, &returned, nullptr));
    EXPECT_EQ(GetLastError(), c.error) << c.code << " " << c.inSize << " " << c.outSize;
  }
}

}  // namespace
}  // namespace zel::bluetooth::testing
