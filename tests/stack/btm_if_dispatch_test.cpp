// Event dispatch: each event record to its callback with the arguments taken from the record,
// one-shot callbacks, and records that lie about their contents.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/kernel/clock.h"
#include "sim/stack_driver_events.h"
#include "stack/btm_if_inquiry.h"
#include "stack/btm_if_sco.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

std::string Text(const BYTE* name) { return reinterpret_cast<const char*>(name); }
std::string Dev(BYTE* a, BYTE* c, BYTE* n) { return Hex(a, 6) + " " + Hex(c, 3) + " " + Text(n); }

void RegisterAll() {
  BTM_SetDeviceStatusCallback([](UINT8 s) { Record("status " + std::to_string(s)); });
  BTM_RegisterDevRecordCallback([](BYTE* a, BYTE* c, BYTE* n, BYTE* d, UINT8 v) {
    Record("record " + Dev(a, c, n) + " " + Hex(d, 2) + " " + std::to_string(v));
  });
  BTM_RegisterInqResultsCallback([](tBTM_INQ_RESULT* r, UINT8 v) {
    Record("result " + Hex(r->remote_bd_addr, 6) + " " + Hex(r->dev_class, 3) + " " + std::to_string(r->name_len) +
           " " + Text(r->remote_name) + " " + std::to_string(r->page_scan_rep_mode) + " " + std::to_string(r->rssi) +
           " " + std::to_string(v));
  });
  tBTM_APPL_INFO info{};
  info.p_authorize_callback = [](BYTE* a, BYTE* c, BYTE* n, BYTE* d, UINT8 x, UINT8 y) -> UINT8 {
    Record("authorize " + Dev(a, c, n) + " " + Hex(d, 1) + " " + std::to_string(x) + std::to_string(y));
    return 0;
  };
  info.p_pin_callback = [](BYTE* a, BYTE* c, BYTE* n) -> UINT8 {
    Record("pin " + Dev(a, c, n));
    return 0;
  };
  info.p_auth_complete_callback = [](BYTE* a, BYTE* c, BYTE* n, UINT32 r) -> UINT8 {
    Record("auth " + Dev(a, c, n) + " " + std::to_string(r));
    return 0;
  };
  info.p_sec_event_callback = [](BYTE* a, BYTE* c, BYTE* n) { Record("security " + Dev(a, c, n)); };
  info.p_event32_callback = [](BYTE*, BYTE*, BYTE* n, UINT32 v) { Record("e32 " + Text(n) + " " + std::to_string(v)); };
  info.p_event33_callback = [](BYTE*, BYTE*, BYTE* n, UINT32 v) { Record("e33 " + Text(n) + " " + std::to_string(v)); };
  info.p_event34_callback = [](BYTE*, BYTE*, BYTE* n, UINT8 v) { Record("e34 " + Text(n) + " " + std::to_string(v)); };
  BTM_SecRegister(&info);
  BTM_SecRegisterLinkKeyNotificationCallback([](BYTE*, BYTE*, BYTE* n, BYTE* k, UINT8 t) -> UINT8 {
    Record("key " + Text(n) + " " + Hex(k, 2) + " " + std::to_string(t));
    return 0;
  });
  BTM_RegisterDeviceEventListener([](BYTE*, BYTE*, BYTE* n) { Record("listener1 " + Text(n)); });
  BTM_RegisterDeviceEventListener([](BYTE*, BYTE*, BYTE* n) { Record("listener2 " + Text(n)); });
  BTM_SetScoIndCallback([](UINT16 v) { Record("indication " + std::to_string(v)); });
  BTM_SetConnectionCallback([](BYTE* a, UINT16 u, UINT16 v, UINT8 up, UINT16 s) {
    Record("connection " + Hex(a, 6) + " " + std::to_string(u) + " " + std::to_string(v) + " " + std::to_string(up) +
           " " + std::to_string(s));
  });
  BTM_SetDisconnectCallback([](BYTE* a, UINT16 v, UINT32 s) {
    Record("disconnect " + Hex(a, 6) + " " + std::to_string(v) + " " + std::to_string(s));
  });
  BTM_SetConnectionRecordCallback([](BYTE*, UINT16 v, UINT8 b, BYTE* d18, BYTE* d34, UINT8 up) {
    Record("conn-record " + std::to_string(v) + " " + std::to_string(b) + " " + Hex(d18, 1) + " " + Hex(d34, 1) + " " +
           std::to_string(up));
  });
  BTM_SetStatisticsCallback([](BYTE*, UINT16 a, UINT16 b, UINT8 c) {
    Record("stats " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  });
  BTM_SetPowerCallback([](UINT8 s) { Record("power " + std::to_string(s)); });
  BTM_SetRoleCallback([](BYTE* a, UINT8 r) { Record("role " + Hex(a, 6) + " " + std::to_string(r)); });
  BTM_RegisterVoiceDemandNotification([](BYTE*, UINT8 a, UINT8 b, UINT8 c) {
    Record("voice " + std::to_string(a) + std::to_string(b) + std::to_string(c));
  });
  BTM_SetScoSetVolCback(1, [](UINT8 a, UINT8 b) { Record("volume " + std::to_string(a) + " " + std::to_string(b)); });
  BTM_EScoRegisterEvents(2, [](UINT8 e, BYTE* d) { Record("esco " + std::to_string(e) + " " + Hex(d, 1)); });
  BTM_AcceptSco(0, 0, [](UINT16 i) { Record("sco up " + std::to_string(i)); },
                [](UINT16 i) { Record("sco down " + std::to_string(i)); });
}

sim::DriverEvent Ev(std::uint32_t code, std::initializer_list<std::pair<size_t, BYTE>> bytes = {}) {
  // No class or name: the payloads of several codes overlap those fields.
  sim::DriverEvent e = sim::DeviceEvent(code, kPhone, 0, "");
  for (auto [at, value] : bytes) e[at] = value;
  return e;
}

void Dispatch(const sim::DriverEvent& e) { btm_if_dispatch_event(e.data(), static_cast<DWORD>(e.size())); }

class DispatchTest : public DriverClientTest {};

TEST_F(DispatchTest, EachEventReachesItsCallbackWithTheRecordsFields) {
  RegisterAll();
  sim::RemoteDevice phone = *m_world->Device(kPhone);
  sim::DriverEvent record = sim::CodeEvent(3);
  std::memcpy(&record[9], kPhoneBda, 6);
  record[15] = 0x5A;
  record[18] = 'r';
  record[266] = 0xAB;
  record[8] = 4;
  sim::DriverEvent inquiry = sim::InquiryResultEvent(phone);
  inquiry[8] = 2;
  const struct {
    sim::DriverEvent event;
    std::vector<std::string> lines;
  } cases[] = {
      {sim::CodeEvent(1), {"status 0"}},
      {sim::CodeEvent(2), {"status 1"}},
      {sim::CodeEvent(25), {"status 0"}},
      {sim::CodeEvent(26), {"status 1"}},
      {record, {"record 025a11c01001 5a0000 r ab00 4"}},
      {inquiry, {"result 025a11c01001 5a020c 12 Mira's phone 1 196 2"}},
      {Ev(8, {{265, 0x77}, {365, 1}, {366, 2}}), {"authorize 025a11c01001 000000  77 12"}},
      {Ev(9), {"pin 025a11c01001 000000 "}},
      {Ev(10, {{265, 0x12}, {266, 0x34}}), {"key  1234 255"}},
      {Ev(11, {{265, 5}, {266, 1}}), {"auth 025a11c01001 000000  261"}},
      {Ev(12), {"security 025a11c01001 000000 "}},
      {Ev(13), {"listener1 ", "listener2 "}},
      {sim::ScoEvent(14, 0), {"sco up 0"}},
      {sim::ScoEvent(15, 0), {"sco down 0"}},
      {sim::ScoEvent(14, 1), {}},  // no callback for that index
      {sim::ScoEvent(14, 3), {}},  // not a driver index
      {Ev(16, {{8, 9}, {9, 0}}), {"indication 9"}},
      {Ev(17, {{14, 7}}), {"connection 025a11c01001 4354 7 1 0"}},
      {Ev(18, {{14, 7}}), {"connection 025a11c01001 4354 7 0 0"}},
      {Ev(19, {{14, 3}, {16, 4}, {18, 0xAA}, {34, 0xBB}}), {"conn-record 3 4 aa bb 1"}},
      {Ev(20, {{14, 3}, {16, 4}, {18, 0xAA}, {34, 0xBB}}), {"conn-record 3 4 aa bb 0"}},
      {Ev(21, {{14, 1}, {16, 2}, {18, 3}}), {"stats 1 2 3"}},
      {Ev(23, {{14, 0x05}, {15, 0x11}, {16, 6}, {18, 1}}), {"disconnect 025a11c01001 6 1"}},
      {Ev(23, {{14, 0x05}, {15, 0x11}, {16, 6}, {22, 2}}), {"connection 025a11c01001 4357 6 1 2"}},
      {Ev(27, {{8, 3}}), {"power 3"}},
      {Ev(28, {{14, 1}}), {"role 025a11c01001 1"}},
      {Ev(29, {{8, 2}, {9, 0}, {10, 5}, {11, 0xCD}}), {"esco 5 cd"}},
      {Ev(30, {{14, 1}, {15, 2}, {16, 3}}), {"voice 123"}},
      {Ev(31, {{8, 1}, {9, 0}, {10, 4}, {11, 5}}), {"volume 4 5"}},
      {Ev(32, {{265, 7}}), {"e32  7"}},
      {Ev(33, {{265, 8}}), {"e33  8"}},
      {Ev(34, {{265, 9}}), {"e34  9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sim::DriverEventCode(c.event));
    CallbackRecorder::Get().Clear();
    Dispatch(c.event);
    EXPECT_EQ(CallbackRecorder::Get().Lines(), c.lines);
  }
}

TEST_F(DispatchTest, InquiryCompleteRunsOncePerInquiry) {
  ASSERT_TRUE(btm_if_register(false));
  tBTM_INQ_PARMS parms{};
  const auto complete = [](void* p) {
    const auto* r = static_cast<tBTM_INQ_CMPL*>(p);
    Record("complete " + std::to_string(r->status) + " " + std::to_string(r->num_resp));
  };
  ASSERT_EQ(BTM_StartInquiry(&parms, [](tBTM_INQ_INFO*) {}, complete), BTM_IF_CMD_STARTED);
  EXPECT_NE(btm_if_read_mask() & (1u << 5 | 1u << 6), 0u);
  Dispatch(sim::InquiryCompleteEvent(0, 3));
  Dispatch(sim::InquiryCompleteEvent(0, 3));
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"complete 0 3"}));
  EXPECT_EQ(btm_if_read_mask() & (1u << 5 | 1u << 6), 0u);
}

