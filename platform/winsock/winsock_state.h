// The Winsock stand-in's process state under one lock: start count, open sockets and lookups,
// the stack's device and SDP caches, published records and the calls made.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock_inspection.h"
#include "sim/address.h"
#include "sim/sdp_element.h"
#include "sim/service.h"

namespace zel::winsock {

struct SocketObject : kernel::KernelObject {
  bool bound = false;  // guarded by the state's lock
  ULONG port = 0;
};

struct DeviceResult {
  sim::Address address = 0;
  std::string name;
  std::uint32_t classOfDevice = 0;
  DWORD outputFlags = 0;
};

struct LookupObject : kernel::KernelObject {
  // Fixed at Begin; the cursor fields are guarded by the state's lock.
  bool devices = false;
  DWORD beginFlags = 0;
  sim::Address radioAddress = 0;
  std::vector<DeviceResult> deviceResults;
  std::vector<sim::SdpBytes> records;
  size_t next = 0;
  size_t returned = 0;
  bool lastTooLarge = false;
};

struct WinsockState {
  std::mutex mutex;
  int startups = 0;
  // Kept with their objects so that a handle value reused by something else is left alone.
  std::map<SOCKET, std::shared_ptr<SocketObject>> sockets;
  std::map<HANDLE, std::shared_ptr<LookupObject>> lookups;
  std::set<ULONG> boundPorts;
  std::set<sim::Address> inquired;  // found by an inquiry, so known to the stack from then on
  std::map<sim::Address, std::vector<sim::SdpAttributes>> sdpCache;
  std::vector<LookupCall> calls;
  std::vector<PublishedRecord> published;
  UINT_PTR lastRecordHandle = 0;
};

WinsockState& State();

// Sets the thread's last error and returns SOCKET_ERROR, as failing Winsock calls do.
int FailWith(int error);

// Closes what the process has open in Winsock; the caller holds the lock.
void CloseEverythingLocked(WinsockState& state);
// Removes the handle from the handle table when it still names that object.
void RemoveHandleOf(HANDLE h, const std::shared_ptr<kernel::KernelObject>& object);

}  // namespace zel::winsock
