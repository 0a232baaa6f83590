// Running a whole lookup in tests: begin, every result copied out, end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winsock/name_space.h"

namespace winsock_test {

// Runs a complete lookup and copies every result into values that outlive the receive buffer.
// DeviceQuery supplies a query with its size and name space set; RunLookup begins it, calls Next
// until that fails, ends it and returns an Outcome. A query without a context fills the device
// list, and one with a context fills the blob list.
struct DeviceEntry {
  WString name;
  DWORD classOfDevice = 0;
  BTH_ADDR address = 0;
  BTH_ADDR localAddress = 0;
  DWORD outputFlags = 0;
};

// The outcome of a lookup: 0 or the error of Begin, or of the Next that did not end it with
// WSA_E_NO_MORE; the results until then.
struct Outcome {
  int error = 0;
  std::vector<DeviceEntry> devices;
  std::vector<std::vector<BYTE>> blobs;
};

// Copies the bytes instead of casting, so the source needs no particular alignment; it must hold a
// full SOCKADDR_BTH.
inline BTH_ADDR AddressIn(const SOCKET_ADDRESS& a) {
  SOCKADDR_BTH bth;
  std::memcpy(&bth, a.lpSockaddr, sizeof(bth));
  return bth.btAddr;
}

inline Outcome RunLookup(WSAQUERYSETW& qs, DWORD flags, DWORD nextFlags) {
  Outcome outcome;
  HANDLE lookup = nullptr;
  if (WSALookupServiceBeginW(&qs, flags, &lookup) != 0) {
    outcome.error = WSAGetLastError();
    return outcome;
  }
  alignas(8) BYTE buffer[10360];
  auto* results = reinterpret_cast<WSAQUERYSETW*>(buffer);
  for (;;) {
    // Next can overwrite the size, so it is reset for every call.
    DWORD size = sizeof(buffer);
    if (WSALookupServiceNextW(lookup, nextFlags, &size, results) != 0) {
      const int error = WSAGetLastError();
      if (error != WSA_E_NO_MORE) outcome.error = error;
      break;
    }
    if (qs.lpszContext == nullptr) {
      DeviceEntry d;
      if (results->lpszServiceInstanceName) d.name = results->lpszServiceInstanceName;
      // The class of device travels in the first field of the service class GUID.
      if (results->lpServiceClassId) d.classOfDevice = results->lpServiceClassId->Data1;
      if (results->lpcsaBuffer) {
        d.address = AddressIn(results->lpcsaBuffer->RemoteAddr);
        d.localAddress = AddressIn(results->lpcsaBuffer->LocalAddr);
      }
      d.outputFlags = results->dwOutputFlags;
      outcome.devices.push_back(d);
    } else if (results->lpBlob) {
      const BLOB& b = *results->lpBlob;
      outcome.blobs.emplace_back(b.pBlobData, b.pBlobData + b.cbSize);
    } else {
      // An empty entry keeps one blob for each result, so the count still tells how many records
      // matched.
      outcome.blobs.emplace_back();
    }
  }
  EXPECT_EQ(WSALookupServiceEnd(lookup), 0);
  return outcome;
}

inline WSAQUERYSETW DeviceQuery() {
  WSAQUERYSETW qs{};
  qs.dwSize = sizeof(qs);
  qs.dwNameSpace = NS_BTH;
  return qs;
}

}  // namespace winsock_test
