// Winsock discovery of a device's records: the L2CAP-class query set, the lookup loop, and the
// parse of each returned record.
#include "stack/sdp_discovery.h"

#include <cstring>

#include "core/bt_utils.h"
#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock.h"
#include "stack/sdp_record_parser.h"

namespace {
constexpr DWORD kResultBufferBytes = 10360;
constexpr DWORD kContextChars = 520;
constexpr DWORD kFromCacheFlags = LUP_RETURN_BLOB;
constexpr DWORD kFreshFlags = LUP_FLUSHCACHE | LUP_RETURN_BLOB;

// L2CAP on the base UUID: every record carries it, so asking for it returns all of them.
constexpr GUID kL2capServiceClass = {0x00000100, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

// Winsock started for the length of one call.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    m_started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  }
  ~WinsockSession() {
    if (m_started) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};

// The query set for all records of one device; the context is its address as text.
class DeviceRecordsQuery {
 public:
  explicit DeviceRecordsQuery(const BD_ADDR bda) {
    SOCKADDR_BTH address{};
    address.addressFamily = AF_BTH;
    BLUETOOTH_ADDRESS windowsAddress;
    CBtUtils::BDAToBthAddr(&windowsAddress, bda);
    address.btAddr = windowsAddress.ullLong;
    DWORD chars = kContextChars;
    m_ok = WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&address), sizeof(address), nullptr, m_context,
                               &chars) == 0;
    std::memset(&m_querySet, 0, sizeof(m_querySet));
    m_querySet.dwSize = sizeof(WSAQUERYSETW);
    m_querySet.lpServiceClassId = &m_serviceClass;
    m_querySet.dwNameSpace = NS_BTH;
    m_querySet.lpszContext = m_context;
  }
  DeviceRecordsQuery(const DeviceRecordsQuery&) = delete;
  DeviceRecordsQuery& operator=(const DeviceRecordsQuery&) = delete;

  // 0 and the lookup, or the Winsock error.
  int Begin(DWORD flags, HANDLE* lookup) {
    if (!m_ok) return WSAGetLastError();
    return WSALookupServiceBeginW(&m_querySet, flags, lookup) == 0 ? 0 : WSAGetLastError();
  }

 private:
  GUID m_serviceClass = kL2capServiceClass;
  WCHAR m_context[kContextChars] = {};
  WSAQUERYSETW m_querySet;
  bool m_ok = false;
};

// Hands each result's blob to onBlob until the lookup ends; 0 when it ended with
// WSA_E_NO_MORE, else the error. The lookup is ended either way.
template <class OnBlob>
int ReadAllResults(HANDLE lookup, OnBlob onBlob) {
  alignas(WSAQUERYSETW) BYTE buffer[kResultBufferBytes];
  auto* results = reinterpret_cast<WSAQUERYSETW*>(buffer);
  int error = 0;
  for (;;) {
    DWORD size = kResultBufferBytes;
    if (WSALookupServiceNextW(lookup, kFreshFlags, &size, results) != 0) {
      error = WSAGetLastError();
      break;
    }
    const BLOB* blob = results->lpBlob;
    if (blob != nullptr && blob->pBlobData != nullptr) onBlob(*blob);
  }
  WSALookupServiceEnd(lookup);
  return error == WSA_E_NO_MORE ? 0 : error;
}
}  // namespace

BOOL MsServiceDiscovery(const BD_ADDR rem_bda, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, BOOL bFromCache) {
  int error = WSAEFAULT;
  int accepted = 0;
  WinsockSession session;
  if (rem_bda != nullptr && p_db != nullptr && session.Started()) {
    DeviceRecordsQuery query(rem_bda);
    HANDLE lookup = nullptr;
    error = query.Begin(bFromCache ? kFromCacheFlags : kFreshFlags, &lookup);
    if (error == WSASERVICE_NOT_FOUND) {
      error = 0;
    } else if (error == 0) {
      tCONN_CB ccb{};
      std::memcpy(ccb.device_address, rem_bda, BD_ADDR_LEN);
      ccb.p_db = p_db;
      error = ReadAllResults(lookup, [&](const BLOB& blob) {
        if (save_attr_seq(&ccb, blob.pBlobData, blob.pBlobData + blob.cbSize) != nullptr) ++accepted;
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
  DeviceRecordsQuery query(rem_bda);
  HANDLE lookup = nullptr;
  int error = query.Begin(kFreshFlags, &lookup);
  if (error == WSASERVICE_NOT_FOUND) {
    error = query.Begin(kFreshFlags, &lookup);
    if (error == WSASERVICE_NOT_FOUND) return TRUE;
  }
  if (error != 0) return FALSE;
  return ReadAllResults(lookup, [](const BLOB&) {}) == 0;
}
