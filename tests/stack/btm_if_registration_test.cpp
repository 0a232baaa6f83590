// The driver connection: registration, the reader thread and its end, shutdown, and the read
// mask the registered callbacks need.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "platform/kernel/handle_table.h"
#include "platform/system/system_info.h"
#include "platform/kernel/clock.h"
#include "stack/btm_if_inquiry.h"
#include "stack/btm_if_sco.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

// Runs the client against the simulated driver of the fixture's world. With true, btm_if_register
// takes an app handle and starts a reader thread, which fetches driver events and runs the
// registered callbacks, so results arrive on another thread and are awaited with Eventually or
// CallbackRecorder::WaitFor. Faults set in the world make a single driver operation fail or answer
// differently. The tests then compare the requests the driver received, its read mask and the
// logged lines. The mask is built from the registered callbacks, and the tests read it as bit
// numbers through Bit.
constexpr DWORD Bit(int n) { return 1u << n; }

// Waits (really, up to 10 s) for a condition another thread brings about.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more check, because the condition may have become true during the last of the 1000 sleeps
  // of 10 ms.
  return condition();
}

void OnStatus(UINT8 status) { Record("status " + std::to_string(status)); }
// The bodies are empty because the mask tests care only that a callback is set, not what it does.
void OnConnection(BYTE*, UINT16, UINT16, UINT8, UINT16) {}
void OnDisconnect(BYTE*, UINT16, UINT32) {}
void OnEsco(UINT8, BYTE*) {}

using RegistrationTest = DriverClientTest;

// Success alone does not mean there is an app handle: on the Windows stack the registration
// returns true while the handle stays BTM_NO_APP_HANDLE.
TEST_F(RegistrationTest, WindowsStackSendsNothingAndStartsNoReader) {
  UseWindowsStack();
  EXPECT_TRUE(btm_if_register(true));
  EXPECT_TRUE(bluetooth::StackDriverRequests().empty());
  EXPECT_EQ(btm_if_app_handle(), BTM_NO_APP_HANDLE);
}

TEST_F(RegistrationTest, RegisterReadsTheVersionAndStartsAReaderThatShutdownEnds) {
  LogCapture log;
  ASSERT_TRUE(btm_if_register(true));
  // Zero is a valid handle, the first one the driver gives out, so "not registered" has to be
  // tested against BTM_NO_APP_HANDLE and not against 0.
  EXPECT_EQ(btm_if_app_handle(), 0u);
  EXPECT_EQ(btm_if_driver_version(), 0x10400u);
  EXPECT_TRUE(btm_if_register(true));  // already registered: nothing more
  EXPECT_EQ(Sent(IOCTL_BTM_REGISTER).size(), 1u);
  // The shutdown must find the reader blocked in a driver read. Without this wait the thread might
  // not have reached its first read yet, and the exit lines checked below would depend on timing.
  ASSERT_TRUE(Eventually([] { return bluetooth::PendingStackDriverReads() == 1; }));
  btm_if_shutdown();
  EXPECT_EQ(btm_if_app_handle(), BTM_NO_APP_HANDLE);
  EXPECT_EQ(btm_if_driver_handle(), INVALID_HANDLE_VALUE);
  // The request carries the app handle as four bytes, here handle 0.
  EXPECT_EQ(Sent(IOCTL_BTM_DEREGISTER), (std::vector<std::vector<BYTE>>{{0, 0, 0, 0}}));
  EXPECT_TRUE(log.Contains("BTM_IF - exiting reader thread: 1"));
  EXPECT_TRUE(log.Contains("BTM_IF - Read Thread Exit  bStackStopped: 1 ret_len: 0"));
}

// An open that fails with 2 is logged with code 6, the Windows code for an invalid handle: the
// client still issues the register request and reports that request's error, not the open's. A
// handle of 49 is refused although the request itself succeeded.
TEST_F(RegistrationTest, RegistrationFailuresLeaveTheClientUnregistered) {
  struct Case {
    const char* fault;
    std::int64_t value;
    const char* log;
  };
  const Case cases[] = {
      {"kernel.register.handle", 49, "BTM_IF - IOCTL_BTM_REGISTER failed"},
      {"kernel.register.error", 31, "BTM_IF - IOCTL_BTM_REGISTER failed, Code: 31"},
      {"kernel.open.error", 2, "BTM_IF - IOCTL_BTM_REGISTER failed, Code: 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // SetUp runs once per test and not per case, so the loop resets the client itself to keep one
    // case's state out of the next.
    btm_if::ResetClientForTest();
    LogCapture log;
    m_world->SetFault(c.fault, c.value);
    EXPECT_FALSE(btm_if_register(true));
    EXPECT_EQ(btm_if_app_handle(), BTM_NO_APP_HANDLE);
    EXPECT_TRUE(log.Contains(c.log));
    m_world->ClearFault(c.fault);
  }
}

TEST_F(RegistrationTest, DeviceEventsReachTheStatusCallbackThroughTheReader) {
  ASSERT_TRUE(btm_if_register(true));
  BTM_SetDeviceStatusCallback(OnStatus);
  // These four bits come from the status callback alone, as nothing else is registered. Power off
  // then reports status 1 and power on status 0.
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0), Bit(1) | Bit(2) | Bit(25) | Bit(26));
  m_world->SetRadioPower(false);
  m_world->SetRadioPower(true);
  EXPECT_EQ(CallbackRecorder::Get().WaitFor(2), (std::vector<std::string>{"status 1", "status 0"}));
}

