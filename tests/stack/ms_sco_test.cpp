// The audio channels over the audio device: control blocks, channel requests, events, voice
// demand and audio data.
#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/bluetooth/audio_device.h"
#include "sim/audio_driver.h"
#include "stack/btm_if_sco.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

void OnConnect(UINT16 index) { Record("connect " + std::to_string(index)); }
void OnDisconnect(UINT16 index) { Record("disconnect " + std::to_string(index)); }
void OnVoiceDemand(BYTE* addr, UINT8 a, UINT8 b, UINT8 c) {
  Record("voice " + Hex(addr, 6) + " " + std::to_string(a) + std::to_string(b) + std::to_string(c));
}

class MsScoTest : public DriverClientTest {
 protected:
  static size_t Count(DWORD code) {
    size_t n = 0;
    for (const auto& r : bluetooth::AudioDeviceRequests()) n += r.code == code ? 1 : 0;
    return n;
  }
};

TEST_F(MsScoTest, AudioDataGoesInChunksOfAtMost1920Bytes) {
  ASSERT_NE(ms_av_open_data_handle(), INVALID_HANDLE_VALUE);
  std::vector<BYTE> audio(4000, 0x55);
  ms_av_send_data(audio.data(), static_cast<DWORD>(audio.size()));
  EXPECT_EQ(sim::TheAudioDriver().AudioChunks(), (std::vector<size_t>{1920, 1920, 160}));
  ms_av_send_data(audio.data(), 0);
  EXPECT_EQ(sim::TheAudioDriver().AudioChunks().size(), 3u);
}

TEST_F(MsScoTest, AudioDataStopsAtTheFirstFailedChunk) {
  m_world->SetFault(sim::kAudioDataFailAfterFault, std::int64_t{1});
  LogCapture log;
  ASSERT_NE(ms_av_open_data_handle(), INVALID_HANDLE_VALUE);
  std::vector<BYTE> audio(5000);
  ms_av_send_data(audio.data(), static_cast<DWORD>(audio.size()));
  EXPECT_EQ(Count(ZELAVDT_AUDIO_DATA), 2u);  // the second fails, the third is dropped
  EXPECT_TRUE(log.Contains("***** ms_av_send_data: DeviceIoControl failed, GetLastError = 31 (0x1f)"));
}

TEST_F(MsScoTest, AudioDataWithoutHandleIsLoggedAndDropped) {
  LogCapture log;
  BYTE audio[10] = {};
  ms_av_send_data(audio, sizeof audio);
  EXPECT_TRUE(log.Contains("ms_av_send_data. invalid handle. len=10"));
  EXPECT_EQ(Count(ZELAVDT_AUDIO_DATA), 0u);
}

TEST_F(MsScoTest, LogShowsAddressAsTwoLittleEndianNumbers) {
  LogCapture log;
  const BYTE address[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(ms_allocate_sco_control_block(address), 0);
  EXPECT_TRUE(log.Contains("ms_allocate_sco_control_block: BD_ADDR 554433221100"));
}

TEST_F(MsScoTest, AFourthAddressGetsNoBlockAndTheZeroAddressNone) {
  const BYTE a[4][6] = {{1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 2}, {1, 0, 0, 0, 0, 3}, {1, 0, 0, 0, 0, 4}};
  for (int i = 0; i < 3; ++i) {
    tMS_SCO_CB* b = ms_sco_get_empty(a[i]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->slot, i);
  }
  EXPECT_EQ(ms_sco_get_empty(a[3]), nullptr);
  EXPECT_EQ(ms_sco_get_empty(a[0]), nullptr);  // taken already
  const BYTE zero[6] = {};
  EXPECT_EQ(ms_sco_find(zero), nullptr);  // a free block is not the zero address's block
  EXPECT_EQ(ms_sco_connect(zero, TRUE, OnConnect, OnDisconnect), nullptr);
}

TEST_F(MsScoTest, OriginatingConnectOpensTheChannelAndCloseCallsBack) {
  ms_allocate_sco_control_block(kPhoneBda);
  tMS_SCO_CB* block = ms_sco_connect(kPhoneBda, TRUE, OnConnect, OnDisconnect);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->connected, 1u);
  const auto channels = sim::TheAudioDriver().Channels();
  ASSERT_EQ(channels.count(kPhone), 1u);
  EXPECT_TRUE(channels.at(kPhone).open);
  ms_sco_delete(block, FALSE);
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"disconnect 3"}));
  EXPECT_TRUE(ms_sco_is_empty_address(block));
  EXPECT_TRUE(sim::TheAudioDriver().Channels().empty());
}

TEST_F(MsScoTest, FailedOpenOnTheOriginatingSideLeavesTheBlockFree) {
  // The headset is not connected: the audio device refuses the channel.
  ms_allocate_sco_control_block(kHeadsetBda);
  EXPECT_EQ(ms_sco_connect(kHeadsetBda, TRUE, OnConnect, OnDisconnect), nullptr);
  EXPECT_EQ(ms_sco_find(kHeadsetBda), nullptr);
  EXPECT_TRUE(CallbackRecorder::Get().Lines().empty());
}

TEST_F(MsScoTest, ClosingAFreeOrUnconnectedBlockSendsNothing) {
  tMS_SCO_CB* block = ms_sco_get_empty(kPhoneBda);
  ASSERT_NE(block, nullptr);
  ms_sco_close_channel(block, FALSE);  // claimed, not connected
  ms_sco_delete(block, FALSE);
  ms_sco_close_channel(block, FALSE);  // free
  EXPECT_EQ(Count(ZELAVDT_SCO_CLOSE_CHANNEL), 0u);
  EXPECT_TRUE(CallbackRecorder::Get().Lines().empty());
}

