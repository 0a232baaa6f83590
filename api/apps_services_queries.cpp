// Service queries over the merged list.
#include "api/apps_services_queries.h"

#include <cstring>
#include <memory>
#include <new>
#include <algorithm>
#include <iterator>

#include "api/apps_resources.h"
#include "api/apps_services_gap.h"
#include "api/apps_services_list.h"
#include "core/bt_utils.h"
#include "core/rez_utils.h"

namespace {

// Answers questions about a device's services by loading its merged list anew for each call and
// searching it by class and name. Nothing is kept between calls, so each answer costs a full
// merge, and a failed load reads as FALSE. The connected test may go back to the SDK for network
// classes. The serial port lookup also parses each record's connection data, using a format string
// from the resources.
constexpr UINT kUtf8CodePage = 65001;
constexpr WORD kFirstServiceUuid = 0x1101;
constexpr WORD kLastServiceUuid = 0x1126;

// The device's merged list as every query takes it.
struct MergedList {
  std::unique_ptr<tBT_SERVICE_INFO[]> records;
  DWORD count = 0;

  bool Load(const BD_ADDR bda) {
    records.reset(new (std::nothrow) tBT_SERVICE_INFO[ORV_MAX_SERVICE_RECORDS]);
    if (records == nullptr) return false;
    // With fAll FALSE the hiding rules apply: 0x1115 is not found on a device that also lists
    // 0x1116. The SDK is asked too, so its failure fails the query even when the cache has
    // entries.
    const OrvRc rc = ZELAPPS_GapGetAvailableServices(bda, &count, ORV_MAX_SERVICE_RECORDS, records.get(), FALSE, FALSE);
    if (count > ORV_MAX_SERVICE_RECORDS) count = ORV_MAX_SERVICE_RECORDS;
    return rc == ORV_SUCCESS;
  }
  // The result points into records and is valid only while this list lives and is not loaded
  // again. A null name takes the first record of the class; otherwise case matters, unlike in the
  // merge.
  const tBT_SERVICE_INFO* Find(WORD wUuid, const char* pszName) const {
    for (DWORD i = 0; i < count; ++i) {
      if (ServiceUuid16(records[i].guidServiceClass) != wUuid) continue;
      if (pszName != nullptr && std::strcmp(records[i].szServiceName, pszName) != 0) continue;
      return &records[i];
    }
    return nullptr;
  }
};

// The merge does not ask for the link state of cached records of these classes, so their
// disconnected state is not final.
bool AsksServiceState(WORD uuid) {
  return uuid == APPS_UUID_LAN_ACCESS || uuid == APPS_UUID_PANU || uuid == APPS_UUID_NAP || uuid == APPS_UUID_GN;
}

// For these classes the record's own state is the answer. A class in neither group, such as
// 0x110A, is refused before any list is loaded.
bool RecordStateDecides(WORD uuid) {
  switch (uuid) {
    case 0x1101: case 0x1103: case 0x1104: case 0x1105: case 0x1106: case 0x1107: case 0x1108:
    case 0x110B: case 0x1111: case 0x1112: case 0x111B: case 0x111E: case 0x1126:
      return true;
    default:
      return false;
  }
}

}  // namespace

BOOL ZELAPPS_IsServiceConnected(const BD_ADDR bda, WORD wUuid, const char* pszName) {
  CBtRezUtils rez;
  if (wUuid < kFirstServiceUuid || wUuid > kLastServiceUuid) return FALSE;
  if (!AsksServiceState(wUuid) && !RecordStateDecides(wUuid)) return FALSE;
  MergedList list;
  if (!list.Load(bda)) return FALSE;
  const tBT_SERVICE_INFO* record = list.Find(wUuid, pszName);
  if (record == nullptr) return FALSE;
  DWORD state = record->dwState;
  if (AsksServiceState(wUuid) && state != ORV_APP_STATE_CONNECTED) {
    DWORD serviceState = 0;
    // A failed query leaves the record's state standing.
    if (ZELAPPS_GapGetServiceState(bda, wUuid, pszName, &serviceState, nullptr) == ORV_SUCCESS &&
        serviceState == ORV_APP_STATE_CONNECTED)
      state = ORV_APP_STATE_CONNECTED;
  }
  return state == ORV_APP_STATE_CONNECTED;
}

