// SCO and eSCO links through the driver client, on the driver and on the Windows stack.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/win_error.h"
#include "sim/audio_driver.h"
#include "stack/btm_if_sco.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

// Creates, reads and removes SCO links on both stacks, with OnConnect and OnDisconnect noting the
// link index in the shared recorder. On the driver a link event travels through the reader thread,
// so a test needs btm_if_register(true) and has to wait for the line. On the Windows stack the
// callbacks have run by the time the call returns, and Lines is read directly. Requests are
// compared byte for byte, as given either to the stack driver or to the audio device.
void OnConnect(UINT16 index) { Record("connect " + std::to_string(index)); }
void OnDisconnect(UINT16 index) { Record("disconnect " + std::to_string(index)); }

class ScoTest : public DriverClientTest {};

TEST_F(ScoTest, DriverLinkComesUpAndGoesDownThroughTheReader) {
  ASSERT_TRUE(btm_if_register(true));
  // A starting value that is no expected index shows that the call wrote its output.
  UINT16 index = 0xdead;
  EXPECT_EQ(BTM_CreateSco(kPhoneBda, TRUE, 0x0004, &index, OnConnect, OnDisconnect), BTM_IF_CMD_STARTED);
  EXPECT_EQ(index, 0);
  // Six address bytes, 01 for TRUE, 0400 for the packet types 0x0004 with the low byte first, then
  // three zero bytes: twelve in total.
  EXPECT_EQ(Hex(Sent(IOCTL_BTM_CREATE_SCO).at(0).data(), 12), "025a11c0100101040000" "0000");
  // The link's address and handle are read only after the connect event has been handled. The same
  // holds for the disconnect below, after which the handle reads 65535 and the address is null.
  EXPECT_EQ(CallbackRecorder::Get().WaitFor(1), (std::vector<std::string>{"connect 0"}));
  EXPECT_EQ(Hex(BTM_ReadScoBdAddr(0), 6), "025a11c01001");
  EXPECT_EQ(BTM_ReadScoHandle(0), 0x0100);
  EXPECT_EQ(BTM_RemoveSco(0), 0);
  EXPECT_EQ(CallbackRecorder::Get().WaitFor(2), (std::vector<std::string>{"connect 0", "disconnect 0"}));
  EXPECT_EQ(BTM_ReadScoHandle(0), 65535);
  EXPECT_EQ(BTM_ReadScoBdAddr(0), nullptr);
}

TEST_F(ScoTest, AFailedCreationAnswersFailureWithAnIndexNoCallTakes) {
  ASSERT_TRUE(btm_if_register(false));
  m_world->SetFault("kernel.createSco.error", std::int64_t{ERROR_GEN_FAILURE});
  UINT16 index = 0;
  EXPECT_EQ(BTM_CreateSco(kPhoneBda, TRUE, 0, &index, OnConnect, OnDisconnect), BTM_IF_REQUEST_FAILED);
  // The index was 0, a usable link number, so the failure has to overwrite it. A caller that
  // passes the result on regardless gets an illegal-value answer instead of touching link 0.
  EXPECT_EQ(index, BTM_INVALID_SCO_INDEX);
  EXPECT_EQ(BTM_RemoveSco(index), BTM_IF_ILLEGAL_VALUE);
  EXPECT_EQ(BTM_ReadScoBdAddr(index), nullptr);
  EXPECT_EQ(btm_if_read_mask(), 0u);
}

TEST_F(ScoTest, TheDriversRefusalKeepsNoCallbacks) {
  ASSERT_TRUE(btm_if_register(false));
  UINT16 index = 0;
  // The driver received this request and turned it down, which gives BTM_IF_WRONG_MODE. A request
  // that fails outright gives BTM_IF_REQUEST_FAILED, as in the test above. Either way the
  // callbacks are dropped, so the mask stays 0.
  EXPECT_EQ(BTM_CreateSco(kHeadsetBda, TRUE, 0, &index, OnConnect, OnDisconnect), BTM_IF_WRONG_MODE);
  EXPECT_EQ(index, BTM_INVALID_SCO_INDEX);
  EXPECT_EQ(btm_if_read_mask(), 0u);
  m_world->SetFault("kernel.removeSco.error", std::int64_t{ERROR_GEN_FAILURE});
  // Index 1 passes the range check and reaches the driver, so the result is the request's failure
  // and not BTM_IF_ILLEGAL_VALUE.
  EXPECT_EQ(BTM_RemoveSco(1), BTM_IF_REQUEST_FAILED);
}

