// The Winsock side of a service discovery, shared by the discovery on the caller's thread and
// its threaded twin: Winsock started for one call, the query set for a device's records of
// one service class, and the loop over the lookup's results.
#pragma once

#include <functional>

#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock.h"
#include "stack/sdp_types.h"

inline constexpr DWORD SDP_LOOKUP_FROM_CACHE = LUP_RETURN_BLOB;
inline constexpr DWORD SDP_LOOKUP_FRESH = LUP_FLUSHCACHE | LUP_RETURN_BLOB;

// L2CAP on the base UUID: every record carries it, so asking for it returns all of them.
inline constexpr GUID SDP_L2CAP_SERVICE_CLASS = {0x00000100, 0x0000, 0x1000,
                                                 {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};

// The query set for one device's records of a service class; the context is its address as text.
class DeviceRecordsQuery {
 public:
  DeviceRecordsQuery(const BD_ADDR bda, const GUID& serviceClass);
  DeviceRecordsQuery(const DeviceRecordsQuery&) = delete;
  DeviceRecordsQuery& operator=(const DeviceRecordsQuery&) = delete;

  // 0 and the lookup, or the Winsock error.
  int Begin(DWORD flags, HANDLE* lookup);

 private:
  static constexpr DWORD kContextChars = 520;
  GUID m_serviceClass;
  WCHAR m_context[kContextChars] = {};
  WSAQUERYSETW m_querySet;
  bool m_ok = false;
};

// Hands each result's blob to onBlob until the lookup ends or onBlob answers false; 0 when it
// ended with WSA_E_NO_MORE or was stopped, else the error. The lookup is ended either way.
int ReadAllResults(HANDLE lookup, const std::function<bool(const BLOB&)>& onBlob);
