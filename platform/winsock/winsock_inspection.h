// What the Winsock stand-in was asked and holds, for tests and the command line: the lookups
// begun, the records published, the start count; and a reset to the state of a new machine.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

namespace zel::winsock {

struct LookupCall {
  bool devices = false;  // LUP_CONTAINERS
  DWORD controlFlags = 0;
  WString context;  // lpszContext, empty when none
  GUID serviceClass{};  // zero when none
};
std::vector<LookupCall> LookupCalls();

struct PublishedRecord {
  HANDLE handle = nullptr;
  ULONG codServiceBits = 0;
  std::vector<BYTE> record;
};
std::vector<PublishedRecord> PublishedRecords();

int StartupCount();  // WSAStartup calls not yet matched by WSACleanup

// Closes every socket and lookup, forgets the start count, the published records, the SDP and
// inquiry caches and the recorded calls.
void ResetForTest();

}  // namespace zel::winsock
