// A fresh kernel per test, the native log's lines, and a way to run test code as task 0.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/udp_log.h"
#include "stack/gki.h"

namespace gki_test {

class GkiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GKI_init();
    zel::core::SetLogMsgObserver([this](int, std::string_view text) {
      std::lock_guard<std::mutex> hold(m_logLock);
      m_log.emplace_back(text);
    });
  }
  void TearDown() override {
    zel::core::SetLogMsgObserver(nullptr);
    GKI_shutdown();
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> hold(m_logLock);
    return m_log;
  }
  size_t LogCount(std::string_view text) {
    size_t n = 0;
    for (const auto& line : Log()) n += line == text;
    return n;
  }

  // Runs body on the task's own thread (where GKI_wait works) and answers a future for its end.
  std::future<void> StartTask(std::function<void()> body) {
    s_body = std::move(body);
    s_done = std::promise<void>();
    auto done = s_done.get_future();
    EXPECT_EQ(GKI_create_task(&TaskEntry, 0, "TEST", nullptr, 0), 0);
    return done;
  }
  // Waits (really, briefly) until the task sleeps in GKI_wait.
  static bool TaskWaits() {
    for (int i = 0; i < 20000; ++i) {
      if (GKI_get_task_state(0) == TASK_WAIT) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }

 private:
  static void TaskEntry(UINT32) {
    s_body();
    GKI_exit_task(0);
    s_done.set_value();
  }
  static inline std::function<void()> s_body;
  static inline std::promise<void> s_done;
  std::mutex m_logLock;
  std::vector<std::string> m_log;
};

}  // namespace gki_test
