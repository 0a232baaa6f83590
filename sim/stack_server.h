// The simulated stack server: one per process, shared by every SDK object. It answers from
// the world's devices and services and from its own link states, raises events on each
// client's delivery thread, can go down and come back, and lets tests script the next result
// of any request, fire any event and read every request made.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "sim/stack_server_records.h"
#include "sim/stack_server_session.h"
#include "sim/stack_server_uuid.h"

namespace sim {

struct StackSessionView {
  StackSessionId id = 0;
  bool connected = false;
  bool reconnect = false;
  std::set<StackEventKind> listening;
};

using StackStateListener = std::function<void(bool running)>;

class StackServer {
 public:
  StackServer();
  ~StackServer();
  StackServer(const StackServer&) = delete;
  StackServer& operator=(const StackServer&) = delete;

  // ---- Clients --------------------------------------------------------------------------------
  // A session per SDK object; its events go to the sink on the session's own thread.
  StackSessionId OpenSession(StackEventSink sink);
  // Stops its deliveries (see StackSessionQueue::Stop) and forgets it.
  void CloseSession(StackSessionId session);
  std::vector<StackSessionView> Sessions() const;

  // A scenario's fault "stack.connect" (a non-zero number) is the answer of every connection,
  // as when the server refuses clients.
  static constexpr std::string_view kStackConnectFault = "stack.connect";
  StackRc Connect(StackSessionId session, const StackConnectOptions& options);
  StackRc Listen(StackSessionId session, StackEventKind kind, std::uint64_t userData);
  StackRc StopListening(StackSessionId session, StackEventKind kind);
  StackRc StopListeningAll(StackSessionId session);

  // ---- GAP ---------------------------------------------------------------------------------
  // op: GapGetApplicationState, GapGetServiceState or GapGetConnectionStats.
  StackRc QueryLink(StackSessionId session, StackOp op, Address address, const StackUuid& service,
                    std::string_view name, StackLinkAnswer* answer);
  // op: GapGetAvailableServices or GapGetAvailableServicesEx. The device's known services:
  // all enabled ones of a paired device, and those a discovery found on any other.
  StackRc AvailableServices(StackSessionId session, StackOp op, Address address, std::uint32_t flags, bool withState,
                            std::vector<StackServiceInfo>* services);
  // op: GapStartServiceDiscovery (one class) or GapStartDiscovery (service empty: all). The
  // session gets a DiscoveryEvent: 0, or kStackNoLink when the device is not in the world.
  StackRc StartDiscovery(StackSessionId session, StackOp op, Address address, std::optional<StackUuid> service,
                         std::uint32_t flags);
  StackRc ActiveConnections(StackSessionId session, std::vector<StackConnectionInfo>* connections);
  StackRc ResetConfiguration(StackSessionId session);

  // ---- Links ------------------------------------------------------------------------------
  // op: HAG_ConnectHeadsetUuid (headset, audio-sink and hands-free services) or
  // HSP_ConnectGatewayUuid (audio-source, gateway and hands-free gateway services).
  StackRc ConnectAudio(StackSessionId session, StackOp op, Address address, std::string_view name,
                       std::uint16_t uuid16);
  // HAG_DisconnectHeadset: uuid16 the headset-side service, 0 for all of them.
  // HSP_DisconnectGateway: uuid16 the computer's role (0x1108, 0x110B, 0x111E), 0 for all.
  StackRc DisconnectAudio(StackSessionId session, StackOp op, Address address, std::uint16_t uuid16);
  StackRc VdpConnect(StackSessionId session, Address address);
  StackRc VdpDisconnect(StackSessionId session);
  StackRc VdpState(StackSessionId session, std::uint32_t* state, Address* address);
  StackRc HidConnect(StackSessionId session, Address address);
  StackRc HidDisconnect(StackSessionId session, Address address);

  // The device whose live HID link has this interrupt channel (the link's handle), if any.
  std::optional<Address> HidHostOfChannel(std::int64_t channel) const;