TEST_F(RegistrationTest, NoEventAnswersAreReadAgain) {
  // The fault makes three reads answer without an event. The reader must go on after them, so the
  // power event arrives with the fourth read at the earliest, hence at least 4 requests below. The
  // count is a lower bound because the reader reads on after delivering.
  m_world->SetFault("kernel.readEvent.noEvent", std::int64_t{3});
  ASSERT_TRUE(btm_if_register(true));
  BTM_SetDeviceStatusCallback(OnStatus);
  m_world->SetRadioPower(false);
  EXPECT_EQ(CallbackRecorder::Get().WaitFor(1), (std::vector<std::string>{"status 1"}));
  EXPECT_GE(Sent(IOCTL_BTM_READ_EVENT).size(), 4u);
}

TEST_F(RegistrationTest, AReaderEndingOnAFailedReadLeavesTheClientDeregistered) {
  LogCapture log;
  m_world->SetFault("kernel.readEvent.error", std::int64_t{ERROR_DEVICE_NOT_CONNECTED});
  ASSERT_TRUE(btm_if_register(true));
  // No shutdown is called here: the reader itself drops the handle and sends the single deregister
  // request when its read fails.
  ASSERT_TRUE(Eventually([] { return btm_if_app_handle() == BTM_NO_APP_HANDLE; }));
  EXPECT_TRUE(log.Contains("BTM_IF - Read IOCtl failed, Code: 1167"));
  EXPECT_EQ(Sent(IOCTL_BTM_DEREGISTER).size(), 1u);
  // Cleared before registering again, or the new reader would end on the same error.
  m_world->ClearFault("kernel.readEvent.error");
  EXPECT_TRUE(btm_if_register(true));  // starts anew
  EXPECT_EQ(Sent(IOCTL_BTM_REGISTER).size(), 2u);
}

TEST_F(RegistrationTest, ShutdownWithTheReaderStuckGivesUpAndARegistrationStartsAnew) {
  LogCapture log;
  ASSERT_TRUE(btm_if_register(true));
  ASSERT_TRUE(Eventually([] { return bluetooth::PendingStackDriverReads() == 1; }));
  // With the deregister request failing, the pending read is not released, so the reader stays
  // blocked and the shutdown has to run out its wait.
  m_world->SetFault("kernel.deregister.error", std::int64_t{ERROR_GEN_FAILURE});
  {
    // Waiting moves this clock forward instead of taking real time. The shutdown must use at least
    // 50 * 20 = 1000 ms of it before giving up. The scope ends before the real waits further down.
    clock::ScopedManualClock manual(clock::AutoAdvance::Yes);
    const ULONGLONG before = GetTickCount64();
    btm_if_shutdown();
    EXPECT_GE(GetTickCount64() - before, 50u * 20u);
  }
  EXPECT_TRUE(log.Contains("BTM_IF - shutdown failed"));
  EXPECT_EQ(btm_if_driver_handle(), INVALID_HANDLE_VALUE);
  m_world->ClearFault("kernel.deregister.error");
  // The old handle is still set, but the client is stopped: this is a new registration.
  ASSERT_TRUE(btm_if_register(true));
  // The driver still holds registration 0, so the new one gets handle 1.
  EXPECT_EQ(btm_if_app_handle(), 1u);
  // The old reader wakes at last and leaves the new registration alone.
  ASSERT_TRUE(sim::TheStackDriver().Deregister(0));
  ASSERT_TRUE(Eventually([&log] { return log.Contains("BTM_IF - exiting reader thread: 1"); }));
  EXPECT_EQ(btm_if_app_handle(), 1u);
  BTM_SetDeviceStatusCallback(OnStatus);
  m_world->SetRadioPower(false);
  EXPECT_EQ(CallbackRecorder::Get().WaitFor(1), (std::vector<std::string>{"status 1"}));
}

