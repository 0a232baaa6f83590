// The stack server's LAN access links and the serial bus service's ActiveSync.
#include <algorithm>
#include <variant>

#include "sim/stack_server_core.h"

namespace sim {
namespace {

constexpr std::uint16_t kSerialPort = 0x1101;
constexpr std::uint16_t kPanu = 0x1115;
constexpr std::uint16_t kNap = 0x1116;
constexpr std::uint32_t kActiveSyncFeature = 0x01;

std::optional<std::int64_t> IntegerFault(std::string_view name) {
  const auto value = TheWorld().Fault(name);
  if (value && std::holds_alternative<std::int64_t>(*value)) return std::get<std::int64_t>(*value);
  return std::nullopt;
}

StackRc CheckPaired(const std::optional<RemoteDevice>& device) {
  if (!StackRadioOn()) return kStackNoRadio;
  if (!device) return kStackDeviceUnknown;
  return device->paired ? kStackOk : kStackConnectionFailed;
}

bool HasService(const RemoteDevice& device, std::uint16_t uuid16) {
  return FindStackService(device, uuid16, {}) != nullptr;
}

}  // namespace

StackRc StackServer::LapConnect(StackSessionId session, Address address, std::uint16_t uuid16) {
  std::optional<std::int64_t> failure;
  const StackRc rc = m_core->Request(
      session, StackOp::LapCreateConnection, {AddressArg(address), NumberArg("uuid", uuid16)}, [&](StackOutbox&) {
        if (uuid16 != kPanu && uuid16 != kNap) return kStackInvalidParameter;
        const std::optional<RemoteDevice> device = TheWorld().Device(address);
        if (StackRc check = CheckPaired(device); check != kStackOk) return check;
        if (!HasService(*device, uuid16)) return kStackServiceNotFound;
        for (const StackLink& link : m_core->Device(address).links)
          if ((link.uuid16 == kPanu || link.uuid16 == kNap) && link.state == kStackStateConnected) return kStackBusy;
        failure = IntegerFault(kLapConnectFault);
        return kStackOk;
      });
  if (rc != kStackOk) return rc;
  if (failure && *failure != 0) {
    StackEvent event{.kind = StackEventKind::LapState, .address = address,
                     .status = static_cast<std::uint32_t>(*failure)};
    event.service.uuid16 = uuid16;
    Fire(event);
  } else {
    SimulateRemoteLinkChange(address, uuid16, true);
  }
  return rc;
}

StackRc StackServer::LapDisconnect(StackSessionId session, Address address) {
  std::uint16_t up = 0;
  const StackRc rc = m_core->Request(session, StackOp::LapDisconnect, {AddressArg(address)}, [&](StackOutbox&) {
    if (!TheWorld().Device(address)) return kStackDeviceUnknown;
    for (const StackLink& link : m_core->Device(address).links)
      if ((link.uuid16 == kPanu || link.uuid16 == kNap) && link.state == kStackStateConnected) up = link.uuid16;
    return up != 0 ? kStackOk : kStackServiceNotConnected;
  });
  if (rc == kStackOk) SimulateRemoteLinkChange(address, up, false);
  return rc;
}

StackRc StackServer::BusSupportedFeatures(StackSessionId session, Address address, bool* supported,
                                          std::uint32_t* features) {
  return m_core->Request(session, StackOp::BusGetSupportedFeatures, {AddressArg(address)}, [&](StackOutbox&) {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) return kStackDeviceUnknown;
    *supported = HasService(*device, kSerialPort);
    *features = *supported ? kActiveSyncFeature : 0;
    return kStackOk;
  });
}

StackRc StackServer::BusStartActiveSync(StackSessionId session, Address address) {
  return m_core->Request(session, StackOp::BusStartActiveSync, {AddressArg(address)}, [&](StackOutbox& outbox) {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (StackRc check = CheckPaired(device); check != kStackOk) return check;
    if (!HasService(*device, kSerialPort)) return kStackServiceNotFound;
    const auto response = static_cast<std::uint32_t>(IntegerFault(kBusResponseFault).value_or(0));
    outbox.events.push_back(
        {.kind = StackEventKind::BusResponse, .session = session, .address = address, .status = response});
    StackDeviceState& state = m_core->Device(address);
    if (response == 0 && state.activeSyncState == 0) {
      state.activeSyncState = 1;
      outbox.events.push_back({.kind = StackEventKind::ActiveSyncState, .address = address, .status = 1});
    }
    return kStackOk;
  });
}

StackRc StackServer::BusStopActiveSync(StackSessionId session, Address address) {
  return m_core->Request(session, StackOp::BusStopActiveSync, {AddressArg(address)}, [&](StackOutbox& outbox) {
    if (!TheWorld().Device(address)) return kStackDeviceUnknown;
    StackDeviceState& state = m_core->Device(address);
    if (state.activeSyncState != 0) {
      state.activeSyncState = 0;
      outbox.events.push_back({.kind = StackEventKind::ActiveSyncState, .address = address, .status = 0});
    }
    return kStackOk;
  });
}

}  // namespace sim
