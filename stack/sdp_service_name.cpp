// The service name of one service class on a device, from the stack's cached records.
#include <cstring>

#include "core/trace.h"
#include "stack/sdp_database.h"
#include "stack/sdp_discovery.h"

namespace {
constexpr UINT32 kNameDatabaseBytes = 4096;
}  // namespace

BOOL MsGetServiceNameFromSDP(const BD_ADDR bda, UINT16 uuid, char* szServiceName, DWORD* pdwServiceNameLen) {
  if (bda == nullptr || szServiceName == nullptr || pdwServiceNameLen == nullptr || *pdwServiceNameLen == 0) {
    return FALSE;
  }
  alignas(8) BYTE buffer[kNameDatabaseBytes] = {};
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(buffer);
  tBT_UUID filter{};
  filter.len = LEN_UUID_16;
  filter.uu.uuid16 = uuid;
  SDP_InitDiscoveryDb(p_db, kNameDatabaseBytes, 1, &filter, 0, nullptr);
  if (!MsServiceDiscovery(bda, p_db, nullptr, TRUE)) return FALSE;

  const tSDP_DISC_REC* p_rec = SDP_FindService16InDb(p_db, uuid, nullptr);
  if (p_rec == nullptr) {
    ZelTrace("CZelApplExtDlg::GetServiceNameFromSDP: service not found\n");
    return FALSE;
  }
  const tSDP_DISC_ATTR* p_name = SDP_FindAttributeInRec(p_rec, SDP_ATTR_SERVICE_NAME);
  // Only a text holds its bytes in the database; another type has no name to copy.
  if (p_name == nullptr || SDP_DISC_ATTR_TYPE(p_name->attr_len_type) != SDP_TYPE_TEXT) return TRUE;
  DWORD length = SDP_DISC_ATTR_LEN(p_name->attr_len_type);
  if (length >= *pdwServiceNameLen) length = *pdwServiceNameLen - 1;
  std::strncpy(szServiceName, reinterpret_cast<const char*>(sdp_attr_value_bytes(p_name)), length);
  szServiceName[length] = '\0';
  *pdwServiceNameLen = length;
  return TRUE;
}
