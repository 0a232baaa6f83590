// A stack driver that answers SDP reads from a script, in order, whatever they ask: for tests
// and the fuzz target of the record reader, which must survive any reply a driver gives.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"

namespace sdp_test {

inline constexpr char16_t kScriptedDriverName[] = u"SDPSCRIPT";

struct ScriptedReply {
  DWORD error = ERROR_SUCCESS;
  std::vector<BYTE> bytes;  // what the driver returns, at most the caller's buffer
};

class ScriptedDriver : public zel::file::DeviceHandler {
 public:
  void Add(ScriptedReply reply) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_replies.push_back(std::move(reply));
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_replies.clear();
    m_requests = 0;
  }
  size_t Requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
  }
  // An empty script answers every request with ERROR_NO_MORE_ITEMS.
  void Start(std::shared_ptr<zel::file::IoRequest> request) override {
    ScriptedReply reply{ERROR_NO_MORE_ITEMS, {}};
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++m_requests;
      if (!m_replies.empty()) {
        reply = std::move(m_replies.front());
        m_replies.pop_front();
      }
    }
    request->Complete(reply.error, reply.bytes);
  }

 private:
  std::mutex m_lock;
  std::deque<ScriptedReply> m_replies;
  size_t m_requests = 0;
};

// The scripted driver registered and opened; closed and unregistered at the end.
class ScopedScriptedDriver {
 public:
  ScopedScriptedDriver() : m_driver(std::make_shared<ScriptedDriver>()) {
    zel::file::RegisterDevice(kScriptedDriverName, m_driver);
    m_handle = CreateFileW(u"\\\\.\\SDPSCRIPT", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~ScopedScriptedDriver() {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    zel::file::UnregisterDevice(kScriptedDriverName);
  }
  ScopedScriptedDriver(const ScopedScriptedDriver&) = delete;
  ScopedScriptedDriver& operator=(const ScopedScriptedDriver&) = delete;
  HANDLE Handle() const { return m_handle; }
  ScriptedDriver& Driver() { return *m_driver; }

 private:
  std::shared_ptr<ScriptedDriver> m_driver;
  HANDLE m_handle = INVALID_HANDLE_VALUE;
};

}  // namespace sdp_test
