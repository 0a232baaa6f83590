// COrvAPI's link operations (audio, video, HID) and the ActiveSync and voice-recognition ones.
#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"

using namespace zel::package::sdk;

// Forwards link requests to the stack server in this object's session, after refusing null
// addresses and output pointers, and hands the server's code back unchanged. The headset and
// gateway calls go through the same ConnectAudio and DisconnectAudio; the operation code passed
// along tells them apart. The two state queries write to the caller only on success.
OrvRc COrvAPI::HAG_ConnectHeadsetUuid(const BD_ADDR bda, const char* pszServiceName, WORD wUuid) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().ConnectAudio(m_impl->Session(), sim::StackOp::HAG_ConnectHeadsetUuid, ToSimAddress(bda),
                                       BoundedName(pszServiceName), wUuid);
}

OrvRc COrvAPI::HAG_DisconnectHeadset(const BD_ADDR bda, WORD wUuid) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().DisconnectAudio(m_impl->Session(), sim::StackOp::HAG_DisconnectHeadset, ToSimAddress(bda),
                                          wUuid);
}

OrvRc COrvAPI::HSP_ConnectGatewayUuid(const BD_ADDR bda, const char* pszServiceName, WORD wUuid) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().ConnectAudio(m_impl->Session(), sim::StackOp::HSP_ConnectGatewayUuid, ToSimAddress(bda),
                                       BoundedName(pszServiceName), wUuid);
}

// The last argument is a local role here, in the position where HAG_DisconnectHeadset passes a
// UUID.
OrvRc COrvAPI::HSP_DisconnectGateway(const BD_ADDR bda, WORD wLocalRole) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().DisconnectAudio(m_impl->Session(), sim::StackOp::HSP_DisconnectGateway, ToSimAddress(bda),
                                          wLocalRole);
}

OrvRc COrvAPI::VdpConnectToSource(const BD_ADDR bda) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().VdpConnect(m_impl->Session(), ToSimAddress(bda));
}

// No address is taken: the session is all that the server is given to find the link to end.
OrvRc COrvAPI::VdpDisconnect() { return m_impl->Server().VdpDisconnect(m_impl->Session()); }

OrvRc COrvAPI::VdpGetState(DWORD* pdwState, ULONGLONG* pullAddress) {
  if (!pdwState || !pullAddress) return ORV_ERROR_INVALID_PARAMETER;
  // Locals take the answer, so both outputs are written together on success and neither on
  // failure.
  std::uint32_t state = 0;
  sim::Address address = 0;
  const OrvRc rc = m_impl->Server().VdpState(m_impl->Session(), &state, &address);
  if (rc != ORV_SUCCESS) return rc;
  *pdwState = state;
  *pullAddress = address;  // the Windows Bluetooth address is the same 48-bit number
  return ORV_SUCCESS;
}

OrvRc COrvAPI::HidDeviceConnect(const BD_ADDR bda) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().HidConnect(m_impl->Session(), ToSimAddress(bda));
}

OrvRc COrvAPI::HidDeviceDisonnect(const BD_ADDR bda) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().HidDisconnect(m_impl->Session(), ToSimAddress(bda));
}

OrvRc COrvAPI::BusGetActiveSyncState(const BD_ADDR bda, DWORD* pdwState) {
  if (!bda || !pdwState) return ORV_ERROR_INVALID_PARAMETER;
  std::uint32_t state = 0;
  const OrvRc rc = m_impl->Server().ActiveSyncState(m_impl->Session(), ToSimAddress(bda), &state);
  // On failure *pdwState keeps its old value, so callers must look at the return code before
  // reading it.
  if (rc == ORV_SUCCESS) *pdwState = state;
  return rc;
}

// The operation number is not checked here; whatever the caller gives reaches the server, and its
// code comes back.
OrvRc COrvAPI::PerformVROperation(DWORD dwOperation) {
  return m_impl->Server().PerformVrOperation(m_impl->Session(), dwOperation);
}
