// The stack server's state and the one path every request takes: recorded, answered from a
// script when one is due, else run under the server's lock; the events and world changes it
// produced go out after the lock is released, so no client code runs inside a request.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/stack_server.h"
#include "sim/world.h"

namespace sim {

struct StackLink {
  std::uint16_t uuid16 = 0;
  std::string serviceName;
  std::uint32_t state = kStackStateDisconnected;
  std::uint32_t handle = 0;
  std::string connectionData;
};

struct StackDeviceState {
  std::vector<StackLink> links;
  std::vector<std::uint16_t> discovered;  // classes a discovery found
  std::uint16_t batteryLevel = 0;
  std::uint32_t activeSyncState = 0;
};

struct StackSessionRecord {
  std::shared_ptr<StackSessionQueue> queue;
  bool connected = false;
  bool reconnect = false;
  bool lostAtDown = false;
  std::map<StackEventKind, std::uint64_t> listening;  // kind -> user data
};

// What a request leaves to do once the lock is released.
struct StackOutbox {
  std::vector<StackEvent> events;
  std::vector<std::pair<Address, bool>> worldConnected;
  bool linkChange = false;  // a link request of the computer's changed a link
};

struct StackServer::Core {
  mutable std::mutex mutex;
  bool running = true;
  StackSessionId nextSession = 1;
  std::map<StackSessionId, StackSessionRecord> sessions;
  std::map<StackOp, std::deque<StackRc>> scripts;
  std::deque<StackCall> calls;
  std::map<Address, StackDeviceState> devices;
  std::uint32_t vdpState = kStackVdpIdle;
  Address vdpAddress = 0;
  std::uint32_t nextHandle = 1;
  StackServer::LinkEventTiming linkTiming = StackServer::LinkEventTiming::Queued;
  std::vector<StackEvent> heldLinkEvents;

  std::mutex listenerMutex;
  std::map<std::uint64_t, StackStateListener> stateListeners;
  std::uint64_t nextListener = 1;

  // Under mutex.
  bool SessionConnected(StackSessionId session) const;
  std::optional<StackRc> TakeScript(StackOp op);
  void Record(StackCall call);
  StackDeviceState& Device(Address address) { return devices[address]; }
  std::uint32_t NewHandle() { return nextHandle++; }
  // Sessions the event goes to.
  std::vector<std::shared_ptr<StackSessionQueue>> Targets(const StackEvent& event) const;

  // Takes the lock itself.
  int Dispatch(StackOutbox& outbox);
  // Dispatch for a link request's outbox, as the link event timing says (takes the lock).
  void DispatchLinkChange(StackOutbox& outbox);
  // Until every session's queue is empty and no event is being delivered (the calling
  // thread's own delivery excepted).
  void WaitIdle();

  template <class Work>
  StackRc Request(StackSessionId session, StackOp op, std::vector<StackArg> args, Work&& work,
                  bool needsConnection = true) {
    StackOutbox outbox;
    StackRc rc = kStackOk;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const std::optional<StackRc> scripted = TakeScript(op);
      if (scripted)
        rc = *scripted;
      else if (needsConnection && !SessionConnected(session))
        rc = kStackNotConnected;
      else
        rc = work(outbox);
      Record({session, op, std::move(args), rc, scripted.has_value()});
    }
    if (outbox.linkChange)
      DispatchLinkChange(outbox);
    else
      Dispatch(outbox);
    return rc;
  }
};

// Argument builders for the call record.
inline StackArg NumberArg(std::string name, std::uint64_t value) { return {std::move(name), value}; }
inline StackArg TextArg(std::string name, std::string value) { return {std::move(name), std::move(value)}; }
inline StackArg AddressArg(Address address) { return {"address", FormatAddress(address)}; }
inline StackArg UuidArg(const StackUuid& uuid) { return {"service", FormatUuid(uuid)}; }

// The radio is there and on; links and discoveries need it.
bool StackRadioOn();
// The device's enabled service of that class: the one with that name when there is one, else the first.
const Service* FindStackService(const RemoteDevice& device, std::uint16_t uuid16, std::string_view name);
StackServiceInfo MakeStackServiceInfo(const RemoteDevice& device, const Service& service);

}  // namespace sim
