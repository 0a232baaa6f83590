// Device notifications: which registrations a device change reaches, power broadcasts, and
// the checks on registration filters.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/win_error.h"
#include "platform/window/device_notification.h"
#include "platform/window/injection.h"
#include "tests/platform/window/window_test_support.h"

namespace {

using zel::window::InjectBroadcast;
using zel::window::InjectDeviceChange;
using zel::window::testing::MakeWindow;
using zel::window::testing::Recorder;
using zel::window::testing::WindowThread;

// Checks which windows hear about a device change or power event. Windows register with a filter,
// an Inject call plays the part of the system, and a Recorder per window counts what its procedure
// received. The Inject calls return how many windows were reached, which the tests hold against
// those counts. Registrations go by interface class or by device handle, and a handle event does
// not reach the interface ones.
constexpr GUID kPortClass{0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
constexpr GUID kRadioClass{0x92383B0E, 0xF90E, 0x4AC9, {0x8D, 0x44, 0x8C, 0x2D, 0x0D, 0x0E, 0xBD, 0xA2}};
// Only has to differ from the all-zero GUID that the receiving variable starts with.
constexpr GUID kCustomEvent{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// Returns null on failure, with the reason in GetLastError. The flags can add
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES, which makes the class given here irrelevant.
HDEVNOTIFY RegisterInterface(HWND hwnd, const GUID& cls, DWORD flags = 0) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = cls;
  return RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | flags);
}

// The handle must be open when this is called; a closed one is refused with ERROR_INVALID_HANDLE.
HDEVNOTIFY RegisterHandle(HWND hwnd, HANDLE h) {
  DEV_BROADCAST_HANDLE filter{};
  filter.dbch_size = sizeof filter;
  filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
  filter.dbch_handle = h;
  return RegisterDeviceNotificationW(hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

class DeviceNotificationTest : public ::testing::Test {
 protected:
  // Also runs when an ASSERT leaves a test early. Destroying a window ends its registrations, so
  // none are left for the next test.
  ~DeviceNotificationTest() override { zel::window::DestroyWindowsOfCurrentThread(); }
};

TEST_F(DeviceNotificationTest, InterfaceChangeReachesOnlyMatchingRegistrations) {
  Recorder port, radio, all, none;
  // A message-only window still gets events it registered for, although broadcasts pass it by.
  HWND portWindow = MakeWindow(&port, HWND_MESSAGE);
  HWND radioWindow = MakeWindow(&radio);
  HWND allWindow = MakeWindow(&all);
  MakeWindow(&none);
  ASSERT_NE(RegisterInterface(portWindow, kPortClass), nullptr);
  ASSERT_NE(RegisterInterface(portWindow, kPortClass), nullptr);  // twice: still one message
  ASSERT_NE(RegisterInterface(radioWindow, kRadioClass), nullptr);
  // Registered under the radio class on purpose: it hears the port event below only because of the
  // flag.
  ASSERT_NE(RegisterInterface(allWindow, kRadioClass, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES), nullptr);

  // The 2 stands for portWindow, counted once despite its two registrations, and allWindow.
  EXPECT_EQ(InjectDeviceChange(DBT_DEVICEARRIVAL, kPortClass, u"\\\\?\\BTHENUM#port1"), 2);
  EXPECT_EQ(port.Count(WM_DEVICECHANGE), 1);
  EXPECT_EQ(radio.Count(WM_DEVICECHANGE), 0);
  EXPECT_EQ(all.Count(WM_DEVICECHANGE), 1);
  EXPECT_EQ(none.Count(WM_DEVICECHANGE), 0);
  const auto seen = port.Messages().back();
  EXPECT_EQ(seen.wParam, DBT_DEVICEARRIVAL);
  EXPECT_EQ(InjectDeviceChange(DBT_DEVICEREMOVECOMPLETE, kRadioClass, u"radio"), 2);
  EXPECT_EQ(radio.Count(WM_DEVICECHANGE), 1);
  EXPECT_EQ(all.Count(WM_DEVICECHANGE), 2);
}

TEST_F(DeviceNotificationTest, InterfaceRecordCarriesClassAndName) {
  Recorder r;
  GUID seenClass{};
  std::u16string seenName;
  DWORD seenSize = 0;
  // Copies the fields while the message is being handled, so the checks below do not depend on the
  // record still existing.
  r.handler = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg != WM_DEVICECHANGE) return std::nullopt;
    const auto* rec = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(l);
    seenClass = rec->dbcc_classguid;
    seenName = rec->dbcc_name;
    seenSize = rec->dbcc_size;
    return TRUE;
  };
  HWND hwnd = MakeWindow(&r);
  RegisterInterface(hwnd, kPortClass);
  InjectDeviceChange(DBT_DEVICEARRIVAL, kPortClass, u"COM7-device");
  EXPECT_EQ(seenClass, kPortClass);
  EXPECT_EQ(seenName, u"COM7-device");
  // The size covers the name and its terminator: 11 characters in COM7-device plus the null make
  // 12.
  EXPECT_EQ(seenSize, offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + 12 * sizeof(WCHAR));
}

TEST_F(DeviceNotificationTest, HandleChangeReachesTheHandlesRegistrationWithItsData) {
  Recorder watching, other;
  HANDLE device = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // any open handle will do
  HANDLE otherDevice = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND watchingWindow = MakeWindow(&watching);
  HWND otherWindow = MakeWindow(&other);
  RegisterHandle(watchingWindow, device);
  RegisterHandle(otherWindow, otherDevice);
  // This window now watches another handle and every interface class, so its count of 0 below
  // rules out both ways of being reached by mistake.
  RegisterInterface(otherWindow, kPortClass, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
  GUID seenEvent{};
  BYTE seenData[3]{};
  watching.handler = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg != WM_DEVICECHANGE) return std::nullopt;
    const auto* rec = reinterpret_cast<const DEV_BROADCAST_HANDLE*>(l);
    seenEvent = rec->dbch_eventguid;
    // dbch_data is the start of a tail of varying length; reading three bytes is right because the
    // injected data has three.
    std::memcpy(seenData, rec->dbch_data, sizeof seenData);
    return TRUE;
  };
  const BYTE data[] = {7, 8, 9};
  EXPECT_EQ(InjectDeviceChange(DBT_CUSTOMEVENT, device, kCustomEvent, data), 1);
  EXPECT_EQ(watching.Count(WM_DEVICECHANGE), 1);
  EXPECT_EQ(other.Count(WM_DEVICECHANGE), 0) << "interface registrations do not hear handle events";
  EXPECT_EQ(seenEvent, kCustomEvent);
  EXPECT_EQ(std::vector<BYTE>(seenData, seenData + 3), std::vector<BYTE>(data, data + 3));
  CloseHandle(device);
  CloseHandle(otherDevice);
}