TEST_F(ScoTest, WindowsStackAnyAddressIsIndexSixAndRemovingItDoesNothing) {
  UseWindowsStack();
  UINT16 index = 0;
  // With a null address no link is opened: the call only leaves its callbacks as the defaults for
  // incoming links, which is why neither driver sees a request.
  EXPECT_EQ(BTM_CreateSco(nullptr, FALSE, 0, &index, OnConnect, OnDisconnect), 0);
  EXPECT_EQ(index, BTM_ANY_SCO_INDEX);
  EXPECT_EQ(BTM_RemoveSco(index), 0);
  EXPECT_TRUE(bluetooth::AudioDeviceRequests().empty());
  EXPECT_TRUE(bluetooth::StackDriverRequests().empty());
  // An incoming link to a block without callbacks reaches the defaults.
  ms_allocate_sco_control_block(kHeadsetBda);
  EXPECT_EQ(ms_sco_connect_event(kHeadsetBda), S_OK);
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"connect 3"}));
}

TEST_F(ScoTest, WindowsStackFailedConnectCallsBackWithTheInvalidIndex) {
  UseWindowsStack();
  UINT16 index = 0;
  EXPECT_EQ(BTM_CreateSco(kHeadsetBda, TRUE, 0, &index, OnConnect, OnDisconnect), BTM_IF_REQUEST_FAILED);
  EXPECT_EQ(index, BTM_INVALID_SCO_INDEX);
  // The disconnect callback runs even though the link never came up, and it gets 65535, the
  // invalid index. The control block made for the attempt is gone afterwards, so the address can
  // be tried again.
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"disconnect 65535"}));
  EXPECT_EQ(ms_sco_find(kHeadsetBda), nullptr);
}

TEST_F(ScoTest, WindowsStackBlocksAnswerTheirAddress) {
  UseWindowsStack();
  UINT16 index = 0;
  ASSERT_EQ(BTM_CreateSco(kPhoneBda, TRUE, 0, &index, OnConnect, OnDisconnect), 0);
  // The first control block has index 3 on this stack, while the driver's first link is 0.
  EXPECT_EQ(index, 3);
  EXPECT_EQ(Hex(BTM_ReadScoBdAddr(3), 6), "025a11c01001");
  EXPECT_EQ(BTM_ReadScoBdAddr(7), nullptr);
  EXPECT_EQ(BTM_RemoveSco(3), 0);
  // Only the disconnect is recorded: a creation that returns 0 has succeeded at once and ran no
  // connect callback here.
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"disconnect 3"}));
}

