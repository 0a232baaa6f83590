// Inquiry through the driver and through the Windows stack's device lookup, scan modes and the
// remote-device-present question.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/kernel/wait_codes.h"
#include "stack/btm_if_inquiry.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

void OnInfo(tBTM_INQ_INFO* info) {
  Record("info " + Hex(info->remote_bd_addr, 6) + " " + Hex(info->dev_class, 3) + " " +
         std::string(reinterpret_cast<const char*>(info->name), info->name_len));
}
void OnResult(tBTM_INQ_RESULT* r, UINT8) {
  Record("result " + Hex(r->remote_bd_addr, 6) + " " + std::string(reinterpret_cast<const char*>(r->remote_name)));
}
void OnComplete(void* p) { Record("complete " + std::to_string(static_cast<tBTM_INQ_CMPL*>(p)->num_resp)); }

tBTM_INQ_PARMS Parms() {
  tBTM_INQ_PARMS p{};
  for (size_t i = 0; i < sizeof p.bytes; ++i) p.bytes[i] = static_cast<UINT8>(0x10 + i);
  return p;
}

class InquiryTest : public DriverClientTest {};

TEST_F(InquiryTest, DriverRequestMapsTheParameterRecord) {
  ASSERT_TRUE(btm_if_register(false));
  const tBTM_INQ_PARMS p = Parms();
  EXPECT_EQ(BTM_StartInquiry(&p, OnInfo, OnComplete), BTM_IF_CMD_STARTED);
  EXPECT_EQ(Hex(Sent(IOCTL_BTM_START_INQUIRY).at(0).data(), 23),
            "000000000000" "101112" "14" "1516" "17" "1819" "1a" "15161718" "191a" "01");
  bluetooth::ClearStackDriverRequests();
  EXPECT_EQ(BTM_StartInquiry(&p, nullptr, OnComplete), BTM_IF_CMD_STARTED);
  EXPECT_EQ(Sent(IOCTL_BTM_START_INQUIRY).at(0)[22], 0);
}

TEST_F(InquiryTest, DriverInquiryReportsEachClassicDeviceThenCompletesOnce) {
  ASSERT_TRUE(btm_if_register(true));
  ASSERT_EQ(BTM_RegisterInqResultsCallback(OnResult), 0);
  EXPECT_EQ(BTM_RegisterInqResultsCallback(OnResult), BTM_IF_BUSY);
  const tBTM_INQ_PARMS p = Parms();
  ASSERT_EQ(BTM_StartInquiry(&p, OnInfo, OnComplete), BTM_IF_CMD_STARTED);
  const auto lines = CallbackRecorder::Get().WaitFor(7);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "info 025a11c01001 5a020c Mira's phone", "result 025a11c01001 Mira's phone",
                       "info 025a11c02001 240404 Studio Headset", "result 025a11c02001 Studio Headset",
                       "info 025a11c03001 12010c Meeting room PC", "result 025a11c03001 Meeting room PC",
                       "complete 3"}));
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0), 1u << 4);  // the one-shot bits are gone
}

TEST_F(InquiryTest, CancelSendsItsRequestOnlyWithTheDriverOpen) {
  EXPECT_EQ(BTM_CancelInquiry(), 0);
  EXPECT_TRUE(bluetooth::StackDriverRequests().empty());
  ASSERT_TRUE(btm_if_register(false));
  EXPECT_EQ(BTM_CancelInquiry(), 0);
  EXPECT_EQ(Sent(IOCTL_BTM_CANCEL_INQUIRY).size(), 1u);
}