  // How the events of the computer's link requests (audio, video, HID) reach the sessions:
  // queued as usual (the request returns first), delivered before the request returns, or held
  // until released, so that CONNECTING and DISCONNECTING stay visible. The world's fault
  // "audio.link.hold" (true) holds them as well. Reset goes back to Queued and drops held events.
  enum class LinkEventTiming { Queued, BeforeReturn, Held };
  static constexpr std::string_view kLinkHoldFault = "audio.link.hold";
  void SetLinkEventTiming(LinkEventTiming timing);
  // Sends the held events; answers how many sessions they reached.
  int ReleaseHeldLinkEvents();

  // ---- Other services -------------------------------------------------------------------------
  StackRc ActiveSyncState(StackSessionId session, Address address, std::uint32_t* state);
  StackRc PerformVrOperation(StackSessionId session, std::uint32_t operation);

  // ---- LAN access and ActiveSync (stack_server_lap_bus.cpp) --------------------------------------
  // A PAN link (0x1115 PANU, 0x1116 NAP) comes up after the request, with its LapState event;
  // the world's fault "lap.connect.error" (an integer) makes that event carry the error instead.
  static constexpr std::string_view kLapConnectFault = "lap.connect.error";
  StackRc LapConnect(StackSessionId session, Address address, std::uint16_t uuid16);
  StackRc LapDisconnect(StackSessionId session, Address address);
  // The serial bus service is the device's serial port service (0x1101); ActiveSync is feature 0x01.
  StackRc BusSupportedFeatures(StackSessionId session, Address address, bool* supported, std::uint32_t* features);
  // The session hears a BusResponse event with the world's fault "bus.response" (an integer,
  // default 0); with 0 ActiveSync comes up and every listener hears its state.
  static constexpr std::string_view kBusResponseFault = "bus.response";
  StackRc BusStartActiveSync(StackSessionId session, Address address);
  StackRc BusStopActiveSync(StackSessionId session, Address address);

  // ---- The world's side and tests -------------------------------------------------------------
  // The next `times` requests of op, from any session, answer rc and do nothing else.
  void ScriptResult(StackOp op, StackRc rc, unsigned times = 1);
  void ClearScripts();
  // Every request, oldest first (at most kMaxCalls; older ones are dropped).
  std::vector<StackCall> Calls() const;
  std::vector<StackCall> Calls(StackOp op) const;
  void ClearCalls();
  static constexpr size_t kMaxCalls = 65536;

  // Queues the event for the sessions it addresses; answers how many got it.
  int Fire(const StackEvent& event);
  // Until every session's queue is empty and no event is being delivered (the calling
  // thread's own delivery excepted).
  void WaitIdle();

  // A link state as the server keeps it, without events; a service of the device names the link.
  void SetLinkState(Address address, std::uint16_t uuid16, std::uint32_t state, std::string connectionData = {});
  // The remote side made or dropped the link: state, the device's connected flag in the world,
  // and the events the server raises for it. False when the device does not offer the service
  // (any device may take the computer's HID role, 0x1124).
  bool SimulateRemoteLinkChange(Address address, std::uint16_t uuid16, bool connected);
  void SetBatteryLevel(Address address, std::uint16_t percent);
  void SetActiveSyncState(Address address, std::uint32_t state);

  // Down: every session loses its connection (listeners of StackState hear kStackDown first)
  // and every link is gone. Resume: sessions that asked for it reconnect (and hear kStackUp).
  void GoDown();
  void Resume();
  bool IsRunning() const;
  // Listeners hear every change of IsRunning on the thread that made it. Reset keeps them.
  std::uint64_t SubscribeState(StackStateListener listener);
  void UnsubscribeState(std::uint64_t token);

  // Running, no links, scripts, calls or counters; open sessions lose their connection.
  void Reset();

  struct Core;

 private:
  std::unique_ptr<Core> m_core;
};

StackServer& TheStackServer();

// A freshly reset server for the life of a test, reset again afterwards.
class ScopedStackServer {
 public:
  ScopedStackServer();
  ~ScopedStackServer();
  ScopedStackServer(const ScopedStackServer&) = delete;
  ScopedStackServer& operator=(const ScopedStackServer&) = delete;

  StackServer& operator*() const { return TheStackServer(); }
  StackServer* operator->() const { return &TheStackServer(); }
};

}  // namespace sim
