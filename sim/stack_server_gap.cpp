// The stack server's GAP requests: link state queries, service lists, discovery, active
// connections and the configuration reset.
#include <algorithm>

#include "sim/stack_server_core.h"

namespace sim {
namespace {

// The link a query names: the one of that class and name, else (no name given, or no link of
// that name) the first of that class.
const StackLink* FindLink(const StackDeviceState& device, std::uint16_t uuid16, std::string_view name) {
  // With links "A" and "B" of one class, the name "B" finds the second, while "C" or an empty name
  // finds the first. The pointer leads into device.links, so it holds only under the server's lock
  // and until the links change.
  const StackLink* first = nullptr;
  for (const auto& link : device.links) {
    if (link.uuid16 != uuid16) continue;
    if (!name.empty() && link.serviceName == name) return &link;
    if (!first) first = &link;
  }
  return first;
}

// A service list entry's link: exactly its class and name, or a nameless link of its class.
const StackLink* FindServiceLink(const StackDeviceState& device, const Service& service) {
  // Two passes let an exact name win even when a nameless link stands earlier. Unlike FindLink,
  // this does not fall back to a link with another name, so a list entry does not show the state
  // of its sibling.
  for (const auto& link : device.links)
    if (link.uuid16 == service.uuid16 && link.serviceName == service.name) return &link;
  for (const auto& link : device.links)
    if (link.uuid16 == service.uuid16 && link.serviceName.empty()) return &link;
  return nullptr;
}

// Discovery is remembered by class alone, so services sharing a class become known together.
bool Discovered(const StackDeviceState& device, std::uint16_t uuid16) {
  return std::find(device.discovered.begin(), device.discovered.end(), uuid16) != device.discovered.end();
}

}  // namespace

StackRc StackServer::QueryLink(StackSessionId session, StackOp op, Address address, const StackUuid& service,
                               std::string_view name, StackLinkAnswer* answer) {
  std::vector<StackArg> args{AddressArg(address), UuidArg(service), TextArg("name", std::string(name))};
  // The answer is written only when the lambda succeeds; an error or a scripted result leaves the
  // caller's value as it was.
  return m_core->Request(session, op, std::move(args), [&](StackOutbox&) -> StackRc {
    const std::optional<std::uint16_t> uuid16 = ShortUuid(service);
    if (!uuid16) return kStackServiceNotFound;  // the world's services all have 16-bit classes
    StackLinkAnswer result;
    // The first connected link of the class wins, in address order, since the state test blocks
    // later ones. Finding none is still kStackOk, with the default answer.
    if (address == kAnyDevice) {
      for (const auto& [deviceAddress, device] : m_core->devices)
        for (const auto& link : device.links)
          if (link.uuid16 == *uuid16 && link.state == kStackStateConnected && result.state != kStackStateConnected)
            result = {link.state, link.handle, link.connectionData, device.batteryLevel};
      *answer = result;
      return kStackOk;
    }
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) return kStackDeviceUnknown;
    const StackDeviceState& state = m_core->Device(address);
    // A link is enough for an answer, even if the device no longer offers the service. The service
    // is looked up only when there is no link, to tell an unconnected service from an unknown one.
    if (const StackLink* link = FindLink(state, *uuid16, name))
      result = {link->state, link->handle, link->connectionData, state.batteryLevel};
    else if (!FindStackService(*device, *uuid16, name))
      return kStackServiceNotFound;
    // Also covers the case without a link, where the rest of the answer keeps its defaults.
    result.batteryLevel = state.batteryLevel;
    *answer = result;
    return kStackOk;
  });
}

StackRc StackServer::AvailableServices(StackSessionId session, StackOp op, Address address, std::uint32_t flags,
                                       bool withState, std::vector<StackServiceInfo>* services) {
  std::vector<StackArg> args{AddressArg(address), NumberArg("flags", flags)};
  return m_core->Request(session, op, std::move(args), [&](StackOutbox&) -> StackRc {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) return kStackDeviceUnknown;
    const StackDeviceState& state = m_core->Device(address);
    // Cleared only once the device is known, so any earlier refusal leaves the caller's list
    // unchanged.
    services->clear();
    for (const auto& service : device->services) {
      // A paired device lists every enabled service. An unpaired one on which only 0x1105 was
      // discovered lists just its enabled services of that class.
      if (!service.enabled || !(device->paired || Discovered(state, service.uuid16))) continue;
      StackServiceInfo info = MakeStackServiceInfo(*device, service);
      if (withState) {
        const StackLink* link = FindServiceLink(state, service);
        // A service without a link is reported as disconnected rather than left out.
        info.state = link ? link->state : kStackStateDisconnected;
        if (link) info.connectionData = link->connectionData;
      }
      services->push_back(std::move(info));
    }
    return kStackOk;
  });
}

StackRc StackServer::StartDiscovery(StackSessionId session, StackOp op, Address address,
                                    std::optional<StackUuid> service, std::uint32_t flags) {
  std::vector<StackArg> args{AddressArg(address), NumberArg("flags", flags)};
  if (service) args.push_back(UuidArg(*service));
  return m_core->Request(session, op, std::move(args), [&](StackOutbox& outbox) -> StackRc {
    // Without a radio the request itself fails and no event follows. Past this point it answers
    // kStackOk, and the outcome travels in the event's status.
    if (!StackRadioOn()) return kStackNoRadio;
    StackEvent done{.kind = StackEventKind::DiscoveryEvent, .session = session, .address = address};
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) {
      done.status = kStackNoLink;
    } else {
      const std::optional<std::uint16_t> wanted = service ? ShortUuid(*service) : std::nullopt;
      StackDeviceState& state = m_core->Device(address);
      for (const auto& s : device->services) {
        // A requested UUID without a 16-bit form leaves wanted empty, which differs from every
        // class, so nothing is found. Testing service first keeps that case apart from a search
        // for all classes. The last test keeps the list free of duplicates: two services of class
        // 0x1108 add one entry.
        if (!s.enabled || (service && s.uuid16 != wanted) || Discovered(state, s.uuid16)) continue;
        state.discovered.push_back(s.uuid16);
      }
    }
    outbox.events.push_back(std::move(done));
    return kStackOk;
  });
}

StackRc StackServer::ActiveConnections(StackSessionId session, std::vector<StackConnectionInfo>* connections) {
  return m_core->Request(session, StackOp::GapGetActiveConnections, {}, [&](StackOutbox&) -> StackRc {
    connections->clear();
    for (const auto& [address, state] : m_core->devices) {
      // The server's links can name a device the world does not have; such a connection is still
      // listed, with an empty name and class 0.
      const std::optional<RemoteDevice> device = TheWorld().Device(address);
      for (const auto& link : state.links) {
        if (link.state != kStackStateConnected) continue;
        connections->push_back({address, device ? device->name : std::string(), device ? device->classOfDevice : 0,
                                link.uuid16, link.serviceName, link.handle, link.state});
      }
    }
    return kStackOk;
  });
}

StackRc StackServer::ResetConfiguration(StackSessionId session) {
  return m_core->Request(session, StackOp::BtmResetConfiguration, {}, [&](StackOutbox& outbox) {
    // The request only raises this event; links, discovered classes and sessions stay as they are.
    outbox.events.push_back({.kind = StackEventKind::ConfigReset});
    return kStackOk;
  });
}

}  // namespace sim
