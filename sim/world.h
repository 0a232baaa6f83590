// The simulated world: one per process, behind the platform and package layers. Readers get
// copies; writers go through methods, and the writers that model something happening (a device
// appears, connects, pairs; the radio turns off) tell the listeners afterwards.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/listener_registry.h"
#include "sim/pairing_desk.h"
#include "sim/scenario.h"
#include "sim/world_event.h"

namespace sim {

class World {
 public:
  World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Scenario Snapshot() const;
  std::optional<LocalRadio> Radio() const;
  std::vector<RemoteDevice> Devices() const;
  std::optional<RemoteDevice> Device(Address address) const;
  std::optional<FaultValue> Fault(std::string_view name) const;
  PlatformSwitches Platform() const;

  // Replaces the whole state without events, as when the machine starts in that state.
  // False (and nothing changed) when the scenario has a device address twice or above 48 bits.
  bool Load(Scenario scenario);
  // Empty state, no listeners, no pairing requests (their threads are waited for first).
  void Clear();

  // Replaces the radio's description without events; an empty value removes the radio.
  void SetRadio(std::optional<LocalRadio> radio);
  // Changes the radio in place without events, under the world's lock (so the change must not
  // call the world). False when there is no radio.
  bool UpdateRadio(const std::function<void(LocalRadio&)>& change);
  // RadioOn/RadioOff when the power changes; false when there is no radio.
  bool SetRadioPower(bool on);

  // DeviceAppeared; false when the address is taken or above 48 bits.
  bool AddDevice(RemoteDevice device);
  // DeviceRemoved; false when unknown.
  bool RemoveDevice(Address address);
  // DeviceConnected/DeviceDisconnected when the state changes; false when unknown.
  bool SetConnected(Address address, bool connected);
  // PairingCompleted; on success the device becomes paired and remembered. False when unknown.
  bool CompletePairing(Address address, bool succeeded);
  // Changes a device in place without events. The change runs under the world's lock, so it
  // must not call the world; the address stays what it was. False when unknown.
  bool UpdateDevice(Address address, const std::function<void(RemoteDevice&)>& change);

  void SetFault(std::string name, FaultValue value);
  void ClearFault(std::string_view name);

  // The operating system's switches; the platform layer reads them when it is installed.
  void SetPlatform(PlatformSwitches platform);

  // Pairing requests in flight. A collected outcome completes the pairing: an accepted answer
  // pairs the device, a refusal fails it, and so does silence except for a passkey
  // notification, which needs no answer.
  PairingDesk& Pairing() { return m_pairing; }

  // Listeners run on the thread that made the change, after the change, outside the world's
  // lock (they may read or change the world). Unsubscribe is safe from inside a callback.
  SubscriptionToken Subscribe(WorldListener listener);
  void Unsubscribe(SubscriptionToken token);

 private:
  mutable std::mutex m_mutex;
  Scenario m_state;
  ListenerRegistry m_listeners;
  PairingDesk m_pairing;
};

World& TheWorld();
// Makes TheWorld() a fresh empty world (no radio, no devices, no faults, no listeners, the
// default platform switches).
void ResetWorld();

// A fresh world for the life of a test, left empty again afterwards.
class ScopedWorld {
 public:
  ScopedWorld();
  ~ScopedWorld();
  ScopedWorld(const ScopedWorld&) = delete;
  ScopedWorld& operator=(const ScopedWorld&) = delete;

  World& operator*() const { return TheWorld(); }
  World* operator->() const { return &TheWorld(); }
};

}  // namespace sim
