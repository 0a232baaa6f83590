// The trace tests' fixture: a private registry, captured debugger output, the event-trace
// stand-in registered and a fresh process-wide trace state for every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/trace.h"
#include "core/trace_event_bridge.h"
#include "package/event_trace/event_trace_library.h"
#include "platform/debug/debug_output.h"
#include "platform/module/module_registry.h"
#include "platform/registry/test_registry.h"
#include "tests/config/config_test_support.h"

namespace trace_test {

inline constexpr char16_t kDebugKey[] = u"Software\\Veltrix\\BTConfig\\Debug";

using config_test::CreateKey;
using config_test::SetDword;

inline void SetText(HKEY hive, const std::u16string& path, const std::u16string& name, const std::u16string& text) {
  config_test::SetValue(hive, path, name, REG_SZ, config_test::WideBytes(text, true));
}

inline void SetLoggingEnabled(DWORD value) { SetDword(HKEY_LOCAL_MACHINE, kDebugKey, u"LoggingEnabled", value); }
inline void SetUserTraceLevel(const std::u16string& name, DWORD value) {
  SetDword(HKEY_CURRENT_USER, kDebugKey, name, value);
}

inline std::vector<std::string> ForwardedTexts() {
  std::vector<std::string> texts;
  for (const auto& call : zel::package::EventTraceCalls()) texts.push_back(call.text);
  return texts;
}

// Waits, in steps of a real millisecond, for another thread to bring a state about; false
// after 10 s, which only a broken monitor ever needs.
inline bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

class TraceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::core::ResetTraceStateForTest();
    zel::module::ResetModuleTable();
    zel::package::RegisterEventTraceLibrary();
    zel::package::ClearEventTraceCalls();
  }
  void TearDown() override {
    zel::core::ResetTraceStateForTest();
    zel::module::ResetModuleTable();
    zel::package::ClearEventTraceCalls();
  }
  std::vector<std::string> DebugLines() const { return m_debug.Lines(); }

  zel::registry::ScopedTestRegistry m_reg;
  zel::debug::ScopedCapture m_debug;
};

}  // namespace trace_test
