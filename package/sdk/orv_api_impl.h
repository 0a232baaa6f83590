// What a COrvAPI object holds: its session with the stack server and its callback table. The
// table is shared with the session's delivery thread, so it outlives an object destroyed
// from inside one of its own callbacks.
#pragma once

#include <atomic>
#include <memory>

#include "package/sdk/callback_table.h"
#include "package/sdk/orv_api.h"
#include "sim/stack_server.h"

class COrvAPI::Impl {
 public:
  Impl();
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  sim::StackServer& Server() const { return sim::TheStackServer(); }
  sim::StackSessionId Session() const { return m_session; }

  // pfnGiven false (a null function): ORV_ERROR_INVALID_PARAMETER, nothing registered.
  OrvRc SetCallback(sim::StackEventKind kind, bool pfnGiven, void* pUserData,
                    zel::package::sdk::CallbackHandler handler);
  OrvRc ClearCallback(sim::StackEventKind kind);
  OrvRc ClearAllCallbacks();

  // The object-push connection OppPushEx sends over (0: none).
  std::atomic<DWORD> m_oppConnection{0};

 private:
  std::shared_ptr<zel::package::sdk::CallbackTable> m_callbacks;
  sim::StackSessionId m_session = 0;
};