TEST_F(RegistrationTest, ClearingOneCallbackKeepsTheBitsOthersNeed) {
  ASSERT_TRUE(btm_if_register(true));
  // The connection callback alone needs all three bits, so removing the disconnect callback may
  // not clear any it shares. The mask has to be worked out from the callbacks that remain, not by
  // subtracting the bits of the one removed.
  const DWORD link = Bit(17) | Bit(18) | Bit(23);
  BTM_SetConnectionCallback(OnConnection);
  BTM_SetDisconnectCallback(OnDisconnect);
  BTM_SetDisconnectCallback(nullptr);
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0) & link, link);
  BTM_SetConnectionCallback(nullptr);
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0) & link, 0u);

  BTM_SetDeviceStatusCallback(OnStatus);
  ASSERT_EQ(BTM_EScoRegisterEvents(0, OnEsco), 0);
  EXPECT_NE(sim::TheStackDriver().ReadMask(0) & Bit(29), 0u);
  ASSERT_EQ(BTM_EScoRegisterEvents(0, nullptr), 0);
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0), Bit(1) | Bit(2) | Bit(25) | Bit(26));  // device removal stays
}

TEST_F(RegistrationTest, AnAuthorizationWithoutCallbackIsAnsweredByTheReader) {
  ASSERT_TRUE(btm_if_register(true));
  tBTM_APPL_INFO info{};
  ASSERT_TRUE(BTM_SecRegister(&info));
  // An all-empty record is enough to turn on these four bits. The driver therefore delivers the
  // requests, and the client has to answer them although there is no callback to ask.
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0), Bit(8) | Bit(9) | Bit(11) | Bit(12));
  sim::TheStackDriver().Post(sim::DeviceEvent(8, kPhone, 0x5A020C, "Mira's phone"));
  ASSERT_TRUE(Eventually([this] { return !Sent(IOCTL_BTM_DEVICE_AUTHORIZED).empty(); }));
  // Fifteen bytes: six of address, the answer 0b, and eight zero bytes where granted service words
  // would stand.
  EXPECT_EQ(Hex(Sent(IOCTL_BTM_DEVICE_AUTHORIZED)[0].data(), 15), "025a11c010010b0000000000000000");
}

TEST_F(RegistrationTest, ThePinRequestWithoutCallbackGetsAReplyWithAZeroMask) {
  ASSERT_TRUE(btm_if_register(true));
  ASSERT_TRUE(BTM_SecRegister(nullptr));  // clears the record: bits off
  EXPECT_EQ(sim::TheStackDriver().ReadMask(0), 0u);
  tBTM_APPL_INFO info{};
  BTM_SecRegister(&info);
  sim::TheStackDriver().Post(sim::DeviceEvent(9, kPhone, 0x5A020C, "Mira's phone"));
  ASSERT_TRUE(Eventually([this] { return !Sent(IOCTL_BTM_PIN_CODE_REPLY).empty(); }));
  // Thirty-two bytes: six of address, 0b, a zero byte, sixteen zero bytes, and the eight-byte
  // mask, also zero.
  EXPECT_EQ(Hex(Sent(IOCTL_BTM_PIN_CODE_REPLY)[0].data(), 32),
            "025a11c010010b00" + std::string(32, '0') + std::string(16, '0'));
}

TEST_F(RegistrationTest, TheSecondListenerSlotIsTheLast) {
  const auto listener = [](BYTE*, BYTE*, BYTE*) {};
  // The same function fills both slots, so duplicates are not merged. The mask is checked without
  // any registration: the client keeps it itself.
  EXPECT_TRUE(BTM_RegisterDeviceEventListener(listener));
  EXPECT_TRUE(BTM_RegisterDeviceEventListener(listener));
  EXPECT_FALSE(BTM_RegisterDeviceEventListener(listener));
  EXPECT_EQ(btm_if_read_mask(), Bit(13));
}

TEST_F(RegistrationTest, OlderSystemsOpenTheVxdNameWhenTheFirstFails) {
  auto version = system::GetOsVersion();
  const auto saved = version;
  version.platformId = VER_PLATFORM_WIN32_WINDOWS;
  system::SetOsVersion(version);
  // Removing this device name makes the first open fail, which forces the fallback that the
  // changed platform id permits.
  file::UnregisterDevice(u"ZELKRNL");
  const HANDLE driver = btm_if_open_driver();
  // An EXPECT and not an ASSERT, so that a failure still reaches the line restoring the saved
  // version.
  EXPECT_NE(driver, INVALID_HANDLE_VALUE);
  CloseHandle(driver);
  system::SetOsVersion(saved);
}

}  // namespace
}  // namespace zel::stack::testing
