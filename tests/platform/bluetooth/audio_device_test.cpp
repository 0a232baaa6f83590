// The audio driver stand-in: sizes, channels and the sink.
#include <gtest/gtest.h>

#include "platform/bluetooth/audio_device.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "sim/audio_driver.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

class AudioDeviceTest : public BluetoothPlatformTest {
 protected:
  DWORD Ask(DWORD code, std::vector<BYTE> in, DWORD outSize, std::vector<BYTE>* reply = nullptr) {
    const HANDLE h = CreateFileW(ZEL_AUDIO_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    std::vector<BYTE> out(outSize);
    DWORD got = 0;
    const BOOL ok =
        DeviceIoControl(h, code, in.data(), static_cast<DWORD>(in.size()), out.data(), outSize, &got, nullptr);
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (reply != nullptr) *reply = std::vector<BYTE>(out.begin(), out.begin() + (ok ? got : 0));
    return error;
  }
};

const std::vector<BYTE> kPhoneAddress = {0x01, 0x10, 0xC0, 0x11, 0x5A, 0x02, 0, 0};
const std::vector<BYTE> kHeadsetAddress = {0x01, 0x20, 0xC0, 0x11, 0x5A, 0x02, 0, 0};

TEST_F(AudioDeviceTest, ChannelsOpenOnlyToConnectedDevices) {
  EXPECT_EQ(Ask(ZELAVDT_SCO_OPEN_CHANNEL, kHeadsetAddress, 0), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(Ask(ZELAVDT_SCO_OPEN_CHANNEL, kPhoneAddress, 0), 0u);
  EXPECT_TRUE(sim::TheAudioDriver().Channels().at(kPhone).open);
  EXPECT_EQ(Ask(ZELAVDT_SCO_CLOSE_CHANNEL, kPhoneAddress, 0), 0u);
  EXPECT_EQ(Ask(ZELAVDT_SCO_CLOSE_CHANNEL, kPhoneAddress, 0), ERROR_DEVICE_NOT_CONNECTED);
  m_world->SetFault(kAudioOpenScoErrorFault, std::int64_t{ERROR_BUSY});
  EXPECT_EQ(Ask(ZELAVDT_SCO_OPEN_CHANNEL, kPhoneAddress, 0), ERROR_BUSY);
}

TEST_F(AudioDeviceTest, SizesAreChecked) {
  EXPECT_EQ(Ask(ZELAVDT_SCO_OPEN_CHANNEL, {1, 2, 3}, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ZELAVDT_AUDIO_DATA, std::vector<BYTE>(1921), 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ZELAVDT_AUDIO_DATA, std::vector<BYTE>(1920), 0), 0u);
  EXPECT_EQ(Ask(ZELAVDT_SCO_STREAMING_STATUS, {}, 7), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(Ask(ZELAVDT_SCO_SET_PARS, std::vector<BYTE>(27), 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Ask(0xF8ED0FFCu, {}, 0), ERROR_INVALID_FUNCTION);
  EXPECT_EQ(sim::TheAudioDriver().AudioChunks(), std::vector<size_t>{1920});
}

TEST_F(AudioDeviceTest, CapabilitiesAreTheRadiosFeatures) {
  std::vector<BYTE> reply;
  ASSERT_EQ(Ask(ZELAVDT_GET_LOCAL_RADIO_CAPS, {}, 8, &reply), 0u);
  EXPECT_EQ(reply, (std::vector<BYTE>{0xBF, 0xFE, 0x8F, 0xFE, 0xDB, 0xFF, 0x7B, 0x87}));
  m_world->SetRadioPower(false);
  EXPECT_EQ(Ask(ZELAVDT_GET_LOCAL_RADIO_CAPS, {}, 8), ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(AudioDeviceTest, AnAbsentDriverCannotBeOpened) {
  auto scenario = m_world->Snapshot();
  scenario.drivers.audio.present = false;
  ASSERT_TRUE(m_world->Load(scenario));
  EXPECT_EQ(Ask(ZELAVDT_SCO_STREAMING_STATUS, {}, 8), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zel::bluetooth::testing
