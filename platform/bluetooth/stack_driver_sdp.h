// The SDP side of the stack driver "\\.\ZELKRNL": records the machine creates in the driver,
// and service searches of remote devices answered from the world's SDP records, read back
// record by record and attribute by attribute through cookies. The device's handler hands
// every request here first; a wait for a search stays pending until the search ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/bluetooth/stack_driver_sdp_requests.h"
#include "platform/file/device.h"

namespace zel::bluetooth {

// False: not an SDP request (nothing done). True: completed, or kept to complete later.
bool StartStackDriverSdpRequest(const std::shared_ptr<zel::file::IoRequest>& request);
// Forgets the kept requests of that open (closing a handle has already cancelled them).
void StackDriverSdpOpenClosed(std::uint64_t openId);
void StackDriverSdpCancelled(const zel::file::IoRequest& request);

// World faults, per request name (createRecord, deleteRecord, addAttribute, addSequence,
// addUuidSequence, addProtocolList, addAdditionProtoLists, addProfileDescriptorList,
// addLanguageBaseAttrIdList, addServiceClassIdList, deleteAttribute, setSdpTraceLevel,
// startSearch, readNextRecord, readAttribute, releaseSearch, waitSearch):
// "kernel.<request>.error" (a Win32 error the request fails with) and "kernel.<request>.status"
// (the driver status it answers, changing nothing). Searches: "kernel.search.hold" (true: a new
// search does not end until FinishHeldStackDriverSdpSearches), "kernel.waitSearch.status" (the
// final status a search ends with, its records still readable), "kernel.waitSearch.notFinished"
// (n: the next n waits answer 0x1000 at once).
inline constexpr char kSdpSearchHoldFault[] = "kernel.search.hold";
inline constexpr char kSdpWaitStatusFault[] = "kernel.waitSearch.status";
inline constexpr char kSdpWaitNotFinishedFault[] = "kernel.waitSearch.notFinished";

// The world's driver version (drivers.stack.version) decides the start search form it takes:
// up to 0x10314 only the fixed 335-byte form (any other length answers 122).
// What the driver holds, for tests and the command line (the device keeps the requests).
struct StackDriverSdpRecord {
  DWORD handle = 0;
  std::map<WORD, DWORD> attributes;  // attribute id -> the control code that set it last
};
std::vector<StackDriverSdpRecord> StackDriverSdpRecords();

struct StackDriverSdpSearch {
  WORD index = 0;
  BYTE address[6] = {};
  BYTE mode = 0;
  DWORD databaseLength = 0;
  WORD uuidFilters = 0;
  WORD attributeFilters = 0;
  bool finished = false;
  size_t records = 0;
  size_t pendingWaits = 0;
};
std::vector<StackDriverSdpSearch> StackDriverSdpSearches();  // those not released
// Ends every held search; its pending waits answer at once.
void FinishHeldStackDriverSdpSearches();

// Back to a driver with no records and no searches; kept waits end with
// ERROR_OPERATION_ABORTED.
void ResetStackDriverSdp();

}  // namespace zel::bluetooth