TEST_F(MsScoTest, EventsForAnAddressWithoutBlockAnswerInvalidArgument) {
  EXPECT_EQ(ms_sco_connect_event(kPhoneBda), E_INVALIDARG);
  EXPECT_EQ(ms_sco_disconnect_event(kPhoneBda), E_INVALIDARG);
  EXPECT_TRUE(CallbackRecorder::Get().Lines().empty());
}

TEST_F(MsScoTest, EventsUseTheBlockCallbacksElseTheDefaults) {
  ms_sco_set_default_callbacks(
      [](UINT16 i) { Record("default connect " + std::to_string(i)); },
      [](UINT16 i) { Record("default disconnect " + std::to_string(i)); });
  ms_sco_get_empty(kHeadsetBda);
  EXPECT_EQ(ms_sco_connect_event(kHeadsetBda), S_OK);
  EXPECT_EQ(ms_sco_disconnect_event(kHeadsetBda), S_OK);
  ms_allocate_sco_control_block(kPhoneBda);
  ms_sco_connect(kPhoneBda, FALSE, OnConnect, OnDisconnect);
  EXPECT_EQ(ms_sco_connect_event(kPhoneBda), S_OK);
  EXPECT_EQ(CallbackRecorder::Get().Lines(),
            (std::vector<std::string>{"default connect 3", "default disconnect 3", "connect 4"}));
}

TEST_F(MsScoTest, DisconnectEventThenRemoveCallsTheDisconnectCallbackOnce) {
  UseWindowsStack();
  UINT16 index = 0;
  ASSERT_EQ(BTM_CreateSco(kPhoneBda, TRUE, 0, &index, OnConnect, OnDisconnect), 0);
  ASSERT_EQ(index, 3);
  EXPECT_EQ(ms_sco_disconnect_event(kPhoneBda), S_OK);
  EXPECT_EQ(BTM_RemoveSco(index), 0);
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"disconnect 3"}));
  EXPECT_EQ(ms_sco_find(kPhoneBda), nullptr);
}

TEST_F(MsScoTest, VoiceDemandGoesToTheRegisteredCallback) {
  EXPECT_EQ(ms_sco_connect_request(kPhoneBda, 7), E_INVALIDARG);
  BTM_RegisterVoiceDemandNotification(OnVoiceDemand);
  EXPECT_TRUE(ms_sco_has_voice_demand_callback());
  EXPECT_EQ(ms_sco_connect_request(kPhoneBda, 7), S_OK);
  EXPECT_EQ(ms_sco_disconnect_request(kPhoneBda, 9), S_OK);
  EXPECT_EQ(CallbackRecorder::Get().Lines(),
            (std::vector<std::string>{"voice 025a11c01001 117", "voice 025a11c01001 109"}));
  BTM_RegisterVoiceDemandNotification(nullptr);
  EXPECT_EQ(ms_sco_disconnect_request(kPhoneBda, 9), E_INVALIDARG);
}

TEST_F(MsScoTest, StreamingStatusReportsEitherStream) {
  BOOL capture = 77, render = 77;
  EXPECT_FALSE(ms_sco_streaming_status(&capture, &render));
  EXPECT_EQ(capture, FALSE);
  EXPECT_EQ(render, FALSE);
  auto scenario = m_world->Snapshot();
  scenario.drivers.audio.render = true;
  ASSERT_TRUE(m_world->Load(scenario));
  EXPECT_TRUE(ms_sco_streaming_status(&capture, &render));
  EXPECT_EQ(render, TRUE);
}

TEST_F(MsScoTest, RequestsToAMissingAudioDeviceAnswerTheOpenError) {
  auto scenario = m_world->Snapshot();
  scenario.drivers.audio.present = false;
  ASSERT_TRUE(m_world->Load(scenario));
  BOOL capture = 77;
  EXPECT_FALSE(ms_sco_streaming_status(&capture, nullptr));
  EXPECT_EQ(capture, 77);  // not written on failure
  EXPECT_EQ(ms_register_sco_channel(kPhoneBda), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(MsScoTest, RegisterSendsTheWindowsAddress) {
  EXPECT_EQ(ms_register_sco_channel(kPhoneBda), S_OK);
  const auto requests = bluetooth::AudioDeviceRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, ZELAVDT_SCO_REGISTER_CHANNEL);
  EXPECT_EQ(requests[0].input, (std::vector<BYTE>{0x01, 0x10, 0xC0, 0x11, 0x5A, 0x02, 0, 0}));
}

TEST_F(MsScoTest, VolumeLevelsAndPinRequestsAreForwarded) {
  EXPECT_EQ(ms_forward_volume_level(1, 2, 3, 4), 0);  // no callback: nothing happens
  ms_sco_set_volume_level_callback([](UINT32 a, UINT32 b, UINT32 c, UINT32 d) {
    Record("volume " + std::to_string(a + b + c + d));
  });
  EXPECT_EQ(ms_forward_volume_level(1, 2, 3, 4), 0);
  BYTE addr[6] = {}, cls[3] = {}, name[248] = {};
  EXPECT_EQ(ms_forward_pin_request(addr, cls, name), 6);
  BTM_SecRegisterAuthenticationCallbacks([](BYTE*, BYTE*, BYTE*) -> UINT8 { return 42; }, nullptr);
  EXPECT_EQ(ms_forward_pin_request(addr, cls, name), 42);
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"volume 10"}));
}

}  // namespace
}  // namespace zel::stack::testing
