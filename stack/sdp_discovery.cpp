// Winsock discovery of a device's records on the caller's thread: all records (the L2CAP
// class), each returned record parsed into the database.
#include "stack/sdp_discovery.h"

#include <cstring>

#include "stack/sdp_record_parser.h"
#include "stack/sdp_winsock_lookup.h"

BOOL MsServiceDiscovery(const BD_ADDR rem_bda, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, BOOL bFromCache) {
  int error = WSAEFAULT;
  int accepted = 0;
  WinsockSession session;
  if (rem_bda != nullptr && p_db != nullptr && session.Started()) {
    DeviceRecordsQuery query(rem_bda, SDP_L2CAP_SERVICE_CLASS);
    HANDLE lookup = nullptr;
    error = query.Begin(bFromCache ? SDP_LOOKUP_FROM_CACHE : SDP_LOOKUP_FRESH, &lookup);
    if (error == WSASERVICE_NOT_FOUND) {
      error = 0;
    } else if (error == 0) {
      tCONN_CB ccb{};
      std::memcpy(ccb.device_address, rem_bda, BD_ADDR_LEN);
      ccb.p_db = p_db;
      error = ReadAllResults(lookup, [&](const BLOB& blob) {
        if (save_attr_seq(&ccb, blob.pBlobData, blob.pBlobData + blob.cbSize) != nullptr) ++accepted;
        return true;
      });
    }
  }
  if (p_cb != nullptr) {
    p_cb(error != 0 ? SDP_STATUS_FAILED : accepted == 0 ? SDP_STATUS_NO_RECORD : SDP_STATUS_OK);
  }
  return error == 0;
}

BOOL MsPerformSDP(const BD_ADDR rem_bda) {
  WinsockSession session;
  if (rem_bda == nullptr || !session.Started()) return FALSE;
  DeviceRecordsQuery query(rem_bda, SDP_L2CAP_SERVICE_CLASS);
  HANDLE lookup = nullptr;
  int error = query.Begin(SDP_LOOKUP_FRESH, &lookup);
  if (error == WSASERVICE_NOT_FOUND) {
    error = query.Begin(SDP_LOOKUP_FRESH, &lookup);
    if (error == WSASERVICE_NOT_FOUND) return TRUE;
  }
  if (error != 0) return FALSE;
  return ReadAllResults(lookup, [](const BLOB&) { return true; }) == 0;
}
