// Walks over the service and application entries.
#include "config/service_lookup.h"

#include "config/app_service_settings.h"
#include "config/settings_iterators.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Answers questions about the service and application registry entries by walking them until one
// matches. The service look-ups pass a test to one shared walk, which builds and reads each entry
// before handing it over; the name look-ups add a layer that copies the text out. The application
// look-up runs its own loop. Nothing is kept between calls, so each call reads the entries again.
constexpr DWORD kUnmatchedSyncSecurityId = 31;
constexpr DWORD kSyncUuid = 0x1104;

// Calls visit with every service entry that reads, until it returns true.
template <class Visit>
bool VisitServices(Visit visit) {
  CBTServiceCfgIterator services;
  WCHAR szKeyName[CFG_KEY_CHARS];
  while (services.GetNext(szKeyName)) {
    CBTServiceCfg entry(szKeyName);
    // The visitor gets a modifiable entry that still knows its key name, so it can change the
    // entry and save it back in place.
    if (entry.Read() == ERROR_SUCCESS && visit(entry)) return true;
  }
  return false;
}

bool TakeName(const WCHAR* szFrom, WCHAR* szName, size_t cchName) { return CopyWideField(szName, cchName, szFrom); }

// The first matching entry decides; its name is taken only when it fits whole.
bool ServiceNameWhere(WCHAR* szName, size_t cchName, auto matches) {
  if (szName == nullptr || cchName == 0) return false;
  szName[0] = 0;
  bool taken = false;
  VisitServices([&](const CBTServiceCfg& entry) {
    if (!matches(entry)) return false;
    taken = TakeName(entry.m_szName, szName, cchName);
    return true;
  });
  return taken;
}

DWORD MapLanAccessUuid(DWORD dwUuid) {
  return dwUuid == 0x1115 || dwUuid == 0x1116 || dwUuid == 0x1117 ? 0x1102 : dwUuid;
}

// The service class whose entry serves dwUuid in the service list.
DWORD MapServiceUuid(DWORD dwUuid) {
  // For example, 0x111F is searched as 0x1112, and 0x1116 goes through the default case to become
  // 0x1102. A request for 0x111E thus matches only an entry whose UUID is 0x1108.
  switch (dwUuid) {
    case 0x110B:
    case 0x111E:
      return 0x1108;
    case 0x110A:
    case 0x111F:
      return 0x1112;
    default:
      return MapLanAccessUuid(dwUuid);
  }
}

}  // namespace

bool GetServiceUuidBySecurityId(DWORD dwSecurityId, DWORD* pdwUuid) {
  if (pdwUuid == nullptr) return false;
  const bool found = VisitServices([&](const CBTServiceCfg& entry) {
    if (entry.m_dwSecurityId != dwSecurityId) return false;
    *pdwUuid = entry.m_dwUUID;
    return true;
  });
  if (found) return true;
  // Reached only after the whole walk, so an entry that really carries 31 wins over this fallback.
  // For another id the caller's value stays untouched.
  if (dwSecurityId != kUnmatchedSyncSecurityId) return false;
  *pdwUuid = kSyncUuid;
  return true;
}

bool GetServiceSecurityIdByUuid(DWORD dwUuid, DWORD* pdwSecurityId) {
  if (pdwSecurityId == nullptr) return false;
  return VisitServices([&](const CBTServiceCfg& entry) {
    if (entry.m_dwUUID != dwUuid) return false;
    *pdwSecurityId = entry.m_dwSecurityId;
    return true;
  });
}

bool GetServiceNameBySecurityId(DWORD dwSecurityId, WCHAR* szName, size_t cchName) {
  return ServiceNameWhere(szName, cchName,
                          [&](const CBTServiceCfg& entry) { return entry.m_dwSecurityId == dwSecurityId; });
}

bool GetServiceNameByUuid(DWORD dwUuid, WCHAR* szName, size_t cchName) {
  const DWORD uuid = MapServiceUuid(dwUuid);
  return ServiceNameWhere(szName, cchName, [&](const CBTServiceCfg& entry) { return entry.m_dwUUID == uuid; });
}

bool GetAppNameByUuid(DWORD dwUuid, WCHAR* szName, size_t cchName) {
  if (szName == nullptr || cchName == 0) return false;
  // Only the LAN variants are folded here: 0x1117 is searched as 0x1102, while 0x111E stays
  // 0x111E, unlike in the service name look-up.
  const DWORD uuid = MapLanAccessUuid(dwUuid);
  CBTAppsCfgIterator applications;
  WCHAR szKeyName[CFG_KEY_CHARS];
  while (applications.GetNext(szKeyName)) {
    CBTAppCfg entry(szKeyName);
    if (entry.Read() != ERROR_SUCCESS || entry.m_dwUUID != uuid) continue;
    // A name too long for the caller's buffer is not cut: the buffer keeps what it held.
    if (FieldLength(entry.m_szName, APPSRV_TEXT_CHARS) >= cchName) return false;
    return TakeName(entry.m_szName, szName, cchName);
  }
  return false;
}

bool ResetHeadsetServicesAuto() {
  bool saved = false;
  VisitServices([&](CBTServiceCfg& entry) {
    const DWORD uuid = entry.m_dwUUID;
    if (entry.m_dwAuto != 0 && (uuid == 0x1108 || uuid == 0x1112 || uuid == 0x111E || uuid == 0x111F)) {
      entry.m_dwAuto = 0;
      if (entry.Save() == ERROR_SUCCESS) saved = true;
    }
    // Returning false keeps the walk going, so a failed save does not stop later entries from
    // being reset.
    return false;
  });
  return saved;
}
