// Merging the SDK's service list with the device's service cache, and the output filters.
#include "api/apps_services_list.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "api/apps_app.h"
#include "api/apps_services_apps.h"
#include "api/apps_services_bip.h"
#include "api/apps_services_gap.h"
#include "config/service_cache_settings.h"
#include "config/settings_iterators.h"
#include "core/bt_types.h"
#include "core/bt_utils.h"
#include "core/rez_utils.h"
#include "platform/base/win_error.h"
#include "platform/text/wide_string.h"

namespace {

// Builds a device's service list in a private work array: the SDK's records go in first, then
// cached services that add something new. Both passes advance the same fill count and note the
// classes they accept. Only after both have run are records copied to the caller, because the
// hiding rules depend on which classes turned up anywhere in the list. Imaging records need at
// least one usable feature to get in. A separate, simpler path returns the cache entries alone,
// without merging or hiding.
constexpr UINT kUtf8CodePage = 65001;

// Which of the network and hands-free classes the list has met.
struct SeenClasses {
  bool lap = false, nap = false, gn = false, panu = false, handsfree = false;

  // Flags are only ever set, so the order in which records arrive does not matter.
  void Note(WORD uuid) {
    lap |= uuid == APPS_UUID_LAN_ACCESS;
    nap |= uuid == APPS_UUID_NAP;
    gn |= uuid == APPS_UUID_GN;
    panu |= uuid == APPS_UUID_PANU;
    handsfree |= uuid == APPS_UUID_HANDSFREE;
  }
  bool AnyNetwork() const { return lap || nap || gn || panu; }
};

// Cache entries of these classes take the link state the SDK knows for them.
bool HasApplicationState(WORD uuid) {
  switch (uuid) {
    case APPS_UUID_HEADSET:
    case APPS_UUID_HEADSET_GATEWAY:
    case APPS_UUID_HANDSFREE:
    case APPS_UUID_AUDIO_SINK:
    case APPS_UUID_PHONEBOOK:
    case APPS_UUID_BIP:
      return true;
    default:
      return false;
  }
}

// The headset rule comes before the fAll test, so fAll does not lift it. With 0x1116, 0x1117 and
// 0x1115 all listed, only 0x1116 stays; with just 0x1117 and 0x1115, 0x1117 stays; 0x1115 alone is
// kept.
bool LeftOut(WORD uuid, const SeenClasses& seen, bool fAll) {
  if (uuid == APPS_UUID_HEADSET && seen.handsfree) return true;
  if (fAll || !seen.AnyNetwork()) return false;
  if (uuid == APPS_UUID_LAN_ACCESS) return seen.nap;
  if (uuid == APPS_UUID_GN) return seen.nap || seen.lap;
  if (uuid == APPS_UUID_PANU) return seen.nap || seen.lap || seen.gn;
  return false;
}

// Clearing the whole field and copying at most its size less one keeps the name terminated,
// however long the source is.
void SetName(tBT_SERVICE_INFO& record, const char* pszUtf8) {
  std::memset(record.szServiceName, 0, sizeof record.szServiceName);
  const size_t length = strnlen(pszUtf8, sizeof record.szServiceName - 1);
  std::memcpy(record.szServiceName, pszUtf8, length);
}

void SetName(tBT_SERVICE_INFO& record, const WString& strName) {
  std::memset(record.szServiceName, 0, sizeof record.szServiceName);
  CBtUtils::BtNativeToUtf8(strName.c_str(), 0, record.szServiceName, kUtf8CodePage,
                           static_cast<int>(sizeof record.szServiceName));
}

// The cache entry is the same service as a listed record: same class, and the same name
// (ignoring case), or no name of its own and the record named after the application.
bool AlreadyListed(const tBT_SERVICE_INFO* list, DWORD used, const GUID& guid, const char* pszCacheName,
                   const char* pszAppNameUtf8) {
  // The range includes cached records added earlier in the same walk, so two equal cache entries
  // give one record.
  for (DWORD i = 0; i < used; ++i) {
    if (std::memcmp(&list[i].guidServiceClass, &guid, sizeof guid) != 0) continue;
    if (_stricmp(list[i].szServiceName, pszCacheName) == 0) return true;
    // AddSdkRecords gives a nameless SDK record the application's name, so a nameless cache entry
    // of that class meets it here and is not listed twice.
    if (pszCacheName[0] == 0 && std::strcmp(list[i].szServiceName, pszAppNameUtf8) == 0) return true;
  }
  return false;
}

// Appends the SDK's records whose class has an application entry; the SDK's result.
OrvRc AddSdkRecords(const BD_ADDR bda, DWORD dwMax, tBT_SERVICE_INFO* list, DWORD& used, SeenClasses& seen) {
  // A failed allocation comes back as null and becomes a result code instead of an exception.
  std::unique_ptr<tBT_SERVICE_INFO[]> found(new (std::nothrow) tBT_SERVICE_INFO[ORV_MAX_SERVICE_RECORDS]);
  if (found == nullptr) return APPS_SERVICES_NO_MEMORY;
  // The SDK writes at most what it is asked for, and counts everything it has.
  const DWORD asked = std::min(dwMax, ORV_MAX_SERVICE_RECORDS);
  DWORD count = 0;
  COrvAPI* api = orvapiM::TheZelAppsApp().GetOrvApi();
  const OrvRc rc = api->GapGetAvailableServicesEx(bda, &count, asked, found.get(), ORV_SERVICES_WITH_STATE);
  if (rc != ORV_SUCCESS) return rc;
  // The count can exceed what was written: with 5 asked for and 12 counted, only the first 5
  // elements may be read.
  for (DWORD i = 0; i < std::min(count, asked) && used < ORV_MAX_SERVICE_RECORDS; ++i) {
    WString appName;
    const GUID guid = found[i].guidServiceClass;
    if (!ZELAPPS_FindAppNameByGuid(guid, appName)) continue;
    // The record is built in the next free slot, which counts as taken only at ++used. A record
    // dropped before that leaves the slot for the next one.
    tBT_SERVICE_INFO& record = list[used];
    record = found[i];
    if (record.szServiceName[0] == 0) SetName(record, appName);
    const WORD uuid = ServiceUuid16(record.guidServiceClass);
    if (uuid == APPS_UUID_BIP) {
      record.dwBipFeatures = UsableBipFeatures(ZELAPPS_GetBipFeatures(record));
      if (record.dwBipFeatures == 0) {
        record = tBT_SERVICE_INFO();
        continue;
      }
    }
    seen.Note(uuid);
    ++used;
  }
  return ORV_SUCCESS;
}

// Appends the device's cached services that are not listed yet.
void AddCachedRecords(const BD_ADDR bda, tBT_SERVICE_INFO* list, DWORD& used, SeenClasses& seen) {
  CBTServiceCacheCfgIterator entries(bda);
  WCHAR szSubKey[CFG_KEY_CHARS] = {};
  while (used < ORV_MAX_SERVICE_RECORDS && entries.GetNext(szSubKey)) {
    CBTServiceCacheCfg entry(bda, szSubKey);
    // The class is cut to 16 bits below, so zero and values above 0xFFFF are passed over first;
    // 0x1111B would otherwise turn into 0x111B.
    if (entry.Read() != ERROR_SUCCESS || entry.m_dwUUID == 0 || entry.m_dwUUID > 0xFFFF) continue;
    const WORD uuid = static_cast<WORD>(entry.m_dwUUID);
    GUID guid{};
    CBtUtils::MapUuidToGuid(UINT32{uuid}, &guid);
    char cacheName[ORV_SERVICE_NAME_LEN] = {};
    entry.GetServiceNameUTF8(cacheName, sizeof cacheName);

    WString appName;
    const bool hasApp = ZELAPPS_FindAppNameByGuid(guid, appName);
    char appNameUtf8[ORV_SERVICE_NAME_LEN] = {};
    CBtUtils::BtNativeToUtf8(appName.c_str(), 0, appNameUtf8, kUtf8CodePage, static_cast<int>(sizeof appNameUtf8));
    // Both names must be ready before this test. An entry whose class has no application is
    // dropped whether listed or not.
    if (AlreadyListed(list, used, guid, cacheName, appNameUtf8) || !hasApp) continue;

    tBT_SERVICE_INFO& record = list[used];
    record = tBT_SERVICE_INFO();
    if (uuid == APPS_UUID_BIP) {
      record.dwBipFeatures = UsableBipFeatures(entry.m_dwSdpAttr);
      // Leaving without ++used lets the next entry reuse the slot.
      if (record.dwBipFeatures == 0) continue;
    }
    // A cached headset with attributes is the hands-free unit's second face.
    if (uuid == APPS_UUID_HEADSET && entry.m_dwSdpAttr != 0) continue;
    record.guidServiceClass = guid;
    // The cached name wins; the application's name only fills in for an empty one.
    SetName(record, cacheName[0] != 0 ? cacheName : appNameUtf8);
    std::memcpy(record.bdAddr, bda, ORV_BD_ADDR_LEN);
    // The cache holds no link state, so a record starts as disconnected. Only a successful query
    // that answers connected changes this; classes outside HasApplicationState are not asked about
    // and stay disconnected.
    record.dwState = ORV_APP_STATE_DISCONNECTED;
    if (HasApplicationState(uuid)) {
      DWORD state = 0;
      char connectionData[ORV_CONNECTION_DATA_LEN] = {};
      if (ZELAPPS_GapGetApplicationState(bda, uuid, record.szServiceName, &state, connectionData) == ORV_SUCCESS &&
          state == ORV_APP_STATE_CONNECTED) {
        record.dwState = ORV_APP_STATE_CONNECTED;
        std::memcpy(record.szConnectionData, connectionData, sizeof connectionData);
        // Ends the text even if the copied buffer was filled to its last byte.
        record.szConnectionData[ORV_CONNECTION_DATA_LEN - 1] = 0;
      }
    }
    seen.Note(uuid);
    ++used;
  }
}

}  // namespace

