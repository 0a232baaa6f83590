// The world's state under one lock; events are delivered after the lock is released.
#include "sim/world.h"

#include <algorithm>
#include <set>

namespace sim {
namespace {
// Holds the simulated radio, devices, faults and platform switches, and hands them out as copies
// taken under m_mutex, so a caller must ask again to see later changes. Power, presence,
// connection and pairing changes are made under the lock and delivered to listeners after it is
// released, so a listener can call back into the world. Loading, clearing, the update callbacks
// and the plain setters raise no event. A finished pairing comes back through ApplyPairingOutcome
// into CompletePairing.
bool ValidDevices(const std::vector<RemoteDevice>& devices) {
  std::set<Address> seen;
  for (const auto& d : devices) {
    // insert reports false for an address already seen, so one duplicate or one bit outside
    // kAddressMask rejects the whole list.
    if ((d.address & ~kAddressMask) != 0 || !seen.insert(d.address).second) return false;
  }
  return true;
}

// The device with that address in a (const or mutable) device list, or null.
template <class Devices>
auto FindDevice(Devices& devices, Address address) -> decltype(&devices.front()) {
  auto it = std::find_if(devices.begin(), devices.end(),
                         [address](const RemoteDevice& d) { return d.address == address; });
  return it == devices.end() ? nullptr : &*it;
}

void ApplyPairingOutcome(World& world, const PairingOutcome& outcome) {
  // A passkey notification asks for no reply, so ending without an answer counts as success; for
  // other methods a missing answer means failure.
  const bool needsNoAnswer = outcome.request.method == PairingMethod::PasskeyNotification;
  world.CompletePairing(outcome.request.address, outcome.answer ? outcome.answer->accepted : needsNoAnswer);
}
}  // namespace

World::World() : m_pairing([this](const PairingOutcome& outcome) { ApplyPairingOutcome(*this, outcome); }) {}

Scenario World::Snapshot() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_state;
}

std::optional<LocalRadio> World::Radio() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_state.radio;
}

std::vector<RemoteDevice> World::Devices() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_state.devices;
}

std::optional<RemoteDevice> World::Device(Address address) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const RemoteDevice* d = FindDevice(m_state.devices, address);
  if (!d) return std::nullopt;
  return *d;
}

std::optional<FaultValue> World::Fault(std::string_view name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_state.faults.find(name);
  if (it == m_state.faults.end()) return std::nullopt;
  return it->second;
}

PlatformSwitches World::Platform() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_state.platform;
}

bool World::Load(Scenario scenario) {
  // Checked before the state is replaced, so a rejected scenario leaves the current one untouched.
  if (!ValidDevices(scenario.devices)) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state = std::move(scenario);
  return true;
}

void World::Clear() {
  // Done before m_mutex is taken: the pairing callback leads to CompletePairing, which locks it,
  // and a std::mutex can't be locked twice by one thread.
  m_pairing.Reset();
  m_listeners.RemoveAll();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state = Scenario{};
}

void World::SetRadio(std::optional<LocalRadio> radio) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state.radio = std::move(radio);
}

bool World::UpdateRadio(const std::function<void(LocalRadio&)>& change) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_state.radio) return false;
  // Runs with m_mutex held, so the callback must not call the world's own methods, or it would
  // deadlock.
  change(*m_state.radio);
  return true;
}

bool World::SetRadioPower(bool on) {
  WorldEvent event{on ? WorldEventKind::RadioOn : WorldEventKind::RadioOff};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_state.radio) return false;
    // No change means success but no event, so listeners hear only real transitions.
    if (m_state.radio->poweredOn == on) return true;
    m_state.radio->poweredOn = on;
    // Copied under the lock because the event is delivered after it is released.
    event.address = m_state.radio->address;
  }
  m_listeners.Deliver(event);
  return true;
}

bool World::AddDevice(RemoteDevice device) {
  const Address address = device.address;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((address & ~kAddressMask) != 0 || FindDevice(m_state.devices, address)) return false;
    m_state.devices.push_back(std::move(device));
  }
  m_listeners.Deliver({WorldEventKind::DeviceAppeared, address});
  return true;
}

bool World::RemoveDevice(Address address) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const RemoteDevice* d = FindDevice(m_state.devices, address);
    if (!d) return false;
    // The pointer's distance from data() is the device's index, which gives erase its iterator.
    m_state.devices.erase(m_state.devices.begin() + (d - m_state.devices.data()));
  }
  m_listeners.Deliver({WorldEventKind::DeviceRemoved, address});
  return true;
}

bool World::SetConnected(Address address, bool connected) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    RemoteDevice* d = FindDevice(m_state.devices, address);
    if (!d) return false;
    if (d->connected == connected) return true;
    d->connected = connected;
  }
  m_listeners.Deliver(
      {connected ? WorldEventKind::DeviceConnected : WorldEventKind::DeviceDisconnected, address});
  return true;
}

bool World::CompletePairing(Address address, bool succeeded) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    RemoteDevice* d = FindDevice(m_state.devices, address);
    if (!d) return false;
    // A failure leaves the flags alone, so a device that was paired stays paired; the event goes
    // out either way.
    if (succeeded) {
      d->paired = true;
      d->remembered = true;
    }
  }
  m_listeners.Deliver({WorldEventKind::PairingCompleted, address, succeeded});
  return true;
}

bool World::UpdateDevice(Address address, const std::function<void(RemoteDevice&)>& change) {
  std::lock_guard<std::mutex> lock(m_mutex);
  RemoteDevice* d = FindDevice(m_state.devices, address);
  if (!d) return false;
  change(*d);
  // Puts the address back in case the callback changed it, which could otherwise create a
  // duplicate.
  d->address = address;
  return true;
}

void World::SetFault(std::string name, FaultValue value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state.faults.insert_or_assign(std::move(name), std::move(value));
}

void World::SetPlatform(PlatformSwitches platform) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state.platform = std::move(platform);
}

void World::ClearFault(std::string_view name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_state.faults.find(name);
  if (it != m_state.faults.end()) m_state.faults.erase(it);
}

SubscriptionToken World::Subscribe(WorldListener listener) {
  return m_listeners.Add(std::move(listener));
}

void World::Unsubscribe(SubscriptionToken token) { m_listeners.Remove(token); }

World& TheWorld() {
  // Built on the first call and then shared by the whole process.
  static World world;
  return world;
}

void ResetWorld() { TheWorld().Clear(); }

// Resetting at both ends gives the scope an empty world and leaves none of its devices or
// listeners behind.
ScopedWorld::ScopedWorld() { ResetWorld(); }

ScopedWorld::~ScopedWorld() { ResetWorld(); }

}  // namespace sim
