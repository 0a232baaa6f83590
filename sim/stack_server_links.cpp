// Links to remote services (audio, video, HID) and the events a link change raises: the
// status event of the link's kind, and the local service state event, to every listening session.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "sim/stack_server_core.h"

namespace sim {
namespace {

// Moves a device's links up and down, for client requests and for simulated remote changes. The
// connect and disconnect methods check their arguments against a copy of the world's device, then
// pass the change to ChangeLink, which updates the link, its handle and the outbox. SetLinkState
// instead writes the link directly and raises nothing. The link lists, vdpState and vdpAddress
// live in the shared Core, and connecting or ending a video link moves all three together.
// SimulateRemoteLinkChange locks the core's mutex itself and dispatches its outbox only after
// releasing it.
constexpr std::uint16_t kHidRole = 0x1124;
constexpr std::uint16_t kVideoSource = 0x1303;
constexpr std::array<std::uint16_t, 3> kHeadsetServices = {0x1108, 0x110B, 0x111E};
constexpr std::array<std::uint16_t, 3> kGatewayServices = {0x110A, 0x1112, 0x111F};

template <class Range>
bool Contains(const Range& range, std::uint16_t uuid) {
  return std::find(range.begin(), range.end(), uuid) != range.end();
}

// Which event a link of a class raises, with its status for up and for down.
struct LinkEventRule {
  std::initializer_list<std::uint16_t> uuids;
  StackEventKind kind;
  StackRc up;
  StackRc down;
};
// The two headset rows give kStackOk in both directions, so a listener tells up from down by
// service.state, or by channel, which is 0 for down. A class in no row raises LocalServiceState
// alone.
const LinkEventRule kLinkEventRules[] = {
    {{0x1108, 0x110B, 0x111E}, StackEventKind::HeadsetGatewayStatus, kStackOk, kStackOk},
    {{0x110A, 0x1112, 0x111F}, StackEventKind::HeadsetStatus, kStackOk, kStackOk},
    {{0x1115, 0x1116, 0x1117}, StackEventKind::LapState, kStackOk, kStackNoLink},
    {{kHidRole}, StackEventKind::HidDeviceState, kStackOk, kStackNoLink},
    {{0x1132}, StackEventKind::MapStatus, kStackOk, kStackNoLink},
    {{kVideoSource}, StackEventKind::VdpStatus, kStackVdpConnected, kStackVdpDisconnected},
};

// The computer's role (HSP_DisconnectGateway's argument) -> the gateway services it ends.
struct GatewayRole {
  std::uint16_t localRole;
  std::array<std::uint16_t, 3> gateways;  // 0: none
};
// The last row makes argument 0 stand for all gateway services. By contrast, 0x1108 ends links to
// 0x1112 and 0x111F but leaves one to 0x110A up.
constexpr GatewayRole kGatewayRoles[] = {
    {0x1108, {0x1112, 0x111F, 0}},
    {0x110B, {0x110A, 0, 0}},
    {0x111E, {0x111F, 0, 0}},
    {0, kGatewayServices},
};

// The services a disconnect request ends; empty when its argument names none.
std::span<const std::uint16_t> DisconnectTargets(StackOp op, const std::uint16_t& uuid16) {
  if (op == StackOp::HAG_DisconnectHeadset) {
    if (uuid16 == 0) return kHeadsetServices;
    // The one-element span points at the caller's own variable, which is why uuid16 comes in by
    // reference; it has to outlive the result.
    return Contains(kHeadsetServices, uuid16) ? std::span<const std::uint16_t>(&uuid16, 1)
                                              : std::span<const std::uint16_t>();
  }
  for (const auto& role : kGatewayRoles)
    if (role.localRole == uuid16) return role.gateways;
  return {};
}

// Links are keyed by class and service name together, and a missing one is added as disconnected
// with handle 0. The reference points into device.links, so a later call that adds a link can
// invalidate it.
StackLink& LinkFor(StackDeviceState& device, std::uint16_t uuid16, const std::string& serviceName) {
  for (auto& link : device.links)
    if (link.uuid16 == uuid16 && link.serviceName == serviceName) return link;
  device.links.push_back({uuid16, serviceName, kStackStateDisconnected, 0, {}});
  return device.links.back();
}

bool AnyLinkUp(const StackDeviceState& device) {
  return std::any_of(device.links.begin(), device.links.end(),
                     [](const StackLink& l) { return l.state == kStackStateConnected; });
}

// Matches on the class alone, whatever the service name. The pointer is into device.links, so copy
// what you need before the list can grow.
const StackLink* ConnectedLink(const StackDeviceState& device, std::uint16_t uuid16) {
  for (const auto& link : device.links)
    if (link.uuid16 == uuid16 && link.state == kStackStateConnected) return &link;
  return nullptr;
}

// Moves one link up or down and leaves its events and the world's connected flag in the outbox.
void ChangeLink(StackServer::Core& core, StackOutbox& outbox, Address address, const RemoteDevice* device,
                std::uint16_t uuid16, const std::string& serviceName, bool up) {
  outbox.linkChange = true;
  StackDeviceState& state = core.Device(address);
  StackLink& link = LinkFor(state, uuid16, serviceName);
  link.state = up ? kStackStateConnected : kStackStateDisconnected;
  if (up) link.handle = core.NewHandle();

  StackServiceInfo info;
  const Service* service = device ? FindStackService(*device, uuid16, serviceName) : nullptr;
  if (service) info = MakeStackServiceInfo(*device, *service);
  info.address = address;
  info.uuid16 = uuid16;
  info.name = serviceName;
  info.state = link.state;
  info.connectionData = link.connectionData;
  if (device) {
    info.deviceName = device->name;
    info.deviceClass = device->classOfDevice;
  }

  for (const auto& rule : kLinkEventRules) {
    if (!Contains(rule.uuids, uuid16)) continue;
    outbox.events.push_back({.kind = rule.kind,
                             .address = address,
                             .deviceClass = info.deviceClass,
                             .deviceName = info.deviceName,
                             .handle = link.handle,
                             .status = up ? rule.up : rule.down,
                             .channel = up ? static_cast<std::int64_t>(link.handle) : 0,
                             .service = info});
  }
  outbox.events.push_back({.kind = StackEventKind::LocalServiceState, .address = address, .service = info});
  if (!up) link.handle = 0;

  const bool connected = AnyLinkUp(state);
  if (device && device->connected != connected) outbox.worldConnected.emplace_back(address, connected);
}

// Common checks before making a link: radio, device, pairing.
StackRc CheckReachable(const std::optional<RemoteDevice>& device) {
  // The first failure decides the answer: with the radio off, even an unknown device gives
  // kStackNoRadio.
  if (!StackRadioOn()) return kStackNoRadio;
  if (!device) return kStackDeviceUnknown;
  if (!device->paired) return kStackConnectionFailed;
  return kStackOk;
}

}  // namespace

StackRc StackServer::ConnectAudio(StackSessionId session, StackOp op, Address address, std::string_view name,
                                  std::uint16_t uuid16) {
  std::vector<StackArg> args{AddressArg(address), TextArg("name", std::string(name)), NumberArg("uuid", uuid16)};
  return m_core->Request(session, op, std::move(args), [&](StackOutbox& outbox) -> StackRc {
    const bool headsetSide = op == StackOp::HAG_ConnectHeadsetUuid;
    // The class has to suit the side asked for: 0x111E passes only for HAG_ConnectHeadsetUuid,
    // 0x111F only for the gateway request.
    if (!Contains(headsetSide ? kHeadsetServices : kGatewayServices, uuid16)) return kStackInvalidParameter;
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (StackRc rc = CheckReachable(device); rc != kStackOk) return rc;
    const Service* service = FindStackService(*device, uuid16, name);
    if (!service) return kStackServiceNotFound;
    // LinkFor may add a disconnected entry here, which ChangeLink then finds again because both
    // use service->name and not the caller's text.
    if (LinkFor(m_core->Device(address), uuid16, service->name).state == kStackStateConnected) return kStackBusy;
    ChangeLink(*m_core, outbox, address, &*device, uuid16, service->name, true);
    return kStackOk;
  });
}

StackRc StackServer::DisconnectAudio(StackSessionId session, StackOp op, Address address, std::uint16_t uuid16) {
  std::vector<StackArg> args{AddressArg(address), NumberArg("uuid", uuid16)};
  return m_core->Request(session, op, std::move(args), [&](StackOutbox& outbox) -> StackRc {
    const std::span<const std::uint16_t> targets = DisconnectTargets(op, uuid16);
    if (targets.empty()) return kStackInvalidParameter;
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) return kStackDeviceUnknown;
    // ChangeLink writes to the same list, so the matching links are copied out first. An empty
    // copy also answers kStackServiceNotConnected before anything has changed.
    std::vector<StackLink> ending;
    for (const auto& link : m_core->Device(address).links)
      if (link.state == kStackStateConnected && Contains(targets, link.uuid16)) ending.push_back(link);
    if (ending.empty()) return kStackServiceNotConnected;
    for (const auto& link : ending) ChangeLink(*m_core, outbox, address, &*device, link.uuid16, link.serviceName, false);
    return kStackOk;
  });
}