// The length is tested first because uuid16 is meaningful only when the conversion chose the
// 16-bit form. The 0 given otherwise equals none of the class constants, so such records pass the
// hiding rules.
WORD ServiceUuid16(GUID guid) {
  tBT_UUID uuid{};
  CBtUtils::MapGuidToUuid(guid, &uuid);
  return uuid.len == LEN_UUID_16 ? uuid.uu.uuid16 : 0;
}

OrvRc ZELAPPS_GapGetAvailableServices(const BD_ADDR bda, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices,
                                      BOOL fAll, BOOL fCacheOnly) {
  CBtRezUtils rez;
  if (pdwCount == nullptr) return ORV_ERROR_INVALID_PARAMETER;
  *pdwCount = 0;
  // A null pServices is accepted when dwMax is 0; the count then stays 0 and does not tell how
  // many records exist.
  if (bda == nullptr || (dwMax > 0 && pServices == nullptr)) return ORV_ERROR_INVALID_PARAMETER;
  // The work list has its full size whatever dwMax is, so hidden records use up none of the
  // caller's room. From a cache with 0x1102, 0x1116 and 0x1101, a dwMax of 2 still yields the last
  // two.
  std::unique_ptr<tBT_SERVICE_INFO[]> list(new (std::nothrow) tBT_SERVICE_INFO[ORV_MAX_SERVICE_RECORDS]);
  if (list == nullptr) return APPS_SERVICES_NO_MEMORY;
  DWORD used = 0;
  SeenClasses seen;
  if (!fCacheOnly) {
    const OrvRc rc = AddSdkRecords(bda, dwMax, list.get(), used, seen);
    // An SDK failure ends the call before the cache is read, so no partial list is returned.
    if (rc != ORV_SUCCESS) return rc;
  }
  AddCachedRecords(bda, list.get(), used, seen);
  for (DWORD i = 0; i < used && *pdwCount < dwMax; ++i) {
    if (LeftOut(ServiceUuid16(list[i].guidServiceClass), seen, fAll != FALSE)) continue;
    pServices[(*pdwCount)++] = list[i];
  }
  return ORV_SUCCESS;
}