BOOL ZELAPPS_GetServiceInfo(const BD_ADDR bda, WORD wUuid, const char* pszName, tBT_SERVICE_INFO* pInfo) {
  CBtRezUtils rez;
  MergedList list;
  if (pInfo == nullptr || !list.Load(bda)) return FALSE;
  const tBT_SERVICE_INFO* record = list.Find(wUuid, pszName);
  if (record == nullptr) return FALSE;
  *pInfo = *record;
  return TRUE;
}

BOOL ZELAPPS_GetConnectedServiceUuid(const BD_ADDR bda, WORD* pwUuid) {
  CBtRezUtils rez;
  MergedList list;
  if (!list.Load(bda)) return FALSE;
  for (DWORD i = 0; i < list.count; ++i) {
    if (list.records[i].dwState != ORV_APP_STATE_CONNECTED) continue;
    // The class may come out as 0 with TRUE returned, when the connected service has no 16-bit
    // form.
    if (pwUuid != nullptr) *pwUuid = ServiceUuid16(list.records[i].guidServiceClass);
    return TRUE;
  }
  return FALSE;
}

BOOL ZELAPPS_GetServiceName(const BD_ADDR bda, WORD wUuid, WString& strName) {
  CBtRezUtils rez;
  strName.clear();
  MergedList list;
  if (!list.Load(bda)) return FALSE;
  const tBT_SERVICE_INFO* record = list.Find(wUuid, nullptr);
  if (record == nullptr) return FALSE;
  WCHAR name[ORV_SERVICE_NAME_LEN] = {};
  // The buffer has as many characters as the name has bytes, which is enough because UTF-8 never
  // takes fewer bytes than UTF-16 takes units.
  CBtUtils::BtUtf8ToNative(record->szServiceName, kUtf8CodePage, name, 0, static_cast<int>(std::size(name)));
  strName = name;
  return TRUE;
}

BOOL ZELAPPS_GetSerialServiceName(const BD_ADDR bda, int nPort, char* pszName, size_t cbName) {
  CBtRezUtils rez;
  if (pszName != nullptr && cbName > 0) pszName[0] = 0;
  if (nPort < 0 || nPort > APPS_SERIAL_PORT_MAX || pszName == nullptr || cbName == 0) return FALSE;
  const WString format = orvapiM::AppsResourceString(IDS_APPS_SERIAL_PORT_FORMAT);
  if (format.empty()) return FALSE;
  MergedList list;
  if (!list.Load(bda)) return FALSE;
  for (DWORD i = 0; i < list.count; ++i) {
    const tBT_SERVICE_INFO& record = list.records[i];
    if (ServiceUuid16(record.guidServiceClass) != APPS_UUID_SERIAL_PORT) continue;
    // The extra zero byte ends the text even when the connection data fills its whole field.
    char connectionData[ORV_CONNECTION_DATA_LEN + 1] = {};
    std::memcpy(connectionData, record.szConnectionData, ORV_CONNECTION_DATA_LEN);
    int port = -1;
    if (!orvapiM::ScanPortNumber(format, connectionData, &port) || port != nPort) continue;
    // The smaller of the two sizes less one leaves room for the terminator: a cbName of 8 copies
    // at most 7 bytes. The earlier test for 0 keeps the subtraction from wrapping.
    const size_t length = strnlen(record.szServiceName, std::min(sizeof record.szServiceName, cbName) - 1);
    std::memcpy(pszName, record.szServiceName, length);
    pszName[length] = 0;
    return TRUE;
  }
  return FALSE;
}

namespace orvapiM {

bool ScanPortNumber(const WString& strFormat, const char* pszText, int* pnPort) {
  // The first percent sign must be the one in "%d", and none may follow it. "COM%d" gives position
  // 3, while "%%d" is refused.
  const size_t conversion = strFormat.find(u"%d");
  if (conversion == WString::npos || strFormat.find(u'%', conversion + 2) != WString::npos ||
      strFormat.find(u'%') != conversion)
    return false;
  const char* p = pszText;
  for (size_t i = 0; i < conversion; ++i, ++p)
    if (*p == 0 || static_cast<char16_t>(static_cast<unsigned char>(*p)) != strFormat[i]) return false;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  // Adding digits stops once the value passes 0x7FFFFFFF, so a long run of digits cannot overflow;
  // the rest is only skipped and the number refused. Text after the digits is ignored, so "COM12
  // x" gives 12.
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= 0x7FFFFFFF) value = value * 10 + (*p - '0');
  if (value > 0x7FFFFFFF) return false;
  *pnPort = static_cast<int>(negative ? -value : value);
  return true;
}

}  // namespace orvapiM
