// The machine of the driver-client tests: a private registry (ProfilePack chosen per test), the
// built-in world with the Bluetooth platform and the package's drivers installed, a fresh
// client, and a recorder that the plain callbacks of the client write into from any thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/udp_log.h"
#include "platform/bluetooth/audio_device.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/stack_driver_device.h"
#include "platform/registry/test_registry.h"
#include "sim/default_scenario.h"
#include "sim/stack_driver.h"
#include "sim/world.h"
#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/btm_if_state.h"
#include "stack/ms_sco.h"
#include "tests/config/config_test_support.h"

namespace zel::stack::testing {

inline constexpr BYTE kPhoneBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};    // paired, connected
inline constexpr BYTE kHeadsetBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x20, 0x01};  // paired
inline constexpr BYTE kComputerBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x30, 0x01};
inline constexpr sim::Address kPhone = 0x025A11C01001;

// What the callbacks saw, one line each, in order.
class CallbackRecorder {
 public:
  static CallbackRecorder& Get() {
    static CallbackRecorder recorder;
    return recorder;
  }
  void Add(std::string line) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_lines.push_back(std::move(line));
    }
    m_changed.notify_all();
  }
  // Waits (really, up to 10 s) until at least n lines are there.
  std::vector<std::string> WaitFor(size_t n) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return m_lines.size() >= n; });
    return m_lines;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};

inline void Record(std::string line) { CallbackRecorder::Get().Add(std::move(line)); }

// The LogMsg lines, for the texts the client writes.
class LogCapture {
 public:
  LogCapture() {
    zel::core::SetLogMsgObserver([this](int, std::string_view text) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_lines.emplace_back(text);
    });
  }
  ~LogCapture() { zel::core::SetLogMsgObserver(nullptr); }
  bool Contains(std::string_view text) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& l : m_lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

inline std::string Hex(const BYTE* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

class DriverClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_world->Load(sim::DefaultScenario()));
    bluetooth::InstallBluetoothPlatform();
    btm_if::ResetClientForTest();
    BTM_ResetCachedState();
    CallbackRecorder::Get().Clear();
  }
  void TearDown() override {
    btm_if_shutdown();
    ms_sco_delete_all();
    ms_av_close_data_handle();
    btm_if::ResetClientForTest();
    BTM_ResetCachedState();
  }
  void UseWindowsStack() {
    config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"ProfilePack", 1);
    BTM_ResetCachedState();
  }
  // The requests of one code the driver was given, in order.
  static std::vector<std::vector<BYTE>> Sent(DWORD code) {
    std::vector<std::vector<BYTE>> out;
    for (const auto& r : bluetooth::StackDriverRequests()) {
      if (r.code == code) out.push_back(r.input);
    }
    return out;
  }

  registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

}  // namespace zel::stack::testing
