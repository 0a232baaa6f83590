// The service security table and its lookups.
#include "stack/btm_if_service_security.h"

#include <cstring>
#include <mutex>

namespace {

constexpr UINT16 kRegisteredState = 1;
constexpr UINT16 kActiveState = 3;
constexpr UINT32 kActiveKind = 3;
constexpr UINT16 kSecurityKnown = 0x80;
constexpr UINT16 kLevelBits = 0x07;
constexpr char kSdpServiceName[] = "Service Discovery";

std::mutex g_lock;
tBTM_SEC_SERV_REC g_table[BTM_SEC_MAX_SERVICE_RECORDS] = {};

tBTM_SEC_SERV_REC* FindLocked(UINT32 key) {
  for (tBTM_SEC_SERV_REC& e : g_table) {
    if (e.first_state == kActiveState && e.kind == kActiveKind && e.key == key && (e.security_flags & kSecurityKnown))
      return &e;
  }
  return nullptr;
}

}  // namespace

bool btm_sec_record_sdp_security(UINT8 service_id) {
  if (service_id >= BTM_SEC_MAX_SERVICE_RECORDS) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  tBTM_SEC_SERV_REC& e = g_table[service_id];
  if (e.first_state == 0 || e.first_state == kRegisteredState) {
    e.first_state = kRegisteredState;
    e.kind = 0;
    e.key = 0;
    std::memcpy(e.service_name, kSdpServiceName, sizeof kSdpServiceName);
  } else {
    e.second_state = kRegisteredState;
    e.value5 = 0;
    e.value6 = 0;
  }
  e.service_id = service_id;
  e.security_flags = static_cast<UINT16>((e.security_flags & ~kLevelBits) | kSecurityKnown);
  return true;
}

tBTM_SEC_SERV_REC* btm_sec_find_service(UINT32 key) {
  std::lock_guard<std::mutex> hold(g_lock);
  return FindLocked(key);
}

bool btm_sec_get_service_security(UINT32 key, UINT32* security_flags, UINT32* service_id) {
  std::lock_guard<std::mutex> hold(g_lock);
  const tBTM_SEC_SERV_REC* e = FindLocked(key);
  if (e == nullptr) return false;
  if (security_flags != nullptr) *security_flags = e->security_flags;
  if (service_id != nullptr) *service_id = e->service_id;
  return true;
}

tBTM_SEC_SERV_REC* btm_sec_service_table() { return g_table; }