TEST_F(ScoTest, WindowsStackEScoModesGoToTheAudioDevice) {
  UseWindowsStack();
  // Null parameters select defaults: 401f0000 is 0x1f40 = 8000 for both bandwidths, followed by
  // ffff, 4 and 0x60.
  EXPECT_EQ(BTM_SetEScoMode(BTM_LINK_TYPE_SCO, nullptr), 0);
  EXPECT_EQ(Hex(sim::TheAudioDriver().ScoParameters().data(), 28),
            "401f0000401f0000ffff040060000000000000000000000000000000");
  // The audio device gets another layout than this structure: 16000 becomes 803e0000, 12000
  // e02e0000 and 10 0a00. The last field then moves ahead of 0x0043, and its 0xFFFF arrives as
  // 003f.
  const tBTM_ESCO_PARAMS parms{16000, 12000, 10, 0x0043, 2, 0, 0xFFFF};
  EXPECT_EQ(BTM_SetEScoMode(BTM_LINK_TYPE_ESCO, &parms), 0);
  EXPECT_EQ(Hex(sim::TheAudioDriver().ScoParameters().data(), 28),
            "803e0000e02e00000a003f004300000002000000" "0000000000000000");
  EXPECT_EQ(BTM_SetEScoMode(1, &parms), BTM_IF_WRONG_MODE);
  m_world->SetFault("audio.setParameters.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_EQ(BTM_SetEScoMode(BTM_LINK_TYPE_SCO, nullptr), BTM_IF_WRONG_MODE);
  // The device is taken out by loading an edited snapshot of the world. A missing device answers
  // BTM_IF_ILLEGAL_VALUE, a present one that fails BTM_IF_WRONG_MODE.
  auto scenario = m_world->Snapshot();
  scenario.drivers.audio.present = false;
  ASSERT_TRUE(m_world->Load(scenario));
  EXPECT_EQ(BTM_SetEScoMode(BTM_LINK_TYPE_SCO, nullptr), BTM_IF_ILLEGAL_VALUE);
  EXPECT_EQ(BTM_EScoRegisterEvents(0, nullptr), 0);
  EXPECT_EQ(BTM_EScoRegisterEvents(3, nullptr), BTM_IF_ILLEGAL_VALUE);
}

TEST_F(ScoTest, DriverEScoRequestsCarryTheirFields) {
  ASSERT_TRUE(btm_if_register(false));
  const tBTM_ESCO_PARAMS parms{8000, 8000, 7, 0x0060, 1, 0, 0x0038};
  EXPECT_EQ(BTM_SetEScoMode(BTM_LINK_TYPE_ESCO, &parms), 0);
  // The driver's record keeps the structure's own field order, packed without gaps: 3 leading
  // bytes, 8 of bandwidths, 2 + 2 + 1 + 1 + 2 for the rest and 9 zero bytes make 28.
  EXPECT_EQ(Hex(Sent(IOCTL_BTM_SET_ESCO_MODE).at(0).data(), 28),
            "000002" "401f0000401f0000" "0700" "6000" "01" "00" "3800" "000000000000000000");
  tBTM_ESCO_DATA data{};
  EXPECT_EQ(BTM_ReadEScoLinkParms(0, &data), 0);
  EXPECT_EQ(Hex(data.bandwidths, 8), "401f0000401f0000");
  EXPECT_EQ(BTM_ChangeEScoLinkParms(1, 0x01020304, 0x0506), 0);
  const auto change = Sent(IOCTL_BTM_CHG_ESCO_LPARAMS).at(0);
  // The two values follow each other from offset 19, low byte first: 0x01020304 gives 04030201 and
  // 0x0506 gives 0605.
  EXPECT_EQ(Hex(&change[19], 6), "040302010605");
  EXPECT_EQ(BTM_EScoConnRsp(1, 0x0D, nullptr), 0);
  const auto rsp = Sent(IOCTL_BTM_ESCO_CONN_RSP).at(0);
  EXPECT_EQ(rsp[25], 0x0D);
  EXPECT_EQ(rsp[27], 1);
  m_world->SetFault("kernel.setEScoMode.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_EQ(BTM_SetEScoMode(BTM_LINK_TYPE_SCO, nullptr), BTM_IF_WRONG_MODE);
}

TEST_F(ScoTest, CodecGoesToTheAudioDevice) {
  // No registration comes first: the codec request goes straight to the audio device and does not
  // need the stack driver open.
  EXPECT_EQ(BTM_SetCodecType(kPhoneBda, 2, 7), 0);
  const auto codec = sim::TheAudioDriver().LastCodec();
  EXPECT_EQ(codec.address, kPhone);
  EXPECT_EQ(codec.type, 2u);
  EXPECT_EQ(codec.value, 7u);
  m_world->SetFault("audio.setCodec.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_EQ(BTM_SetCodecType(kPhoneBda, 2, 7), BTM_IF_WRONG_MODE);
  EXPECT_FALSE(BTM_ConfigI2SPCM(1));
  EXPECT_FALSE(BTM_WriteVoiceSettings(0x60));
}

TEST_F(ScoTest, RegistrationsRefuseIndexesAboveTheDriversLinks) {
  ASSERT_TRUE(btm_if_register(false));
  EXPECT_FALSE(BTM_SetScoSetVolCback(3, [](UINT8, UINT8) {}));
  BTM_AcceptSco(3, 0, OnConnect, OnDisconnect);
  EXPECT_EQ(btm_if_read_mask(), 0u);
  EXPECT_TRUE(Sent(IOCTL_BTM_ACCEPT_SCO).empty());
  // The result is false here as it was for index 3, so the mask is what tells the two apart: index
  // 2 sets bit 31, while index 3 left it at 0.
  EXPECT_FALSE(BTM_SetScoSetVolCback(2, [](UINT8, UINT8) {}));
  EXPECT_EQ(btm_if_read_mask(), 1u << 31);
}

}  // namespace
}  // namespace zel::stack::testing