TEST_F(DispatchTest, TheRemotePresentAnswerIsOneShotAndItsLengthBounded) {
  ASSERT_TRUE(btm_if_register(false));
  const auto answer = [](void* p) {
    const auto* r = static_cast<tBTM_REMOTE_PRESENT*>(p);
    Record("present " + std::to_string(r->status) + " " + std::to_string(r->data_len) + " " + Hex(r->data, 2));
  };
  ASSERT_EQ(BTM_IsRemoteDevicePresent(kPhoneBda, answer), BTM_IF_CMD_STARTED);
  sim::DriverEvent lying = sim::RemotePresentEvent(0, std::vector<std::uint8_t>{0xAB, 0xCD});
  lying[10] = 0xFF;
  lying[11] = 0xFF;  // 65535 bytes claimed, 497 there
  Dispatch(lying);
  Dispatch(lying);
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"present 0 497 abcd"}));
}

TEST_F(DispatchTest, NamesAreCutAtTheirFieldAndShortRecordsZeroFilled) {
  RegisterAll();
  sim::DriverEvent e = sim::CodeEvent(11);
  std::memset(&e[17], 'A', 248);  // no terminating zero in the field
  std::memset(&e[265], 'B', 4);
  Dispatch(e);
  const std::string prefix = "auth 000000000000 000000 " + std::string(247, 'A') + " ";
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{prefix + std::to_string(0x42424242)}));
  CallbackRecorder::Get().Clear();
  btm_if_dispatch_event(e.data(), 266);  // the value is cut after its first byte
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{prefix + "66"}));
  CallbackRecorder::Get().Clear();
  btm_if_dispatch_event(e.data(), 7);  // no code: ignored
  EXPECT_TRUE(CallbackRecorder::Get().Lines().empty());
}

TEST_F(DispatchTest, InquiryNameLengthsAreBoundedByTheirFields) {
  RegisterAll();
  sim::DriverEvent e = sim::CodeEvent(4);
  e[19] = 255;
  std::memset(&e[20], 'n', 248);
  Dispatch(e);
  const auto lines = CallbackRecorder::Get().Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" 248 " + std::string(248, 'n') + " "), std::string::npos);
}

TEST_F(DispatchTest, UnknownCodesAreLoggedAndPaused) {
  LogCapture log;
  clock::ScopedManualClock manual(clock::AutoAdvance::Yes);
  for (std::uint32_t code : {0u, 22u, 24u, 35u, 0xFFFFFFFFu}) {
    const ULONGLONG before = GetTickCount64();
    Dispatch(sim::CodeEvent(code));
    EXPECT_EQ(GetTickCount64() - before, 1000u);
    EXPECT_TRUE(log.Contains("BTM_IF - Unknown code: " + std::to_string(static_cast<int>(code))));
  }
}

}  // namespace
}  // namespace zel::stack::testing
