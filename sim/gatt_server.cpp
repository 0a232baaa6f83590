// The GATT server over the world's devices: registrations and the call log under one lock;
// values live in the world's device descriptions.
#include "sim/gatt_server.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "sim/fault_number.h"
#include "sim/world.h"

namespace sim {

struct GattServer::Core {
  mutable std::mutex mutex;
  std::map<std::uint64_t, Address> registrations;
  std::uint64_t nextHandle = 0x1000;
  std::deque<GattCall> calls;
  std::map<Address, std::uint8_t> alertLevels;

  std::uint32_t Log(GattCall call) {
    calls.push_back(call);
    if (calls.size() > kMaxCalls) calls.pop_front();
    return call.result;
  }
  // The registration's device, which must be the address the call names.
  std::uint32_t Check(std::uint64_t handle, Address address) const {
    auto it = registrations.find(handle);
    if (it == registrations.end() || it->second != address) return kGattInvalidHandle;
    return kGattOk;
  }
};

namespace {
std::uint32_t Fault(std::string_view name) { return static_cast<std::uint32_t>(NumberFault(name).value_or(0)); }

GattCharacteristic* Find(RemoteDevice& d, std::uint16_t service, std::uint16_t uuid) {
  if (!d.gatt) return nullptr;
  for (auto& c : d.gatt->characteristics)
    if (c.service == service && c.uuid == uuid) return &c;
  return nullptr;
}
}  // namespace

GattServer::GattServer() : m_core(std::make_unique<Core>()) {}
GattServer::~GattServer() = default;

std::uint32_t GattServer::Register(Address address, std::uint64_t* handle) {
  const std::optional<RemoteDevice> device = TheWorld().Device(address);
  std::lock_guard<std::mutex> lock(m_core->mutex);
  GattCall call{GattOp::Register, address};
  const std::uint32_t fault = Fault("gatt.register.error");
  if (handle == nullptr)
    call.result = kGattInvalidParameter;
  else if (fault != kGattOk)
    call.result = fault;
  else if (!device || !device->gatt)
    call.result = kGattDeviceUnknown;
  else {
    call.handle = m_core->nextHandle++;
    m_core->registrations[call.handle] = address;
    *handle = call.handle;
  }
  return m_core->Log(std::move(call));
}

std::uint32_t GattServer::Write(std::uint64_t handle, Address address, std::uint16_t service,
                                std::uint16_t characteristic, const std::vector<std::uint8_t>& value,
                                std::vector<std::uint32_t> extra) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  GattCall call{GattOp::Write, address, handle, service, characteristic, std::move(extra), value};
  call.result = m_core->Check(handle, address);
  const std::uint32_t fault = Fault("gatt.write.error");
  if (call.result == kGattOk && fault != kGattOk) call.result = fault;
  if (call.result == kGattOk && value.size() > kMaxGattValueBytes) call.result = kGattInvalidParameter;
  if (call.result == kGattOk) {
    // The world's lock is taken inside ours: the world never calls back into this server.
    std::uint32_t outcome = kGattDeviceUnknown;
    TheWorld().UpdateDevice(address, [&](RemoteDevice& d) {
      GattCharacteristic* c = Find(d, service, characteristic);
      outcome = !d.gatt              ? kGattDeviceUnknown
                : !d.gatt->reachable ? kGattNotConnected
                : !c                 ? kGattNotFound
                : !c->writable       ? kGattNotWritable
                                     : kGattOk;
      if (outcome == kGattOk) c->value = value;
    });
    call.result = outcome;
    if (outcome == kGattOk && service == kGattImmediateAlertService && characteristic == kGattAlertLevel &&
        !value.empty())
      m_core->alertLevels[address] = value.front();
  }
  return m_core->Log(std::move(call));
}

std::uint32_t GattServer::Read(std::uint64_t handle, Address address, std::uint16_t service,
                               std::uint16_t characteristic, std::vector<std::uint8_t>* value,
                               std::vector<std::uint32_t> extra) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  GattCall call{GattOp::Read, address, handle, service, characteristic, std::move(extra)};
  call.result = value == nullptr ? kGattInvalidParameter : m_core->Check(handle, address);
  const std::uint32_t fault = Fault("gatt.read.error");
  if (call.result == kGattOk && fault != kGattOk) call.result = fault;
  if (call.result == kGattOk) {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    RemoteDevice copy = device ? *device : RemoteDevice{};
    const GattCharacteristic* c = Find(copy, service, characteristic);
    call.result = !device || !copy.gatt    ? kGattDeviceUnknown
                  : !copy.gatt->reachable ? kGattNotConnected
                  : !c                    ? kGattNotFound
                                          : kGattOk;
    if (call.result == kGattOk) {
      call.value = NumberFault("gatt.read.empty").value_or(0) ? std::vector<std::uint8_t>{} : c->value;
      *value = call.value;
    }
  }
  return m_core->Log(std::move(call));
}

std::uint32_t GattServer::Deregister(std::uint64_t handle) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  GattCall call{GattOp::Deregister, 0, handle};
  auto it = m_core->registrations.find(handle);
  if (it == m_core->registrations.end()) {
    call.result = kGattInvalidHandle;
  } else {
    call.address = it->second;
    m_core->registrations.erase(it);
  }
  return m_core->Log(std::move(call));
}

std::vector<GattCall> GattServer::Calls() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return {m_core->calls.begin(), m_core->calls.end()};
}

std::vector<GattCall> GattServer::Calls(GattOp op) const {
  std::vector<GattCall> all = Calls();
  std::erase_if(all, [op](const GattCall& c) { return c.op != op; });
  return all;
}

size_t GattServer::OpenRegistrations() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return m_core->registrations.size();
}

std::optional<std::uint8_t> GattServer::AlertLevel(Address address) const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  auto it = m_core->alertLevels.find(address);
  if (it == m_core->alertLevels.end()) return std::nullopt;
  return it->second;
}

void GattServer::Reset() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->registrations.clear();
  m_core->calls.clear();
  m_core->alertLevels.clear();
}

GattServer& TheGattServer() {
  static GattServer server;
  return server;
}

}  // namespace sim
