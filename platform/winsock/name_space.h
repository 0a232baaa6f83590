// The Winsock name space of Bluetooth (NS_BTH): looking up the devices the radio knows or
// finds, looking up a device's SDP records (each returned as its raw attribute list), and
// publishing the machine's own records. Backed by the simulated world; the fault switches the
// lookups consult are in winsock_faults.h.
#pragma once

#include "platform/base/win_types.h"
#include "platform/winsock/winsock.h"

inline constexpr DWORD NS_ALL = 0;
inline constexpr DWORD NS_BTH = 16;

// Lookup control flags.
inline constexpr DWORD LUP_DEEP = 0x0001;
inline constexpr DWORD LUP_CONTAINERS = 0x0002;  // devices rather than services
inline constexpr DWORD LUP_NOCONTAINERS = 0x0004;
inline constexpr DWORD LUP_RETURN_NAME = 0x0010;
inline constexpr DWORD LUP_RETURN_TYPE = 0x0020;
inline constexpr DWORD LUP_RETURN_VERSION = 0x0040;
inline constexpr DWORD LUP_RETURN_COMMENT = 0x0080;
inline constexpr DWORD LUP_RETURN_ADDR = 0x0100;
inline constexpr DWORD LUP_RETURN_BLOB = 0x0200;
inline constexpr DWORD LUP_RETURN_ALL = 0x0FF0;
inline constexpr DWORD LUP_FLUSHCACHE = 0x1000;  // ask the radio, not the stack's cache
inline constexpr DWORD LUP_FLUSHPREVIOUS = 0x2000;  // Next: drop the result that did not fit

// dwOutputFlags of a device result.
inline constexpr DWORD BTHNS_RESULT_DEVICE_CONNECTED = 0x00010000;
inline constexpr DWORD BTHNS_RESULT_DEVICE_REMEMBERED = 0x00020000;
inline constexpr DWORD BTHNS_RESULT_DEVICE_AUTHENTICATED = 0x00040000;

struct BLOB {
  ULONG cbSize;
  BYTE* pBlobData;
};
using LPBLOB = BLOB*;

struct SOCKET_ADDRESS {
  LPSOCKADDR lpSockaddr;
  INT iSockaddrLength;
};

struct CSADDR_INFO {
  SOCKET_ADDRESS LocalAddr;
  SOCKET_ADDRESS RemoteAddr;
  INT iSocketType;
  INT iProtocol;
};
using LPCSADDR_INFO = CSADDR_INFO*;

struct WSAVERSION;
struct AFPROTOCOLS;

struct WSAQUERYSETW {
  DWORD dwSize;
  LPWSTR lpszServiceInstanceName;  // a device's name
  GUID* lpServiceClassId;  // asked: the service class; for a device: its class of device in Data1
  WSAVERSION* lpVersion;
  LPWSTR lpszComment;
  DWORD dwNameSpace;
  GUID* lpNSProviderId;
  LPWSTR lpszContext;  // a service lookup: the device address as WSAAddressToStringW writes it
  DWORD dwNumberOfProtocols;
  AFPROTOCOLS* lpafpProtocols;
  LPWSTR lpszQueryString;
  DWORD dwNumberOfCsAddrs;
  LPCSADDR_INFO lpcsaBuffer;  // a device: local and remote SOCKADDR_BTH
  DWORD dwOutputFlags;
  LPBLOB lpBlob;  // an SDP record: its attribute list as one data element sequence
};
using LPWSAQUERYSETW = WSAQUERYSETW*;
static_assert(sizeof(WSAQUERYSETW) == 120);

// Devices (LUP_CONTAINERS): without LUP_FLUSHCACHE the ones the stack knows (paired,
// remembered, or found by an earlier inquiry), with it an inquiry of every classic device in
// range. Services (lpServiceClassId and lpszContext set): the device's records that hold the
// class UUID anywhere; from the stack's cache unless LUP_FLUSHCACHE asks the device again (a
// device never asked is asked). WSASERVICE_NOT_FOUND when there is no radio, the device is
// unknown or none of its records matches; WSAEINVAL for a malformed query; WSAEFAULT for null
// pointers.
INT WSALookupServiceBeginW(LPWSAQUERYSETW restrictions, DWORD controlFlags, HANDLE* lookup);
// One result per call, laid out in `results` (*bufferLength bytes): WSAEFAULT with the size it
// needs in *bufferLength when it does not fit (the result stays next unless LUP_FLUSHPREVIOUS
// is given on the following call), WSA_E_NO_MORE after the last, WSA_INVALID_HANDLE for an
// unknown lookup. The LUP_RETURN_* flags of Begin and of this call are honoured together.
INT WSALookupServiceNextW(HANDLE lookup, DWORD controlFlags, LPDWORD bufferLength, LPWSAQUERYSETW results);
INT WSALookupServiceEnd(HANDLE lookup);

// The blob of a Bluetooth WSASetServiceW: this header, then ulRecordLength record bytes.
struct BTH_SET_SERVICE {
  PULONG pSdpVersion;  // must point at BTH_SDP_VERSION
  HANDLE* pRecordHandle;  // receives the handle on register; names the record on delete
  ULONG fCodService;  // class-of-device service bits advertised with the record
  ULONG Reserved[5];
  ULONG ulRecordLength;
  UCHAR pRecord[1];
};
inline constexpr size_t BTH_SET_SERVICE_HEADER_BYTES = 44;  // offset of pRecord
static_assert(offsetof(BTH_SET_SERVICE, pRecord) == BTH_SET_SERVICE_HEADER_BYTES);
inline constexpr ULONG BTH_SDP_VERSION = 1;

enum WSAESETSERVICEOP : int { RNRSERVICE_REGISTER = 0, RNRSERVICE_DEREGISTER = 1, RNRSERVICE_DELETE = 2 };

// NS_BTH only: RNRSERVICE_REGISTER publishes the record (one data element sequence) and writes
// its handle behind pRecordHandle; RNRSERVICE_DELETE withdraws the record of that handle.
// WSAEINVAL for a malformed blob or record, an unknown handle or another operation.
INT WSASetServiceW(LPWSAQUERYSETW regInfo, WSAESETSERVICEOP operation, DWORD controlFlags);