StackRc StackServer::VdpConnect(StackSessionId session, Address address) {
  return m_core->Request(session, StackOp::VdpConnectToSource, {AddressArg(address)}, [&](StackOutbox& outbox) {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (StackRc rc = CheckReachable(device); rc != kStackOk) return rc;
    const Service* service = FindStackService(*device, kVideoSource, {});
    if (!service) return kStackServiceNotFound;
    // The core tracks one video connection for the whole server, so a connection to another device
    // also answers kStackBusy.
    if (m_core->vdpState != kStackVdpIdle) return kStackBusy;
    m_core->vdpState = kStackVdpStateConnected;
    m_core->vdpAddress = address;
    ChangeLink(*m_core, outbox, address, &*device, kVideoSource, service->name, true);
    return kStackOk;
  });
}

StackRc StackServer::VdpDisconnect(StackSessionId session) {
  return m_core->Request(session, StackOp::VdpDisconnect, {}, [&](StackOutbox& outbox) {
    if (m_core->vdpState == kStackVdpIdle) return kStackServiceNotConnected;
    const Address address = m_core->vdpAddress;
    m_core->vdpState = kStackVdpIdle;
    m_core->vdpAddress = 0;
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    const StackLink* link = ConnectedLink(m_core->Device(address), kVideoSource);
    // With no connected link the name falls back to empty, and ChangeLink still raises the down
    // events.
    const std::string name = link ? link->serviceName : std::string();
    // The device may have left the world since the connection was made; null then makes ChangeLink
    // skip its name, class and connected flag.
    ChangeLink(*m_core, outbox, address, device ? &*device : nullptr, kVideoSource, name, false);
    return kStackOk;
  });
}

