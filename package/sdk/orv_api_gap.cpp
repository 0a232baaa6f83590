// COrvAPI's GAP operations: link states and statistics, service lists, discovery, active
// connections, configuration reset.
#include <algorithm>
#include <cstring>

#include "package/sdk/orv_api_impl.h"
#include "package/sdk/orv_conversions.h"
#include "package/sdk/service_record.h"

using namespace zel::package::sdk;

namespace {
// Operations that take pointers check them first, convert address, GUID and name to the stack
// server's forms, make one server call in this object's session and return its code unchanged. The
// three state and statistics queries share QueryLink and differ in the operation code and in which
// answer fields they copy out; the two service-list calls share AvailableServices the same way.
// Answers land in locals first, so a failed call leaves the caller's states, statistics and record
// arrays untouched. Counts are the exception: they are zeroed before the arguments are checked.
OrvRc QueryLink(COrvAPI::Impl& impl, sim::StackOp op, const BD_ADDR bda, const GUID& guidService,
                const char* pszServiceName, sim::StackLinkAnswer* answer) {
  return impl.Server().QueryLink(impl.Session(), op, ToSimAddress(bda), ToStackUuid(guidService),
                                 BoundedName(pszServiceName), answer);
}
}  // namespace

OrvRc COrvAPI::GapGetApplicationState(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                      DWORD* pdwState, char* pszConnectionData) {
  // Only the address and the state pointer are required. A null service name becomes an empty one
  // in BoundedName, and a null pszConnectionData skips the text.
  if (!bda || !pdwState) return ORV_ERROR_INVALID_PARAMETER;
  sim::StackLinkAnswer answer;
  const OrvRc rc = QueryLink(*m_impl, sim::StackOp::GapGetApplicationState, bda, guidService, pszServiceName, &answer);
  if (rc != ORV_SUCCESS) return rc;
  *pdwState = answer.state;
  if (pszConnectionData) {
    // The caller's buffer must hold ORV_CONNECTION_DATA_LEN bytes however short the text is: all
    // of them are cleared, so nothing stale follows the terminator.
    std::memset(pszConnectionData, 0, ORV_CONNECTION_DATA_LEN);
    CopyUtf8(answer.connectionData, pszConnectionData, ORV_CONNECTION_DATA_LEN);
  }
  return ORV_SUCCESS;
}

OrvRc COrvAPI::GapGetServiceState(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                  DWORD* pdwState, DWORD* pdwConnectionHandle) {
  if (!bda || !pdwState) return ORV_ERROR_INVALID_PARAMETER;
  sim::StackLinkAnswer answer;
  const OrvRc rc = QueryLink(*m_impl, sim::StackOp::GapGetServiceState, bda, guidService, pszServiceName, &answer);
  if (rc != ORV_SUCCESS) return rc;
  *pdwState = answer.state;
  if (pdwConnectionHandle) *pdwConnectionHandle = answer.handle;
  return ORV_SUCCESS;
}

OrvRc COrvAPI::GapGetConnectionStats(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                     tBT_CONN_STATS* pStats, DWORD dwCount) {
  // dwCount is the room at pStats. One record is enough and one is all that gets written: with
  // dwCount 3, pStats[1] and pStats[2] keep what they held.
  if (!bda || !pStats || dwCount == 0) return ORV_ERROR_INVALID_PARAMETER;
  sim::StackLinkAnswer answer;
  const OrvRc rc = QueryLink(*m_impl, sim::StackOp::GapGetConnectionStats, bda, guidService, pszServiceName, &answer);
  if (rc != ORV_SUCCESS) return rc;
  pStats[0] = tBT_CONN_STATS{};
  pStats[0].wConnected = answer.state == ORV_APP_STATE_CONNECTED ? 1 : 0;
  pStats[0].wBatteryLevel = answer.batteryLevel;
  return ORV_SUCCESS;
}

namespace {
OrvRc AvailableServices(COrvAPI::Impl& impl, sim::StackOp op, const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax,
                        tBT_SERVICE_INFO* pServices, DWORD dwFlags) {
  // Zeroed ahead of the checks, so a caller that reads the count after a failure finds an empty
  // list.
  if (pdwCount) *pdwCount = 0;
  // dwMax 0 with a null array is a valid call that asks for the count alone.
  if (!bda || !pdwCount || (dwMax > 0 && !pServices)) return ORV_ERROR_INVALID_PARAMETER;
  std::vector<sim::StackServiceInfo> services;
  const bool withState = op == sim::StackOp::GapGetAvailableServicesEx && (dwFlags & ORV_SERVICES_WITH_STATE) != 0;
  const OrvRc rc = impl.Server().AvailableServices(impl.Session(), op, ToSimAddress(bda), dwFlags, withState, &services);
  if (rc != ORV_SUCCESS) return rc;
  // At most dwMax records are written, yet the count reports all that were found: 5 services with
  // dwMax 2 fill two records and answer 5. Callers must bound their walk of the array by dwMax as
  // well as by the count.
  const size_t written = std::min<size_t>(services.size(), dwMax);
  for (size_t i = 0; i < written; ++i) FillServiceRecord(services[i], &pServices[i]);
  *pdwCount = static_cast<DWORD>(services.size());
  return ORV_SUCCESS;
}
}  // namespace

OrvRc COrvAPI::GapGetAvailableServices(const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices) {
  return AvailableServices(*m_impl, sim::StackOp::GapGetAvailableServices, bda, pdwCount, dwMax, pServices, 0);
}

OrvRc COrvAPI::GapGetAvailableServicesEx(const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax,
                                         tBT_SERVICE_INFO* pServices, DWORD dwFlags) {
  return AvailableServices(*m_impl, sim::StackOp::GapGetAvailableServicesEx, bda, pdwCount, dwMax, pServices, dwFlags);
}

OrvRc COrvAPI::GapStartServiceDiscovery(const BD_ADDR bda, const GUID& guidService, DWORD dwFlags) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  return m_impl->Server().StartDiscovery(m_impl->Session(), sim::StackOp::GapStartServiceDiscovery, ToSimAddress(bda),
                                         ToStackUuid(guidService), dwFlags);
}

OrvRc COrvAPI::GapStartDiscovery(const BD_ADDR bda, DWORD dwFlags) {
  if (!bda) return ORV_ERROR_INVALID_PARAMETER;
  // No service class goes with this search, where GapStartServiceDiscovery passes one.
  return m_impl->Server().StartDiscovery(m_impl->Session(), sim::StackOp::GapStartDiscovery, ToSimAddress(bda),
                                         std::nullopt, dwFlags);
}

OrvRc COrvAPI::GapGetActiveConnections(DWORD* pdwCount, DWORD dwMax, tBT_CONNECTION_INFO* pConnections) {
  if (pdwCount) *pdwCount = 0;
  if (!pdwCount || (dwMax > 0 && !pConnections)) return ORV_ERROR_INVALID_PARAMETER;
  std::vector<sim::StackConnectionInfo> connections;
  const OrvRc rc = m_impl->Server().ActiveConnections(m_impl->Session(), &connections);
  if (rc != ORV_SUCCESS) return rc;
  // Same contract as the service list: the records stop at dwMax while the count gives the full
  // number, so a caller can size its array and ask again.
  const size_t written = std::min<size_t>(connections.size(), dwMax);
  for (size_t i = 0; i < written; ++i) FillConnectionRecord(connections[i], &pConnections[i]);
  *pdwCount = static_cast<DWORD>(connections.size());
  return ORV_SUCCESS;
}

OrvRc COrvAPI::BtmResetConfiguration() { return m_impl->Server().ResetConfiguration(m_impl->Session()); }
