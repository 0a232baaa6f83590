// The api tests' machine.
#include "tests/api/api_test_world.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "core/trace.h"
#include "package/event_trace/event_trace_library.h"
#include "package/resource_library/resource_library.h"
#include "package/sdk/orv_conversions.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/module/module_registry.h"
#include "platform/ras/ras.h"
#include "platform/shell/shell_folder.h"
#include "platform/winsock/winsock_inspection.h"
#include "stack/ms_stack.h"
#include "tests/config/config_test_support.h"

namespace api_test {

// Builds and takes down the simulated machine behind ApiTest and reads its state back for the
// tests. SetUp loads the world, registers the platform pieces, clears process-wide state an
// earlier test may have left and ends with the scoped presenter and clock; TearDown drops those
// two first and the sandbox last. Trace lines are read from the captured event-trace calls,
// listening sessions from the stack server. StatusRecorder stands apart from the fixture: its
// callback appends under a mutex that the readers take too, so a test can poll it through
// WaitUntil while callbacks arrive on other threads.
Bda ToBda(sim::Address address) {
  Bda bda{};
  zel::package::sdk::FromSimAddress(address, bda.data());
  return bda;
}

// The condition is tested before the first sleep, so a state already reached costs no wait, and
// once more after the last one. The sleeps are real, untouched by the manual clock. The condition
// runs on the caller's thread and must lock whatever it shares.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

void ApiTest::SetUp() {
  SandboxTest::SetUp();
  sim::LocalRadio radio;
  radio.address = kRadio;
  radio.name = "WORKSTATION";
  sim::RemoteDevice phone;
  phone.address = kPhone;
  phone.name = "Mira's phone";
  phone.classOfDevice = 0x5A020C;
  phone.paired = phone.remembered = true;
  phone.services = {
      {0x1112, "Voice Gateway", 2, 0, true, {}},      {0x111F, "Handsfree Gateway", 3, 0, true, {}},
      {0x110A, "Audio Source", 0, 0x0019, true, {}},  {0x1106, "OBEX File Transfer", 7, 0, true, {}},
      {0x1103, "Dial-up Networking", 4, 0, true, {}}, {0x1132, "Message Access", 6, 0, true, {}},
  };
  sim::RemoteDevice headset;
  headset.address = kHeadset;
  headset.name = "Headset";
  headset.classOfDevice = 0x240404;
  headset.paired = headset.remembered = true;
  headset.services = {{0x1108, "Headset", 1, 0, true, {}},
                      {0x111E, "Hands-Free unit", 2, 0, true, {}},
                      {0x110B, "Stereo", 0, 0x0019, true, {}}};
  sim::RemoteDevice stranger;
  stranger.address = kStranger;
  stranger.name = "Stranger";
  stranger.services = {{0x1105, "Object Push", 9, 0, true, {}}};
  // A failed load returns from this function only: the steps below are skipped, but the SetUp of a
  // derived fixture still runs on.
  ASSERT_TRUE(m_world->Load({radio, {phone, headset, stranger}, {}, {}}));
  zel::bluetooth::InstallBluetoothPlatform();
  zel::shell::RegisterShellModule();
  zel::stack::ReloadMsStack();
  zel::package::RegisterResourceLibrary();
  zel::package::RegisterEventTraceLibrary();
  zel::core::ResetTraceStateForTest();
  // Trace lines reach the event-trace library while the machine's switch is on.
  config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BTConfig\\Debug", u"LoggingEnabled", 1);
  // Comes after the switch is set, so that lines logged by the steps above are dropped and
  // TraceLines starts empty.
  zel::package::ClearEventTraceCalls();
  zel::ras::ResetConnections();
  zel::winsock::ResetForTest();  // no discovery cache from an earlier test of the process
  m_presenterScope = std::make_unique<zel::ui::ScopedPresenter>(m_presenter);
  m_clock = std::make_unique<zel::clock::ScopedManualClock>(zel::clock::AutoAdvance::Yes);
}

void ApiTest::TearDown() {
  // Released by hand because members are destroyed only after TearDown, which would leave the
  // clock and the presenter in place during the resets below.
  m_clock.reset();
  m_presenterScope.reset();
  zel::ras::ResetConnections();
  zel::core::ResetTraceStateForTest();
  zel::package::ClearEventTraceCalls();
  zel::stack::ReloadMsStack();
  SandboxTest::TearDown();
}

void ApiTest::SaveDeviceRecord(sim::Address address, const char* name) {
  const Bda bda = ToBda(address);
  CBTDevCfg record(zel::config::FormatDeviceAddress(bda.data()).c_str());
  // One byte less than the field, so a longer name is cut and cannot run past it.
  std::strncpy(record.m_szName, name, sizeof record.m_szName - 1);
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);
}

std::vector<std::string> ApiTest::TraceLines() const {
  std::vector<std::string> lines;
  for (const auto& call : zel::package::EventTraceCalls()) lines.push_back(call.text);
  return lines;
}

bool ApiTest::Traced(const std::string& line) const {
  // The whole line has to match after either prefix; a part of a line does not count.
  for (const std::string& l : TraceLines())
    if (l == "ZELA: " + line || l == "ZELA:***** " + line) return true;
  return false;
}

size_t ApiTest::ListeningSessions() const {
  size_t n = 0;
  for (const sim::StackSessionView& s : m_server->Sessions())
    if (!s.listening.empty()) ++n;
  return n;
}

orvapiM::_OnServiceStatusChange StatusRecorder::Callback() {
  // The callback holds a plain pointer to the recorder, which must therefore outlive whoever keeps
  // the callback. Missing user data is recorded as -1; user data of a type other than int makes
  // any_cast throw.
  return [this](orvapiM::BDAddress bda, const orvapiM::UserData& userData, std::int32_t status) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.push_back({bda, userData.has_value() ? std::any_cast<int>(userData) : -1, status});
  };
}

std::vector<StatusRecorder::Call> StatusRecorder::Calls() const {
  // The copy is made under the lock, so the caller can walk it while further calls arrive.
  std::lock_guard<std::mutex> hold(m_lock);
  return m_calls;
}

size_t StatusRecorder::Count() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_calls.size();
}

}  // namespace api_test