TEST_F(DeviceNotificationTest, UnregisteredAndDestroyedWindowsHearNothing) {
  Recorder a, b;
  HWND aw = MakeWindow(&a), bw = MakeWindow(&b);
  HDEVNOTIFY n = RegisterInterface(aw, kPortClass);
  RegisterInterface(bw, kPortClass);
  EXPECT_TRUE(UnregisterDeviceNotification(n));
  // The first call used up the registration, so the same value is no longer valid.
  EXPECT_FALSE(UnregisterDeviceNotification(n));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // There is no unregister call for this window: destroying it is enough, and the injection below
  // reaches nobody.
  DestroyWindow(bw);
  EXPECT_EQ(InjectDeviceChange(DBT_DEVICEARRIVAL, kPortClass, u"x"), 0);
  EXPECT_EQ(a.Count(WM_DEVICECHANGE), 0);
}

TEST_F(DeviceNotificationTest, BadFiltersFail) {
  Recorder r;
  HWND hwnd = MakeWindow(&r);
  DEV_BROADCAST_DEVICEINTERFACE_W shortInterface{};
  // The type is right but the size covers only the common header, too small for an interface
  // filter.
  shortInterface.dbcc_size = sizeof(DEV_BROADCAST_HDR);
  shortInterface.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  // Well formed as a header; it is refused because volumes are not a type one can register for
  // here.
  DEV_BROADCAST_HDR volume{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_VOLUME, 0};
  DEV_BROADCAST_HANDLE closedHandle{};
  closedHandle.dbch_size = sizeof closedHandle;
  closedHandle.dbch_devicetype = DBT_DEVTYP_HANDLE;
  closedHandle.dbch_handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FFFFFF0));
  // A valid filter, so the two cases using it can fail only through the flags or the window.
  DEV_BROADCAST_DEVICEINTERFACE_W good{};
  good.dbcc_size = sizeof good;
  good.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  const struct {
    HWND recipient;
    void* filter;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {hwnd, &shortInterface, 0, ERROR_INVALID_DATA},
      {hwnd, &volume, 0, ERROR_INVALID_DATA},
      {hwnd, nullptr, 0, ERROR_INVALID_DATA},
      {hwnd, &closedHandle, 0, ERROR_INVALID_HANDLE},
      {hwnd, &good, DEVICE_NOTIFY_SERVICE_HANDLE, ERROR_INVALID_PARAMETER},
      {reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000)), &good, 0, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const auto& c : cases) {
    // Cleared so that an error left by the previous case cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(RegisterDeviceNotificationW(c.recipient, c.filter, c.flags), nullptr) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(DeviceNotificationTest, PowerBroadcastIsSentToWindowsOnEveryThread) {
  Recorder mine, theirs, hidden;
  MakeWindow(&mine);
  MakeWindow(&hidden, HWND_MESSAGE);
  WindowThread other(&theirs);
  // The 2 stands for this thread's top-level window and the one on the other thread; the
  // message-only window is left out.
  EXPECT_EQ(InjectBroadcast(WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 2);
  EXPECT_EQ(mine.Count(WM_POWERBROADCAST), 1);
  EXPECT_EQ(theirs.Count(WM_POWERBROADCAST), 1) << "sent: handled before InjectBroadcast returned";
  EXPECT_EQ(hidden.Count(WM_POWERBROADCAST), 0);
  // Posting also counts two windows. Only our own copy is checked afterwards, since the other
  // thread handles its copy in its own time.
  EXPECT_EQ(InjectBroadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, zel::window::Delivery::Post), 2);
  EXPECT_EQ(mine.Count(WM_POWERBROADCAST), 1) << "posted: waits for our pump";
  EXPECT_EQ(zel::window::PumpMessages(), 1);
  EXPECT_EQ(mine.Messages().back().wParam, PBT_APMRESUMEAUTOMATIC);
}

}  // namespace
