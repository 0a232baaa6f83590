// COrvAPI's life, its connection and callback registration, and its result codes, which are
// the stack server's own.
#include "package/sdk/orv_api.h"

#include "package/sdk/orv_api_impl.h"
#include "sim/stack_server_codes.h"

// Connects one client object to the stack server and lets the server's numbers reach callers
// untranslated, which holds only while the equalities asserted here do. Each object owns a
// session, and the server hands that session's events to a callback table shared with the
// session's delivery function. Registering asks the server first and fills the table only on
// success, while clearing empties the table whatever the server answers.
static_assert(ORV_SUCCESS == sim::kStackOk);
static_assert(ORV_SERVER_NOT_RUNNING == sim::kStackServerNotRunning);
static_assert(ORV_ERROR_NOT_CONNECTED == sim::kStackNotConnected);
static_assert(ORV_ERROR_INVALID_PARAMETER == sim::kStackInvalidParameter);
static_assert(ORV_ERROR_NOT_SUPPORTED == sim::kStackNotSupported);
static_assert(ORV_ERROR_BUSY == sim::kStackBusy);
static_assert(ORV_ERROR_CONNECTION_FAILED == sim::kStackConnectionFailed);
static_assert(ORV_ERROR_NO_RADIO == sim::kStackNoRadio);
static_assert(ORV_ERROR_DEVICE_UNKNOWN == sim::kStackDeviceUnknown);
static_assert(ORV_ERROR_SERVICE_NOT_FOUND == sim::kStackServiceNotFound);
static_assert(ORV_ERROR_SERVICE_NOT_CONNECTED == sim::kStackServiceNotConnected);
static_assert(ORV_ERROR_NO_LINK == sim::kStackNoLink);
static_assert(ORV_VDP_STATUS_CONNECTED == sim::kStackVdpConnected);
static_assert(ORV_VDP_STATUS_DISCONNECTED == sim::kStackVdpDisconnected);
static_assert(ORV_APP_STATE_DISCONNECTED == sim::kStackStateDisconnected);
static_assert(ORV_APP_STATE_CONNECTED == sim::kStackStateConnected);
static_assert(ORV_VDP_STATE_IDLE == sim::kStackVdpIdle);
static_assert(ORV_VDP_STATE_CONNECTED == sim::kStackVdpStateConnected);
static_assert(ORV_STACK_STATE_DOWN == sim::kStackDown);
static_assert(ORV_STACK_STATE_UP == sim::kStackUp);
static_assert(ORV_VR_FIRST_OPERATION == sim::kStackFirstVrOperation);
static_assert(ORV_VR_LAST_OPERATION == sim::kStackLastVrOperation);

// The table must exist before the session opens, because the delivery function copies the shared
// pointer. It captures the table and not this object, so the table stays alive as long as the
// server keeps the function.
COrvAPI::Impl::Impl() : m_callbacks(std::make_shared<zel::package::sdk::CallbackTable>()) {
  m_session = Server().OpenSession([table = m_callbacks](const sim::StackEvent& event) { table->Deliver(event); });
}

// The table is emptied before the session closes, so an event arriving between the two steps finds
// no user function.
COrvAPI::Impl::~Impl() {
  m_callbacks->ClearAll();
  Server().CloseSession(m_session);
}

OrvRc COrvAPI::Impl::SetCallback(sim::StackEventKind kind, bool pfnGiven, void* pUserData,
                                 zel::package::sdk::CallbackHandler handler) {
  // The handler is a lambda wrapped around the user's pointer and is never empty itself, so a null
  // function can only be noticed through this flag.
  if (!pfnGiven) return ORV_ERROR_INVALID_PARAMETER;
  // A refused registration leaves the callback that was set before.
  const OrvRc rc = Server().Listen(m_session, kind, reinterpret_cast<std::uintptr_t>(pUserData));
  if (rc == ORV_SUCCESS) m_callbacks->Set(kind, std::move(handler));
  return rc;
}

OrvRc COrvAPI::Impl::ClearCallback(sim::StackEventKind kind) {
  const OrvRc rc = Server().StopListening(m_session, kind);
  // Cleared even when the server refuses, for example after the connection was lost; the result
  // only reports the server's answer.
  m_callbacks->Clear(kind);
  return rc;
}

OrvRc COrvAPI::Impl::ClearAllCallbacks() {
  const OrvRc rc = Server().StopListeningAll(m_session);
  m_callbacks->ClearAll();
  return rc;
}

COrvAPI::COrvAPI() : m_impl(std::make_unique<Impl>()) { zel::package::InstallStackServerRelay(); }

// Defined here because deleting Impl through the unique_ptr needs its complete type, which the
// public header only declares.
COrvAPI::~COrvAPI() = default;

OrvRc COrvAPI::ConnectToServer(BOOL fReconnect, DWORD dwTimeoutSeconds, BOOL fStartServer, BOOL fExclusive) {
  // Comparing with FALSE makes any non-zero BOOL count as true, so 2 works like TRUE.
  return m_impl->Server().Connect(
      m_impl->Session(), {fReconnect != FALSE, dwTimeoutSeconds, fStartServer != FALSE, fExclusive != FALSE});
}

OrvRc COrvAPI::ClearAllCallbacks() { return m_impl->ClearAllCallbacks(); }