StackRc StackServer::VdpState(StackSessionId session, std::uint32_t* state, Address* address) {
  return m_core->Request(session, StackOp::VdpGetState, {}, [&](StackOutbox&) {
    *state = m_core->vdpState;
    *address = m_core->vdpAddress;
    return kStackOk;
  });
}

StackRc StackServer::HidConnect(StackSessionId session, Address address) {
  return m_core->Request(session, StackOp::HidDeviceConnect, {AddressArg(address)}, [&](StackOutbox& outbox) {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (StackRc rc = CheckReachable(device); rc != kStackOk) return rc;
    // Checked by class only, because SetLinkState or SimulateRemoteLinkChange may have raised the
    // link under a service's name.
    if (ConnectedLink(m_core->Device(address), kHidRole)) return kStackBusy;
    // No service lookup is made, so a device that lists no HID service can connect too; the link
    // is kept under an empty name.
    ChangeLink(*m_core, outbox, address, &*device, kHidRole, {}, true);
    return kStackOk;
  });
}

StackRc StackServer::HidDisconnect(StackSessionId session, Address address) {
  return m_core->Request(session, StackOp::HidDeviceDisonnect, {AddressArg(address)}, [&](StackOutbox& outbox) {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) return kStackDeviceUnknown;
    const StackLink* link = ConnectedLink(m_core->Device(address), kHidRole);
    if (!link) return kStackServiceNotConnected;
    // Uses the name the link was made with; another name would make LinkFor add a second link and
    // leave this one up.
    const std::string name = link->serviceName;
    ChangeLink(*m_core, outbox, address, &*device, kHidRole, name, false);
    return kStackOk;
  });
}

// Raises no event, and leaves vdpState and the world's connected flag as they are.
void StackServer::SetLinkState(Address address, std::uint16_t uuid16, std::uint32_t state,
                               std::string connectionData) {
  const std::optional<RemoteDevice> device = TheWorld().Device(address);
  const Service* service = device ? FindStackService(*device, uuid16, {}) : nullptr;
  std::lock_guard<std::mutex> lock(m_core->mutex);
  StackLink& link = LinkFor(m_core->Device(address), uuid16, service ? service->name : std::string());
  link.state = state;
  link.connectionData = std::move(connectionData);
  // A link that stays connected keeps its handle; any other state drops it, so the next connection
  // asks for a new one.
  if (state == kStackStateConnected && link.handle == 0) link.handle = m_core->NewHandle();
  if (state != kStackStateConnected) link.handle = 0;
}

bool StackServer::SimulateRemoteLinkChange(Address address, std::uint16_t uuid16, bool connected) {
  StackOutbox outbox;
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (!device) return false;
    StackDeviceState& state = m_core->Device(address);
    const Service* service = FindStackService(*device, uuid16, {});
    const StackLink* existing = nullptr;
    for (const auto& link : state.links)
      if (link.uuid16 == uuid16) existing = &link;
    // The computer's HID role has no record on the host's side: a host connects to it as it is.
    if (!service && !existing && uuid16 != kHidRole) return false;
    const std::string name = existing ? existing->serviceName : service ? service->name : std::string();
    if ((LinkFor(state, uuid16, name).state == kStackStateConnected) == connected) return true;
    if (uuid16 == kVideoSource) {
      m_core->vdpState = connected ? kStackVdpStateConnected : kStackVdpIdle;
      m_core->vdpAddress = connected ? address : 0;
    }
    ChangeLink(*m_core, outbox, address, &*device, uuid16, name, connected);
  }
  m_core->Dispatch(outbox);
  return true;
}

}  // namespace sim
