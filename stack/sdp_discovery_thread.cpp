// The threaded twin of the Winsock discovery. The abort is one process-wide flag, tested
// before each lookup begins, before the retry and after each result.
#include "stack/sdp_discovery_thread.h"

#include <atomic>
#include <cstring>

#include "core/bt_utils.h"
#include "platform/kernel/clock.h"
#include "stack/sdp_record_parser.h"
#include "stack/sdp_trace.h"
#include "stack/sdp_utils.h"
#include "stack/sdp_winsock_lookup.h"

namespace {
constexpr DWORD kRetryPauseMs = 500;
constexpr int kBeginAttempts = 2;
// Records of these classes are not stored.
constexpr UINT8 kNetworkAccessPoint[] = {0x11, 0x16};
constexpr UINT8 kGroupNetwork[] = {0x11, 0x17};

std::atomic<bool> g_abort{false};

bool Aborted(const char* text) {
  if (!g_abort.load()) return false;
  sdp_log(4, text);
  return true;
}

UINT32 BigEndian(const UINT8* p, int len) {
  UINT32 v = 0;
  for (int i = 0; i < len; ++i) v = v << 8 | p[i];
  return v;
}

// The one UUID filter on the base UUID, or whole when it is a 128-bit one; else L2CAP.
GUID ServiceClassOf(const tSDP_DISCOVERY_DB* p_db) {
  GUID g = SDP_L2CAP_SERVICE_CLASS;
  if (p_db->num_uuid_filters != 1) return g;
  const tSDP_DB_UUID& filter = p_db->uuid_filters[0];
  if (filter.len == LEN_UUID_16 || filter.len == LEN_UUID_32) {
    UINT32 value = 0;
    std::memcpy(&value, filter.value, filter.len);  // host order in the filter
    g = BLUETOOTH_BASE_GUID;
    g.Data1 = value;
  } else if (filter.len == LEN_UUID_128) {
    g.Data1 = BigEndian(filter.value, 4);
    g.Data2 = static_cast<WORD>(BigEndian(filter.value + 4, 2));
    g.Data3 = static_cast<WORD>(BigEndian(filter.value + 6, 2));
    std::memcpy(g.Data4, filter.value + 8, sizeof g.Data4);
  }
  return g;
}

bool IsNetworkRecord(const BLOB& blob) {
  return sdpu_seq_has_uuid(blob.pBlobData, blob.cbSize, kNetworkAccessPoint, 2, 0) ||
         sdpu_seq_has_uuid(blob.pBlobData, blob.cbSize, kGroupNetwork, 2, 0);
}
}  // namespace

BOOL MsServiceDiscoveryWithAbort(const BD_ADDR rem_bda, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb) {
  g_abort.store(false);
  if (rem_bda != nullptr) {
    BLUETOOTH_ADDRESS address;
    CBtUtils::BDAToBthAddr(&address, rem_bda);
    sdp_log(3, "MsServiceDiscovery: addr=%I64x bFromCache=%d", address.ullLong, 0);
  }
  int error = WSAEFAULT;
  int accepted = 0;
  bool aborted = false;
  WinsockSession session;
  if (rem_bda != nullptr && p_db != nullptr && session.Started()) {
    DeviceRecordsQuery query(rem_bda, ServiceClassOf(p_db));
    HANDLE lookup = nullptr;
    for (int attempt = 1; attempt <= kBeginAttempts; ++attempt) {
      aborted = Aborted(attempt == 1 ? "MsServiceDiscovery: aborted before WSALookupServiceNext"
                                     : "MsServiceDiscovery: aborted to repeat");
      if (aborted) break;
      error = query.Begin(SDP_LOOKUP_FRESH, &lookup);
      if (error != WSASERVICE_NOT_FOUND) break;
      sdp_log(1, "MsServiceDiscovery: WSALookupServiceBegin failed. WSASERVICE_NOT_FOUND");
      if (attempt < kBeginAttempts) Sleep(kRetryPauseMs);
    }
    if (!aborted && error == WSASERVICE_NOT_FOUND) {
      error = 0;  // the device has no such service: no record, no failure
    } else if (!aborted && error != 0) {
      sdp_log(1, "MsServiceDiscovery: WSALookupServiceBegin failed. err=0x%x", error);
    } else if (!aborted) {
      tCONN_CB ccb{};
      std::memcpy(ccb.device_address, rem_bda, BD_ADDR_LEN);
      ccb.p_db = p_db;
      ccb.threaded_rules = true;
      int results = 0;
      error = ReadAllResults(lookup, [&](const BLOB& blob) {
        ++results;
        if (!IsNetworkRecord(blob) && save_attr_seq(&ccb, blob.pBlobData, blob.pBlobData + blob.cbSize) != nullptr) {
          ++accepted;
        }
        aborted = Aborted("MsServiceDiscovery: aborted before WSALookupServiceNext");
        return !aborted;
      });
      if (error == 0 && !aborted) {
        sdp_log(5, "MsServiceDiscovery: WSALookupServiceNext returned WSA_E_NO_MORE. cnt=%d", results);
      } else if (error != 0) {
        sdp_log(1, "MsServiceDiscovery: WSALookupServiceNext failed. err=0x%x", error);
      }
    }
  }
  if (aborted) {
    sdp_log(4, "MsServiceDiscovery: aborted to call callback");
    return FALSE;
  }
  if (p_cb != nullptr) {
    p_cb(error != 0 ? SDP_STATUS_FAILED : accepted == 0 ? SDP_STATUS_NO_RECORD : SDP_STATUS_OK);
  }
  return error == 0;
}

void MsServiceDiscoveryAbort() {
  g_abort.store(true);
  sdp_log(4, "MsServiceDiscoveryAbort");
}