TEST_F(InquiryTest, WindowsStackInquiryRunsOnItsThread) {
  UseWindowsStack();
  LogCapture log;
  ASSERT_EQ(BTM_RegisterInqResultsCallback(OnResult), 0);
  const tBTM_INQ_PARMS p = Parms();
  ASSERT_EQ(BTM_StartInquiry(&p, OnInfo, OnComplete), 0);
  ASSERT_EQ(BTM_WaitInquiryDone(10'000), WAIT_OBJECT_0);
  EXPECT_FALSE(BTM_IsInquiryActive());
  const auto lines = CallbackRecorder::Get().Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "complete 0");
  EXPECT_TRUE(log.Contains("Inquiry complete with 0 unresolved names"));
  EXPECT_FALSE(log.Contains("Quick Inquiry"));
}

TEST_F(InquiryTest, WindowsStackInquiryLooksOnceMoreAfterFiveSecondsForMissingNames) {
  UseWindowsStack();
  m_world->UpdateDevice(0x025A11C03001, [](sim::RemoteDevice& d) { d.name.clear(); });
  LogCapture log;
  clock::ScopedManualClock manual;
  ASSERT_EQ(BTM_StartInquiry(nullptr, nullptr, OnComplete), 0);
  EXPECT_EQ(BTM_StartInquiry(nullptr, nullptr, OnComplete), BTM_IF_BUSY);  // one at a time
  ASSERT_TRUE(clock::WaitForTimedWaiters(1));
  EXPECT_TRUE(log.Contains("Inquiry complete with 1 unresolved names"));
  EXPECT_TRUE(CallbackRecorder::Get().Lines().empty());
  clock::Advance(5000);
  ASSERT_EQ(BTM_WaitInquiryDone(INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(log.Contains("Quick Inquiry complete with 1 unresolved names"));
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"complete 0"}));
}

TEST_F(InquiryTest, WindowsStackInquiryNeedsTheRadio) {
  UseWindowsStack();
  m_world->SetRadio(std::nullopt);
  EXPECT_EQ(BTM_StartInquiry(nullptr, nullptr, OnComplete), BTM_IF_WRONG_MODE);
}

TEST_F(InquiryTest, CacheFormsCountTheUnresolvedNames) {
  UseWindowsStack();
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.name.clear(); });
  ASSERT_EQ(BTM_RegisterInqResultsCallback(OnResult), 0);
  EXPECT_EQ(BTM_CountUnresolvedInCache(), 1);
  EXPECT_TRUE(CallbackRecorder::Get().Lines().empty());
  LogCapture log;
  BTM_InquiryFromCache(OnComplete);
  EXPECT_TRUE(log.Contains("Inquiry complete from MS cache : 1 unresolved names"));
  EXPECT_EQ(CallbackRecorder::Get().Lines().back(), "complete 0");
}

TEST_F(InquiryTest, ScanModesComeFromTheWindowsStackFirst) {
  ASSERT_TRUE(btm_if_register(false));
  UINT16 window = 0, interval = 0;
  EXPECT_EQ(BTM_ReadConnectability(&window, &interval), 1);
  EXPECT_EQ(interval, 2048);
  EXPECT_TRUE(Sent(IOCTL_BTM_READ_CONNECTABILITY).empty());
  // Not discoverable on the Windows side: the driver is asked.
  EXPECT_EQ(BTM_ReadDiscoverability(&window, &interval), 0);
  EXPECT_EQ(Sent(IOCTL_BTM_READ_DISCOVERABILITY).size(), 1u);
  EXPECT_EQ(BTM_SetDiscoverability(2, 3, 4, 5, 6, 7, 8, 9), 0);
  EXPECT_EQ(Hex(Sent(IOCTL_BTM_SET_DISCOVERABILITY).at(0).data(), 16), "02000400050006000800090003000700");
  EXPECT_TRUE(m_world->Radio()->discoverable);
  EXPECT_EQ(BTM_ReadDiscoverability(&window, &interval), 2);
  EXPECT_FALSE(BTM_SetConnectability(1));
}

TEST_F(InquiryTest, RemotePresentAnswersThroughTheReader) {
  ASSERT_TRUE(btm_if_register(true));
  const auto answer = [](void* p) {
    const auto* r = static_cast<tBTM_REMOTE_PRESENT*>(p);
    Record("present " + std::to_string(r->status) + " " +
           std::string(reinterpret_cast<const char*>(r->data), r->data_len));
  };
  ASSERT_EQ(BTM_IsRemoteDevicePresent(kHeadsetBda, answer), BTM_IF_CMD_STARTED);
  EXPECT_EQ(CallbackRecorder::Get().WaitFor(1), (std::vector<std::string>{"present 0 Studio Headset"}));
}

}  // namespace
}  // namespace zel::stack::testing