// Unlike the merged list, this keeps entries whose class has no application and does not drop
// duplicates.
void ZELAPPS_GetCachedServices(const BD_ADDR bda, DWORD* pdwCount, tBT_SERVICE_INFO* pServices, DWORD dwMax) {
  CBtRezUtils rez;
  if (pdwCount == nullptr) return;
  *pdwCount = 0;
  if (bda == nullptr || pServices == nullptr) return;
  CBTServiceCacheCfgIterator entries(bda);
  WCHAR szSubKey[CFG_KEY_CHARS] = {};
  while (*pdwCount < dwMax && entries.GetNext(szSubKey)) {
    CBTServiceCacheCfg entry(bda, szSubKey);
    if (entry.Read() != ERROR_SUCCESS) continue;
    // A new record for each entry keeps values of the previous one from carrying over.
    tBT_SERVICE_INFO record;
    if (entry.m_dwUUID == APPS_UUID_BIP) {
      record.dwBipFeatures = UsableBipFeatures(entry.m_dwSdpAttr);
      if (record.dwBipFeatures == 0) continue;
    }
    GUID guid{};
    // The class is passed on at its full 32 bits, without the 16-bit limit of the merged list.
    CBtUtils::MapUuidToGuid(UINT32{entry.m_dwUUID}, &guid);
    record.guidServiceClass = guid;
    entry.GetServiceNameUTF8(record.szServiceName, sizeof record.szServiceName);
    std::memcpy(record.bdAddr, bda, ORV_BD_ADDR_LEN);
    record.dwState = ORV_APP_STATE_DISCONNECTED;
    pServices[(*pdwCount)++] = record;
  }
}
