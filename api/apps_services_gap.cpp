// GAP calls through the application object's SDK object, each under the resource guard.
#include "api/apps_services_gap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "api/apps_app.h"
#include "core/bt_utils.h"
#include "core/rez_utils.h"

namespace {
// Forwards GAP queries to the SDK object reached through the application object, holding a
// CBtRezUtils for the length of each call. Two of the queries take a 16-bit class, which is first
// turned into the GUID the SDK expects. The connected test is built on the active connections
// query and compares addresses in a local copy of the list.
GUID GuidOfUuid(WORD wUuid) {
  GUID guid{};
  CBtUtils::MapUuidToGuid(UINT32{wUuid}, &guid);
  return guid;
}
}  // namespace

OrvRc ZELAPPS_GapGetServiceState(const BD_ADDR bda, WORD wUuid, const char* pszServiceName, DWORD* pdwState,
                                 DWORD* pdwHandle) {
  CBtRezUtils rez;
  return orvapiM::TheZelAppsApp().GetOrvApi()->GapGetServiceState(bda, GuidOfUuid(wUuid), pszServiceName, pdwState,
                                                                   pdwHandle);
}

OrvRc ZELAPPS_GapGetApplicationState(const BD_ADDR bda, WORD wUuid, const char* pszServiceName, DWORD* pdwState,
                                     char* pszConnectionData) {
  CBtRezUtils rez;
  return orvapiM::TheZelAppsApp().GetOrvApi()->GapGetApplicationState(bda, GuidOfUuid(wUuid), pszServiceName,
                                                                       pdwState, pszConnectionData);
}

// The service arrives as a full GUID, so classes without a 16-bit form can be asked for too.
OrvRc ZELAPPS_GapGetConnectionStats(const BD_ADDR bda, const GUID& guidService, const char* pszServiceName,
                                    tBT_CONN_STATS* pStats, DWORD dwCount) {
  CBtRezUtils rez;
  return orvapiM::TheZelAppsApp().GetOrvApi()->GapGetConnectionStats(bda, guidService, pszServiceName, pStats,
                                                                      dwCount);
}

OrvRc ZELAPPS_GapGetActiveConnections(DWORD* pdwCount, DWORD dwMax, tBT_CONNECTION_INFO* pConnections) {
  CBtRezUtils rez;
  return orvapiM::TheZelAppsApp().GetOrvApi()->GapGetActiveConnections(pdwCount, dwMax, pConnections);
}

// The guard is taken a second time inside the nested query. A failed query reads as not connected.
BOOL ZELAPPS_IsDeviceConnected(const BD_ADDR bda) {
  CBtRezUtils rez;
  if (bda == nullptr) return FALSE;
  // The size must equal the maximum passed below, since the SDK fills up to that many elements.
  std::vector<tBT_CONNECTION_INFO> connections(ORV_MAX_SERVICE_RECORDS);
  DWORD count = 0;
  if (ZELAPPS_GapGetActiveConnections(&count, ORV_MAX_SERVICE_RECORDS, connections.data()) != ORV_SUCCESS)
    return FALSE;
  // The SDK counts every connection but writes only what fits.
  for (DWORD i = std::min<DWORD>(count, ORV_MAX_SERVICE_RECORDS); i-- > 0;)
    if (std::memcmp(connections[i].bdAddr, bda, ORV_BD_ADDR_LEN) == 0) return TRUE;
  return FALSE;
}
