// The stack driver stand-in: exact request sizes, reply room, pending event reads and how
// they end, and the alias name.
#include <gtest/gtest.h>

#include <thread>

#include "platform/bluetooth/stack_driver_device.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "sim/stack_driver.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

class StackDriverDeviceTest : public BluetoothPlatformTest {
 protected:
  void SetUp() override {
    BluetoothPlatformTest::SetUp();
    m_driver = CreateFileW(ZEL_STACK_DRIVER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(m_driver, INVALID_HANDLE_VALUE);
  }
  void TearDown() override { CloseHandle(m_driver); }
  // The request's error, 0 on success; the reply in `reply`.
  DWORD Ask(DWORD code, std::vector<BYTE> in, DWORD outSize, std::vector<BYTE>* reply = nullptr) {
    std::vector<BYTE> out(outSize);
    DWORD got = 0xdeadbeef;
    const BOOL ok = DeviceIoControl(m_driver, code, in.data(), static_cast<DWORD>(in.size()), out.data(), outSize,
                                    &got, nullptr);
    if (reply != nullptr) *reply = std::vector<BYTE>(out.begin(), out.begin() + (ok ? got : 0));
    return ok ? 0 : GetLastError();
  }
  HANDLE m_driver = INVALID_HANDLE_VALUE;
};

TEST_F(StackDriverDeviceTest, RequestsAreCheckedForTheirSizes) {
  const struct {
    DWORD code;
    std::vector<BYTE> in;
    DWORD outSize;
    DWORD error;
  } cases[] = {
      {IOCTL_BTM_SET_PAIRABLE_MODE, {1, 0}, 0, 0},
      {IOCTL_BTM_SET_PAIRABLE_MODE, std::vector<BYTE>(7), 0, 0},
      {IOCTL_BTM_SET_PAIRABLE_MODE, {1, 0, 0}, 0, ERROR_INVALID_PARAMETER},
      {IOCTL_BTM_SET_PIN_TYPE, std::vector<BYTE>(17), 0, ERROR_INVALID_PARAMETER},
      {IOCTL_BTM_SET_SECURITY_LEVEL, std::vector<BYTE>(117), BTM_REPLY_BYTES - 1, ERROR_INSUFFICIENT_BUFFER},
      {IOCTL_BTM_SET_SECURITY_LEVEL, std::vector<BYTE>(117), BTM_REPLY_BYTES, 0},
      {IOCTL_BTM_SET_LOCAL_NAME, std::vector<BYTE>(250), BTM_REPLY_BYTES, ERROR_INVALID_PARAMETER},
      {IOCTL_BTM_SET_INQ_FILTERS, std::vector<BYTE>(1000), 0, 0},
      {IOCTL_BTM_READ_EVENT, {0, 0, 0}, BTM_EVENT_RECORD_BYTES, ERROR_INVALID_PARAMETER},
      {IOCTL_BTM_GET_VERSION, {}, 3, ERROR_INSUFFICIENT_BUFFER},
      {ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT, std::vector<BYTE>(11), BTM_REPLY_BYTES, ERROR_INSUFFICIENT_BUFFER},
      {CTL_CODE(ZELKRNL_DEVICE_TYPE, 0x7FF, METHOD_BUFFERED, FILE_ANY_ACCESS), {}, 0, ERROR_INVALID_FUNCTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StackDriverRequestName(c.code) + " " + std::to_string(c.in.size()));
    EXPECT_EQ(Ask(c.code, c.in, c.outSize), c.error);
  }
  EXPECT_EQ(StackDriverRequests().size(), std::size(cases));
}

TEST_F(StackDriverDeviceTest, RepliesHaveTheirExactSizes) {
  std::vector<BYTE> reply;
  ASSERT_EQ(Ask(IOCTL_BTM_GET_VERSION, {}, 64, &reply), 0u);
  EXPECT_EQ(reply, (std::vector<BYTE>{0x00, 0x04, 0x01, 0x00}));
  ASSERT_EQ(Ask(IOCTL_BTM_READ_LOCAL_VERSION, {}, 600, &reply), 0u);
  EXPECT_EQ(reply.size(), BTM_REPLY_BYTES);
  ASSERT_EQ(Ask(ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT, std::vector<BYTE>(11), 600, &reply), 0u);
  EXPECT_EQ(reply.size(), BTM_HCI_REPLY_BYTES);
}

TEST_F(StackDriverDeviceTest, AnEventReadWaitsAndDeregistrationEndsItWithNoBytes) {
  std::vector<BYTE> reply;
  ASSERT_EQ(Ask(IOCTL_BTM_REGISTER, {}, BTM_REPLY_BYTES, &reply), 0u);
  EXPECT_EQ(reply[2], 0);
  DWORD got = 0xdeadbeef;
  BOOL ok = FALSE;
  std::thread reader([&] {
    const BYTE in[4] = {0, 0, 0, 0};
    BYTE out[BTM_EVENT_RECORD_BYTES];
    ok = DeviceIoControl(m_driver, IOCTL_BTM_READ_EVENT, const_cast<BYTE*>(in), 4, out, sizeof out, &got, nullptr);
  });
  while (PendingStackDriverReads() == 0) std::this_thread::yield();
  EXPECT_EQ(Ask(IOCTL_BTM_DEREGISTER, {0, 0, 0, 0}, 0), 0u);
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(Ask(IOCTL_BTM_DEREGISTER, {0, 0, 0, 0}, 0), ERROR_INVALID_PARAMETER);
}

TEST_F(StackDriverDeviceTest, EventsGoOnlyToApplicationsThatAskForThem) {
  std::vector<BYTE> reply;
  ASSERT_EQ(Ask(IOCTL_BTM_REGISTER, {}, BTM_REPLY_BYTES), 0u);
  ASSERT_EQ(Ask(IOCTL_BTM_SET_READ_MASK, {0, 0, 0, 0, 0, 0, 0, 0x04}, 0), 0u);  // bit 26
  m_world->SetRadioPower(true);    // no change: no event
  m_world->SetRadioPower(false);   // 26
  sim::TheStackDriver().Post(sim::CodeEvent(25));  // not asked for
  sim::TheStackDriver().Post(sim::CodeEvent(33));  // no mask bit: always
  ASSERT_EQ(Ask(IOCTL_BTM_READ_EVENT, {0, 0, 0, 0}, BTM_EVENT_RECORD_BYTES, &reply), 0u);
  ASSERT_EQ(reply.size(), BTM_EVENT_RECORD_BYTES);
  EXPECT_EQ(reply[4], 26);
  ASSERT_EQ(Ask(IOCTL_BTM_READ_EVENT, {0, 0, 0, 0}, BTM_EVENT_RECORD_BYTES, &reply), 0u);
  EXPECT_EQ(reply[4], 33);
}

TEST_F(StackDriverDeviceTest, ACancelledReadEndsAborted) {
  ASSERT_EQ(Ask(IOCTL_BTM_REGISTER, {}, BTM_REPLY_BYTES), 0u);
  const HANDLE second = CreateFileW(ZEL_STACK_DRIVER_VXD_DEVICE, GENERIC_READ, FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  DWORD error = 0;
  std::thread reader([&] {
    BYTE in[4] = {0, 0, 0, 0};
    BYTE out[BTM_EVENT_RECORD_BYTES];
    DWORD got = 0;
    if (!DeviceIoControl(second, IOCTL_BTM_READ_EVENT, in, 4, out, sizeof out, &got, nullptr)) error = GetLastError();
  });
  while (PendingStackDriverReads() == 0) std::this_thread::yield();
  EXPECT_TRUE(CancelIoEx(second, nullptr));
  reader.join();
  CloseHandle(second);
  EXPECT_EQ(error, ERROR_OPERATION_ABORTED);
  EXPECT_EQ(PendingStackDriverReads(), 0u);
}

TEST_F(StackDriverDeviceTest, AnAbsentDriverCannotBeOpened) {
  auto scenario = m_world->Snapshot();
  scenario.drivers.stack.present = false;
  ASSERT_TRUE(m_world->Load(scenario));
  EXPECT_EQ(CreateFileW(ZEL_STACK_DRIVER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zel::bluetooth::testing
