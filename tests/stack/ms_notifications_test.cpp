// Device-change notifications through the adapter: a window registered for the radio hears the
// world's changes as the documented callbacks; the decoding of each event, the in-range
// transitions, the last incoming L2CAP connection, and the messages that are not its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bluetooth/bth_records.h"
#include "platform/text/format.h"
#include "platform/window/injection.h"
#include "stack/ms_notifications.h"
#include "stack/ms_trace.h"
#include "tests/platform/window/window_test_support.h"
#include "tests/stack/ms_test_support.h"

namespace zel::stack::testing {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every callback as one line: "acl 1 02:5a:11:c0:20:01 240404 Studio Headset".
std::vector<std::string> g_calls;
// Trace lines are kept apart from g_calls so that a test can check texts and callbacks separately.
// Both lists are globals that outlive a test, so SetUp has to empty them.
std::vector<std::string> g_traces;

// Prints the bytes in stored order. The callbacks deliver the most significant byte first, so
// 0x025A11C02001 reads 02:5a:11:c0:20:01.
std::string Address(const BYTE* bda) {
  return text::FormatA("%02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}
// An absent class prints as "null", which no six-digit class can be mistaken for. With the top
// byte first, 0x240404 prints as 240404.
std::string Class(const BYTE* dc) { return dc ? text::FormatA("%02x%02x%02x", dc[0], dc[1], dc[2]) : "null"; }
// Keeps a null pointer apart from an empty name: the first prints "null", the second prints
// nothing and leaves a trailing space in the recorded line.
std::string Name(const BYTE* name) { return name ? reinterpret_cast<const char*>(name) : "null"; }

int OnAcl(UINT8 connected, BYTE* bda, BYTE* dc, BYTE* name) {
  g_calls.push_back(text::FormatA("acl %d %s %s %s", connected, Address(bda).c_str(), Class(dc).c_str(), Name(name).c_str()));
  return 0;
}
int OnInquiry(UINT8 inRange, BYTE* bda, BYTE* dc, BYTE* name) {
  g_calls.push_back(text::FormatA("inq %d %s %s %s", inRange, Address(bda).c_str(), Class(dc).c_str(), Name(name).c_str()));
  return 0;
}
void OnTrace(const char* line) { g_traces.push_back(line); }
void OnAuth(BYTE* bda, BYTE* dc, UINT8 paired, UINT8 lastIncoming) {
  g_calls.push_back(text::FormatA("auth %s %s %d %d", Address(bda).c_str(), Class(dc).c_str(), paired, lastIncoming));
}
void OnRemembered(BYTE* bda, BYTE* dc, UINT8 remembered) {
  g_calls.push_back(text::FormatA("remembered %s %s %d", Address(bda).c_str(), Class(dc).c_str(), remembered));
}
void OnCheckName(BYTE* bda, BYTE* name) {
  g_calls.push_back(text::FormatA("name %s %s", Address(bda).c_str(), Name(name).c_str()));
}

// Both routes into the decoder end here: the window handler set in SetUp, and the tests that build
// a message by hand and need no registration. They therefore fill the same two lists.
LRESULT Decode(WPARAM wParam, LPARAM lParam) {
  return MsDeviceNotification(nullptr, wParam, lParam, &OnAcl, &OnInquiry, &OnTrace, &OnAuth, &OnRemembered,
                              &OnCheckName);
}

// A DEV_BROADCAST_HANDLE of the radio's kind with the event record after it.
template <class Record>
std::vector<ULONGLONG> Message(const GUID& event, const Record& record, DWORD deviceType = DBT_DEVTYP_HANDLE,
                               size_t cut = 0) {
  // The record starts at dbch_data itself. Using sizeof the structure instead would also count the
  // placeholder byte and the padding behind it.
  const size_t offset = offsetof(DEV_BROADCAST_HANDLE, dbch_data);
  // ULONGLONG elements give the header the alignment that the cast below needs. The byte count is
  // rounded up and one spare element added: 60 bytes give (60 + 7) / 8 + 1 = 9 elements, or 72
  // bytes, all zero at first.
  std::vector<ULONGLONG> buffer((offset + sizeof record + 7) / 8 + 1, 0);
  auto* message = reinterpret_cast<DEV_BROADCAST_HANDLE*>(buffer.data());
  // Only the declared size shrinks by cut; the whole record is still copied below. A cut of 1 thus
  // makes a message that claims one byte less than its event needs, without leaving the buffer
  // short.
  message->dbch_size = static_cast<DWORD>(offset + sizeof record - cut);
  message->dbch_devicetype = deviceType;
  message->dbch_eventguid = event;
  // An offset of -1 says that no text follows the binary data.
  message->dbch_nameoffset = -1;
  // A byte copy is needed because dbch_data need not be aligned for Record.
  std::memcpy(reinterpret_cast<BYTE*>(message) + offset, &record, sizeof record);
  return buffer;
}

// The result is a bare address into the vector, so the vector must outlive the decoding. The
// non-const reference also keeps a temporary from being passed.
LPARAM Param(std::vector<ULONGLONG>& message) { return reinterpret_cast<LPARAM>(message.data()); }

// The flags after the change go into the device info, those before it into previousDeviceFlags.
// The name stays empty, so a name such as "Studio Headset" in a callback has to come from looking
// the device up, not from the message.
BTH_RADIO_IN_RANGE InRange(sim::Address address, ULONG classOfDevice, ULONG before, ULONG after) {
  BTH_RADIO_IN_RANGE e{};
  e.deviceInfo.address = address;
  e.deviceInfo.classOfDevice = classOfDevice;
  e.deviceInfo.flags = after;
  e.previousDeviceFlags = before;
  return e;
}

class MsNotificationsTest : public MsStackTest {
 protected:
  void SetUp() override {
    MsStackTest::SetUp();
    g_calls.clear();
    g_traces.clear();
    // The last incoming connection is remembered between messages, so one left by an earlier test
    // could turn the final 0 of an "auth" line into a 1.
    ResetLastIncomingL2capForTest();
    m_recorder.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      // Other window messages never reach the decoder, so creating or destroying the window adds
      // nothing to the lists.
      if (msg != WM_DEVICECHANGE) return std::nullopt;
      return Decode(wParam, lParam);
    };
    m_window = window::testing::MakeWindow(&m_recorder);
  }
  void TearDown() override {
    // The windows were given the address of m_recorder, a member of this fixture, so they must be
    // gone before the fixture is destroyed.
    window::DestroyWindowsOfCurrentThread();
    MsStackTest::TearDown();
  }
  window::testing::Recorder m_recorder;
  HWND m_window = nullptr;
};

TEST_F(MsNotificationsTest, ARegisteredWindowHearsTheWorldsChangesAsTheCallbacks) {
  HDEVNOTIFY notify = nullptr;
  HANDLE radio = nullptr;
  MsRegisterDeviceNotification(m_window, &notify, &radio);
  ASSERT_NE(notify, nullptr);
  ASSERT_NE(radio, INVALID_HANDLE_VALUE);
  // Each of these three changes arrives as one event. The connection gives the "acl" line. The
  // pairing moves the flags from 0x7 to 0x1f and gives "name", "auth" and "inq 1". The removal
  // gives "inq 0" with neither class nor name.
  ASSERT_TRUE(m_world->SetConnected(kHeadset, true));
  ASSERT_TRUE(m_world->CompletePairing(kComputer, true));
  ASSERT_TRUE(m_world->RemoveDevice(kHeadset));
  EXPECT_THAT(g_calls, ElementsAre("acl 1 02:5a:11:c0:20:01 240404 Studio Headset",
                                   "name 02:5a:11:c0:30:01 Meeting room PC", "auth 02:5a:11:c0:30:01 12010c 1 0",
                                   "inq 1 02:5a:11:c0:30:01 12010c Meeting room PC", "inq 0 02:5a:11:c0:20:01 null null"));
  // The trace shows only the low 32 bits of an address: 0x025A11C02001 appears as 0x11c02001.
  EXPECT_THAT(g_traces,
              ElementsAre("MsDeviceNotification:HCI_EVENT addr=0x11c02001 connectionType=1 connected=1",
                          "MsDeviceNotification:RADIO_IN_RANGE addr=0x11c03001 previousDeviceFlags=0x7 falgs=0x1f "
                          "Meeting room PC",
                          "MsDeviceNotification:RADIO_OUT_OF_RANGE addr=0x11c02001"));
  MsUnregisterDeviceNotification(notify, radio);
  // Emptied so that the last check sees only what arrives after unregistration. The phone starts
  // out connected, so disconnecting it is a real change.
  g_calls.clear();
  m_world->SetConnected(kPhone, false);
  EXPECT_THAT(g_calls, IsEmpty());
}

TEST_F(MsNotificationsTest, WithoutAHandleOutputTheRadioStaysOpenUntilUnregistration) {
  HDEVNOTIFY notify = nullptr;
  MsRegisterDeviceNotification(m_window, &notify, nullptr);
  ASSERT_NE(notify, nullptr);
  m_world->SetConnected(kHeadset, true);
  EXPECT_EQ(g_calls.size(), 1u) << "the events are bound to the radio handle";
  // The caller never received a radio handle and has none to pass, so the adapter must close the
  // one it kept. The zero result of the next call is how the test sees that.
  MsUnregisterDeviceNotification(notify, INVALID_HANDLE_VALUE);
  EXPECT_EQ(bluetooth::SendRadioEvent(GUID_BLUETOOTH_PIN_REQUEST, {}), 0) << "the kept handle was closed";
}

TEST_F(MsNotificationsTest, RegistrationFailuresAreTracedAndLeaveTheOutputs) {
  std::vector<std::string> traced;
  // A lambda that converts to a plain function pointer cannot capture the local vector, but it can
  // use a static pointer to it.
  static std::vector<std::string>* sink;
  sink = &traced;
  MsSetTraceFunc([](LPCSTR line) { sink->push_back(line); });
  // The values 1 and 2 are recognisable markers, never real handles; they show which output a
  // failed call overwrites.
  HDEVNOTIFY notify = reinterpret_cast<HDEVNOTIFY>(1);
  HANDLE radio = reinterpret_cast<HANDLE>(2);
  // With no radio the search fails first, with 259 (no more items). The notification output is
  // cleared by then, but the radio output still holds its marker.
  m_world->SetRadio(std::nullopt);
  MsRegisterDeviceNotification(m_window, &notify, &radio);
  EXPECT_EQ(notify, nullptr);
  EXPECT_EQ(radio, reinterpret_cast<HANDLE>(2));
  m_world->SetRadio(sim::DefaultScenario().radio);
  // Now the radio is found but the window handle is invalid, which gives error 1400. At this later
  // stage the radio output is overwritten, with INVALID_HANDLE_VALUE, so the caller gets no handle
  // to close.
  MsRegisterDeviceNotification(reinterpret_cast<HWND>(0x1234), &notify, &radio);
  EXPECT_EQ(notify, nullptr);
  EXPECT_EQ(radio, INVALID_HANDLE_VALUE);
  // The trace function writes through sink into a local vector, so it must be removed before that
  // vector goes out of scope.
  MsSetTraceFunc(nullptr);
  EXPECT_THAT(traced, ElementsAre("***** MsRegisterDeviceNotification: msStack.pFindFirstRadio failed. err=259",
                                  "***** MsRegisterDeviceNotification: RegisterDeviceNotification failed. err=1400"));
}

TEST_F(MsNotificationsTest, InRangeTransitionsCallAtMostOneStateCallbackThenTheInquiryOne) {
  const ULONG id = BDIF_ADDRESS | BDIF_COD | BDIF_NAME;
  // A pairing change takes precedence over a remembered one: 0x7 to 0x1f sets both flags, yet only
  // "auth" is expected. The low-energy flags lead to the same callbacks as the classic ones.
  const struct {
    const char* what;
    ULONG before, after;
    std::vector<std::string> calls;  // after the name check
  } cases[] = {
      {"unchanged", id | BDIF_PAIRED, id | BDIF_PAIRED, {}},
      {"paired and remembered at once", id, id | BDIF_PAIRED | BDIF_PERSONAL, {"auth 02:5a:11:c0:20:01 240404 1 0"}},
      {"low-energy paired", BDIF_ADDRESS, BDIF_ADDRESS | BDIF_LE_PAIRED, {"auth 02:5a:11:c0:20:01 240404 1 0"}},
      {"unpaired", id | BDIF_PAIRED | BDIF_PERSONAL, id | BDIF_PERSONAL, {"auth 02:5a:11:c0:20:01 240404 0 0"}},
      {"low-energy unpaired", BDIF_LE_PAIRED, 0, {"auth 02:5a:11:c0:20:01 240404 0 0"}},
      {"remembered", id, id | BDIF_PERSONAL, {"remembered 02:5a:11:c0:20:01 240404 1"}},
      {"low-energy forgotten", BDIF_LE_PERSONAL, BDIF_ADDRESS, {"remembered 02:5a:11:c0:20:01 240404 0"}},
      {"name only", BDIF_ADDRESS, id, {}},
  };
  for (const auto& c : cases) {
    g_calls.clear();
    auto message = Message(GUID_BLUETOOTH_RADIO_IN_RANGE, InRange(kHeadset, 0x240404, c.before, c.after));
    EXPECT_EQ(Decode(DBT_CUSTOMEVENT, Param(message)), 1) << c.what;
    std::vector<std::string> expected;
    // Equal flags bring no callback, though the message still returns 1. Different flags bring the
    // name check first and the inquiry callback last, even when neither pairing nor remembering
    // changed, as in "name only".
    if (c.before != c.after) {
      expected.push_back("name 02:5a:11:c0:20:01 Studio Headset");
      expected.insert(expected.end(), c.calls.begin(), c.calls.end());
      expected.push_back("inq 1 02:5a:11:c0:20:01 240404 Studio Headset");
    }
    EXPECT_EQ(g_calls, expected) << c.what;
  }
}

TEST_F(MsNotificationsTest, AnUnknownDeviceInRangeHasAnEmptyNameAndAnHciEventForItIsDropped) {
  // The world has no device with this address, so the lookup fails. The class still comes from the
  // message, and the name is passed as an empty string rather than null, hence the trailing spaces
  // expected below.
  auto inRange = Message(GUID_BLUETOOTH_RADIO_IN_RANGE, InRange(0x0000DEADBEEF, 0x000104, 0, BDIF_ADDRESS | BDIF_PAIRED));
  Decode(DBT_CUSTOMEVENT, Param(inRange));
  EXPECT_THAT(g_calls, ElementsAre("name 00:00:de:ad:be:ef ", "auth 00:00:de:ad:be:ef 000104 1 0",
                                   "inq 1 00:00:de:ad:be:ef 000104 "));
  g_calls.clear();
  // Here the failed lookup suppresses the callback altogether. The event is traced twice, once as
  // usual and once as a failure, and still returns 1.
  auto hci = Message(GUID_BLUETOOTH_HCI_EVENT, BTH_HCI_EVENT_INFO{0x0000DEADBEEF, 1, 1});
  EXPECT_EQ(Decode(DBT_CUSTOMEVENT, Param(hci)), 1);
  EXPECT_THAT(g_calls, IsEmpty());
  EXPECT_THAT(g_traces,
              ElementsAre("MsDeviceNotification:RADIO_IN_RANGE addr=0xdeadbeef previousDeviceFlags=0x0 falgs=0x9 "
                          "BluetoothGetDeviceInfo failed",
                          "MsDeviceNotification:HCI_EVENT addr=0xdeadbeef connectionType=1 connected=1",
                          "!!! failed GetDeviceInfo MsDeviceNotification:HCI_EVENT addr=0xdeadbeef connectionType=1 "
                          "connected=1"));
}

TEST_F(MsNotificationsTest, AnIncomingL2capConnectionMarksThePairingUntilTheNextL2capEvent) {
  const ULONG id = BDIF_ADDRESS | BDIF_COD | BDIF_NAME;
  // The flags go from 0x7 to 0xf, so each decoding of this message gives "name", "auth" and "inq"
  // in that order, which puts the "auth" line at index 1.
  auto pairing = Message(GUID_BLUETOOTH_RADIO_IN_RANGE, InRange(kHeadset, 0x240404, id, id | BDIF_PAIRED));
  // The rows depend on their order, because each starts from the connection the previous one left.
  // The third sets the headset again so that the fourth has something to reset.
  const struct {
    BTH_L2CAP_EVENT_INFO l2cap;
    int lastIncoming;
  } cases[] = {
      {{kHeadset, 0x0019, 1, 0}, 1},  // the headset connected to us
      {{kHeadset, 0x0019, 1, 1}, 0},  // we connected: not incoming
      {{kHeadset, 0x0019, 1, 0}, 1},
      {{kPhone, 0x0001, 0, 0}, 0},    // any other L2CAP event resets it
      {{kPhone, 0x0001, 1, 0}, 0},    // incoming, but from another device
  };
  for (const auto& c : cases) {
    auto l2cap = Message(GUID_BLUETOOTH_L2CAP_EVENT, c.l2cap);
    EXPECT_EQ(Decode(DBT_CUSTOMEVENT, Param(l2cap)), 1);
    g_calls.clear();
    Decode(DBT_CUSTOMEVENT, Param(pairing));
    // Stops the test before g_calls[1] is read from a list that is too short.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[1], text::FormatA("auth 02:5a:11:c0:20:01 240404 1 %d", c.lastIncoming));
  }
  EXPECT_EQ(g_traces.front(), "MsDeviceNotification:L2CAP_EVENT addr=0x11c02001 psm=25 connected=1 initiated=0");
}

TEST_F(MsNotificationsTest, MessagesThatAreNotTheRadiosChangeNothing) {
  // A removal of some other device, as its interface announces it.
  const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  std::vector<ULONGLONG> removal(16, 0);
  auto* usb = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(removal.data());
  // The two bytes past the name offset hold an empty, terminated wide name; the zeroed buffer
  // supplies them.
  usb->dbcc_size = static_cast<DWORD>(nameOffset + 2);
  usb->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  usb->dbcc_classguid = GUID{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  // The same record gets different answers by wParam alone: 0 for a removal, 1 for a custom event,
  // even one that is not the radio's.
  EXPECT_EQ(Decode(DBT_DEVICEREMOVECOMPLETE, Param(removal)), 0);
  EXPECT_EQ(Decode(DBT_CUSTOMEVENT, Param(removal)), 1);
  // Sets a remembered connection before the foreign messages, so that the pairing at the end can
  // show that none of them reset it.
  auto incoming = Message(GUID_BLUETOOTH_L2CAP_EVENT, BTH_L2CAP_EVENT_INFO{kHeadset, 0x0019, 1, 0});
  Decode(DBT_CUSTOMEVENT, Param(incoming));
  const BTH_ADDR otherDevice = 0x0000DEADBEEF;
  const struct {
    const char* what;
    WPARAM wParam;
    std::vector<ULONGLONG> message;
    LRESULT result;
  } cases[] = {
      {"a removal of the radio", DBT_DEVICEREMOVECOMPLETE, Message(GUID_BLUETOOTH_RADIO_OUT_OF_RANGE, otherDevice), 0},
      {"an event GUID of another driver", DBT_CUSTOMEVENT, Message(GUID{0x1234, 1, 2, {}}, otherDevice), 1},
      {"a record of another type", DBT_CUSTOMEVENT,
       Message(GUID_BLUETOOTH_RADIO_OUT_OF_RANGE, otherDevice, DBT_DEVTYP_VOLUME), 1},
      {"a record shorter than its event", DBT_CUSTOMEVENT,
       Message(GUID_BLUETOOTH_RADIO_IN_RANGE, InRange(kHeadset, 0, 0, BDIF_PAIRED), DBT_DEVTYP_HANDLE, 1), 1},
  };
  // Each case is copied because Param needs a vector it may modify, and the table is const.
  for (auto c : cases) EXPECT_EQ(Decode(c.wParam, Param(c.message)), c.result) << c.what;
  // A custom event without any record returns 0, unlike the malformed records above, which return
  // 1.
  EXPECT_EQ(Decode(DBT_CUSTOMEVENT, 0), 0);
  EXPECT_THAT(g_calls, IsEmpty());
  // The last incoming connection is still the headset's.
  const ULONG id = BDIF_ADDRESS | BDIF_COD | BDIF_NAME;
  auto pairing = Message(GUID_BLUETOOTH_RADIO_IN_RANGE, InRange(kHeadset, 0x240404, id, id | BDIF_PAIRED));
  Decode(DBT_CUSTOMEVENT, Param(pairing));
  // The final 1 is the incoming mark, still in place. Should the call be missing, at() throws and
  // fails the test instead of reading past the end.
  EXPECT_EQ(g_calls.at(1), "auth 02:5a:11:c0:20:01 240404 1 1");
}

TEST_F(MsNotificationsTest, APinRequestIsOnlyTracedAndNotLoadedNothingIsHandled) {
  auto pin = Message(GUID_BLUETOOTH_PIN_REQUEST, BTH_ADDR{kPhone});
  EXPECT_EQ(Decode(DBT_CUSTOMEVENT, Param(pin)), 1);
  EXPECT_THAT(g_traces, ElementsAre("MsDeviceNotification:PIN_REQUEST"));
  EXPECT_THAT(g_calls, IsEmpty());
  sim::PlatformSwitches none;
  // With both library switches off, msStack does not load. A custom event then returns 0 instead
  // of 1, and registration clears the notification output but leaves the radio output alone.
  none.bthpropsLibrary = none.irpropsLibrary = false;
  Install(none);
  auto out = Message(GUID_BLUETOOTH_RADIO_OUT_OF_RANGE, BTH_ADDR{kPhone});
  EXPECT_EQ(Decode(DBT_CUSTOMEVENT, Param(out)), 0);
  EXPECT_THAT(g_calls, IsEmpty());
  HDEVNOTIFY notify = reinterpret_cast<HDEVNOTIFY>(1);
  HANDLE radio = reinterpret_cast<HANDLE>(2);
  MsRegisterDeviceNotification(m_window, &notify, &radio);
  EXPECT_EQ(notify, nullptr);
  EXPECT_EQ(radio, reinterpret_cast<HANDLE>(2));
}

}  // namespace
}  // namespace zel::stack::testing
