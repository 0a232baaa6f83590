// The L2CAP driver stand-in behind its device interface (present with the radio, gone with the
// "l2cap.absent" fault), its write request's checks and delivery to the HID host, its faults,
// and the radio filter's keyboard simulation, which lasts while the handle that asked is open.
#include "platform/bluetooth/l2cap_driver.h"

#include <vector>

#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/setupapi/setupapi.h"
#include "sim/hid_host.h"
#include "sim/stack_server.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

using Bytes = std::vector<BYTE>;

// The paths of the present GUID_ZELL2CAP interfaces.
std::vector<std::u16string> L2capPaths() {
  std::vector<std::u16string> paths;
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_ZELL2CAP, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA entry{};
  entry.cbSize = sizeof entry;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_ZELL2CAP, i, &entry); ++i) {
    std::vector<std::uint64_t> storage(128);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, storage.size() * 8, nullptr, nullptr))
      paths.emplace_back(detail->DevicePath);
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

Bytes Request(std::uint64_t channel, std::uint32_t length, const Bytes& data) {
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<BYTE>(channel >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(length >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class L2capDriverTest : public BluetoothPlatformTest {
 protected:
  void SetUp() override {
    BluetoothPlatformTest::SetUp();
    sim::TheHidHostLog().Clear();
    m_server->SetLinkState(kPhone, 0x1124, sim::kStackStateConnected);
    for (std::int64_t c = 1; c < 64 && m_channel == 0; ++c)
      if (m_server->HidHostOfChannel(c) == kPhone) m_channel = c;
  }
  HANDLE OpenDriver(DWORD flags = 0) {
    const auto paths = L2capPaths();
    if (paths.size() != 1) return INVALID_HANDLE_VALUE;
    return CreateFileW(paths[0].c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
  }
  sim::ScopedStackServer m_server;
  std::int64_t m_channel = 0;
};

TEST_F(L2capDriverTest, TheInterfaceIsThereWhileTheRadioIsUnlessAbsent) {
  EXPECT_EQ(L2capPaths().size(), 1u);
  m_world->SetFault(std::string(setupapi::kL2capAbsentFault), true);
  EXPECT_TRUE(L2capPaths().empty());
  m_world->ClearFault(setupapi::kL2capAbsentFault);
  m_world->SetRadio(std::nullopt);
  EXPECT_TRUE(L2capPaths().empty());
}

TEST_F(L2capDriverTest, WritesAreCheckedAndReachTheHostOfTheLiveChannel) {
  ASSERT_NE(m_channel, 0);
  const HANDLE driver = OpenDriver();
  ASSERT_NE(driver, INVALID_HANDLE_VALUE);
  const Bytes report = {0xA1, 0x02, 0, 1, 2, 0};
  struct Case {
    const char* why;
    DWORD code;
    Bytes input;
    DWORD error;  // 0: written
  };
  const Case cases[] = {
      {"a report on the live channel", IOCTL_ZELL2CAP_WRITE, Request(m_channel, 6, report), 0},
      {"an empty write", IOCTL_ZELL2CAP_WRITE, Request(m_channel, 0, {}), 0},
      {"shorter than the header", IOCTL_ZELL2CAP_WRITE, Bytes(11, 0), ERROR_INVALID_PARAMETER},
      {"a length that lies", IOCTL_ZELL2CAP_WRITE, Request(m_channel, 7, report), ERROR_INVALID_PARAMETER},
      {"a channel that is no HID link", IOCTL_ZELL2CAP_WRITE, Request(m_channel + 100, 6, report), ERROR_INVALID_HANDLE},
      {"a request the driver does not know", 0x08FB0800, Request(m_channel, 6, report), ERROR_INVALID_FUNCTION},
  };
  for (const Case& c : cases) {
    Bytes input = c.input;
    DWORD returned = 0xdeadbeef;
    SetLastError(0xdeadbeef);
    const BOOL ok = DeviceIoControl(driver, c.code, input.data(), static_cast<DWORD>(input.size()), nullptr, 0,
                                    &returned, nullptr);
    EXPECT_EQ(ok != FALSE, c.error == 0) << c.why;
    if (c.error != 0) {
      EXPECT_EQ(GetLastError(), c.error) << c.why;
    }
  }
  const auto received = sim::TheHidHostLog().Reports();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], (sim::HidHostReport{kPhone, m_channel, report}));
  EXPECT_TRUE(received[1].bytes.empty());
  // A channel that went down takes no more writes.
  m_server->SetLinkState(kPhone, 0x1124, sim::kStackStateDisconnected);
  Bytes input = Request(m_channel, 6, report);
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(driver, IOCTL_ZELL2CAP_WRITE, input.data(), static_cast<DWORD>(input.size()), nullptr,
                               0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(driver);
}

TEST_F(L2capDriverTest, FaultsFailOrHoldTheWrite) {
  const HANDLE driver = OpenDriver(FILE_FLAG_OVERLAPPED);
  ASSERT_NE(driver, INVALID_HANDLE_VALUE);
  Bytes input = Request(m_channel, 2, {0xA1, 0x01});
  m_world->SetFault(std::string(kL2capWriteErrorFault), std::int64_t{ERROR_GEN_FAILURE});
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(driver, IOCTL_ZELL2CAP_WRITE, input.data(), static_cast<DWORD>(input.size()), nullptr,
                               0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  m_world->ClearFault(kL2capWriteErrorFault);

  m_world->SetFault(std::string(kL2capWritePendingFault), true);
  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(DeviceIoControl(driver, IOCTL_ZELL2CAP_WRITE, input.data(), static_cast<DWORD>(input.size()), nullptr,
                               0, &returned, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(CancelIoEx(driver, &ov));
  EXPECT_FALSE(GetOverlappedResult(driver, &ov, &returned, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(sim::TheHidHostLog().Count(), 0u);
  CloseHandle(ov.hEvent);
  CloseHandle(driver);
}

TEST_F(L2capDriverTest, KeyboardSimulationLastsWhileTheAskingHandleIsOpen) {
  auto open = [] {
    return CreateFileW(ZEL_RADIO_FILTER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  auto simulate = [](HANDLE h) {
    DWORD returned = 0;
    return DeviceIoControl(h, IOCTL_ZELAMPFL_SIMULATE_KEYBOARD, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
  };
  const HANDLE asking = open(), other = open(), bystander = open();
  ASSERT_TRUE(simulate(asking));
  ASSERT_TRUE(simulate(other));
  CloseHandle(bystander);  // never asked: changes nothing
  CloseHandle(asking);
  EXPECT_TRUE(m_world->Radio()->keyboardSimulation);
  CloseHandle(other);
  EXPECT_FALSE(m_world->Radio()->keyboardSimulation);

  m_world->SetFault(kSimulateKeyboardFault, std::int64_t{ERROR_GEN_FAILURE});
  const HANDLE refused = open();
  SetLastError(0xdeadbeef);
  EXPECT_FALSE(simulate(refused));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_FALSE(m_world->Radio()->keyboardSimulation);
  CloseHandle(refused);
}

}  // namespace
}  // namespace zel::bluetooth::testing
