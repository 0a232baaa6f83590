// Winsock start-up, the device query set and the result loop of a service discovery.
#include "stack/sdp_winsock_lookup.h"

#include <cstring>

#include "core/bt_utils.h"

namespace {
constexpr DWORD kResultBufferBytes = 10360;
}  // namespace

WinsockSession::WinsockSession() {
  WSADATA data;
  m_started = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

WinsockSession::~WinsockSession() {
  if (m_started) WSACleanup();
}

DeviceRecordsQuery::DeviceRecordsQuery(const BD_ADDR bda, const GUID& serviceClass) : m_serviceClass(serviceClass) {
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

int DeviceRecordsQuery::Begin(DWORD flags, HANDLE* lookup) {
  if (!m_ok) return WSAGetLastError();
  return WSALookupServiceBeginW(&m_querySet, flags, lookup) == 0 ? 0 : WSAGetLastError();
}

int ReadAllResults(HANDLE lookup, const std::function<bool(const BLOB&)>& onBlob) {
  alignas(WSAQUERYSETW) BYTE buffer[kResultBufferBytes];
  auto* results = reinterpret_cast<WSAQUERYSETW*>(buffer);
  int error = 0;
  for (;;) {
    DWORD size = kResultBufferBytes;
    if (WSALookupServiceNextW(lookup, SDP_LOOKUP_FRESH, &size, results) != 0) {
      error = WSAGetLastError();
      break;
    }
    const BLOB* blob = results->lpBlob;
    if (blob != nullptr && blob->pBlobData != nullptr && !onBlob(*blob)) break;
  }
  WSALookupServiceEnd(lookup);
  return error == WSA_E_NO_MORE ? 0 : error;
}
