// The L2CAP driver's world: channels and servers by open, messages for the reads, peers.
#include "sim/l2cap_peers.h"

#include <algorithm>
#include <cstring>

#include "sim/world.h"

namespace sim {
namespace {

constexpr std::uint32_t kCodeAllocatePsm = 0x08FB0818;
constexpr std::uint32_t kCodeFreePsm = 0x08FB081C;
constexpr std::uint32_t kCodeRegisterServer = 0x08FB0820;
constexpr std::uint32_t kCodeDeregisterServer = 0x08FB0824;
constexpr std::uint32_t kCodeOpenChannel = 0x08FB0830;
constexpr std::uint32_t kCodeCloseChannel = 0x08FB0834;
constexpr std::uint32_t kCodeConnectResponse = 0x08FB0838;
constexpr std::uint32_t kCodeReadLinkKey = 0x08FB0880;
constexpr std::uint32_t kCodeDeleteLinkKey = 0x08FB0884;
constexpr std::uint32_t kCodeWriteLinkKey = 0x08FB0888;
constexpr std::uint32_t kMessageConnect = 1;
constexpr std::uint32_t kMessageDisconnect = 2;
constexpr std::uint32_t kMessageData = 3;
constexpr size_t kMessageHeaderBytes = 22;
constexpr size_t kMessageMaxBytes = 65498;
constexpr std::uint16_t kFirstDynamicPsm = 0x1001;

void PutLittle(std::vector<std::uint8_t>& out, size_t at, std::uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A paired device's key when the scenario names none: stable, and different per device.
LinkKey KeyFromAddress(Address device) {
  LinkKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>((device >> (8 * (i % 6))) ^ (0x5A + i));
  return key;
}

}  // namespace

L2capPeers& TheL2capPeers() {
  static L2capPeers* peers = new L2capPeers;  // outlives static destructors of callers
  return *peers;
}

std::pair<Address, Address> L2capPeers::PairKey(Address a, Address b) { return {std::min(a, b), std::max(a, b)}; }

void L2capPeers::Reset() {
  auto& world = TheWorld();
  const Scenario scenario = world.Snapshot();
  SubscriptionToken old = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    old = m_token;
    m_settings = scenario.l2cap;
    m_radio = scenario.radio ? scenario.radio->address : 0;
    m_channels.clear();
    m_servers.clear();
    m_messages.clear();
    m_allocatedPsms.clear();
    m_allocateRequests.clear();
    m_calls.clear();
    m_linkKeys.clear();
    for (const RemoteDevice& d : scenario.devices)
      if (d.paired) m_linkKeys[PairKey(m_radio, d.address)] = KeyFromAddress(d.address);
    for (const L2capLinkKey& k : scenario.l2cap.linkKeys) m_linkKeys[PairKey(m_radio, k.device)] = k.key;
  }
  world.Unsubscribe(old);  // a token of a cleared world is ignored
  const SubscriptionToken token = world.Subscribe([this](const WorldEvent& e) {
    if (e.kind == WorldEventKind::DeviceDisconnected || e.kind == WorldEventKind::DeviceRemoved) LinkLost(e.address);
    if (e.kind == WorldEventKind::RadioOff) RadioLost();
  });
  std::lock_guard<std::mutex> hold(m_lock);
  m_token = token;
}

void L2capPeers::SetMessageSink(MessageSink sink) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_sink = std::move(sink);
}

L2capScenario L2capPeers::Settings() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_settings;
}

void L2capPeers::LogCall(std::uint32_t code, std::uint64_t openId, std::uint32_t result) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_calls.push_back({code, openId, result});
  if (m_calls.size() > kMaxL2capPacketsKept) m_calls.pop_front();
}

std::uint32_t L2capPeers::AllocatePsm(std::uint64_t openId, const std::array<std::uint32_t, 4>& words,
                                      std::uint16_t* psm) {
  std::uint32_t result = kL2capNoMorePsms;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_allocateRequests.push_back(words);
    if (m_allocateRequests.size() > kMaxL2capPacketsKept) m_allocateRequests.erase(m_allocateRequests.begin());
    // Odd values with an even upper byte, the dynamic range, lowest free first.
    for (std::uint32_t p = kFirstDynamicPsm; p <= 0xFEFF; p += 2) {
      if ((p & 0x0100) != 0 || m_allocatedPsms.count(static_cast<std::uint16_t>(p))) continue;
      *psm = static_cast<std::uint16_t>(p);
      m_allocatedPsms[*psm] = openId;
      result = kL2capOk;
      break;
    }
  }
  LogCall(kCodeAllocatePsm, openId, result);
  return result;
}

std::uint32_t L2capPeers::FreePsm(std::uint64_t openId, std::uint16_t psm) {
  std::uint32_t result = kL2capNotFound;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_allocatedPsms.erase(psm) > 0) result = kL2capOk;
  }
  LogCall(kCodeFreePsm, openId, result);
  return result;
}

std::uint32_t L2capPeers::RegisterServer(std::uint64_t openId, std::uint16_t psm, std::uint64_t* server) {
  std::uint32_t result = kL2capOk;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const bool taken = std::any_of(m_servers.begin(), m_servers.end(), [&](const auto& s) { return s.second.psm == psm; });
    if (taken || psm == 0) {
      result = kL2capInvalidParameter;
    } else {
      *server = m_nextHandle++;
      m_servers[*server] = {openId, psm};
    }
  }
  LogCall(kCodeRegisterServer, openId, result);
  return result;
}

std::uint32_t L2capPeers::DeregisterServer(std::uint64_t openId, std::uint64_t server) {
  std::uint32_t result = kL2capNotFound;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_servers.find(server);
    if (it != m_servers.end() && it->second.openId == openId) {
      m_servers.erase(it);
      result = kL2capOk;
    }
  }
  LogCall(kCodeDeregisterServer, openId, result);
  return result;
}

std::uint32_t L2capPeers::OpenChannel(std::uint64_t openId, std::uint16_t psm, Address device, std::uint16_t mtu,
                                      std::uint64_t* handle, std::uint16_t* mtuOut) {
  auto& world = TheWorld();
  const auto radio = world.Radio();
  const auto remote = world.Device(device);
  std::uint32_t result = kL2capOk;
  const Service* service = nullptr;
  if (!radio || !radio->poweredOn || !remote) {
    result = kL2capDeviceNotConnected;
  } else {
    auto it = std::find_if(remote->services.begin(), remote->services.end(),
                           [&](const Service& s) { return s.psm == psm && s.enabled; });
    if (it == remote->services.end()) {
      result = kL2capConnectionRefused;
    } else {
      service = &*it;
    }
  }
  if (service) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::uint16_t peerMtu = kDefaultL2capPeerMtu;
    for (const auto& m : m_settings.mtus)
      if (m.device == device && m.psm == psm) peerMtu = m.mtu;
    Channel c;
    c.view.handle = m_nextHandle++;
    c.view.openId = openId;
    c.view.device = device;
    c.view.psm = psm;
    c.view.mtu = mtu == 0 ? peerMtu : std::min(mtu, peerMtu);
    c.view.accepted = true;
    *handle = c.view.handle;
    *mtuOut = c.view.mtu;
    m_channels[c.view.handle] = std::move(c);
  }
  LogCall(kCodeOpenChannel, openId, result);
  return result;
}

std::uint32_t L2capPeers::CloseChannel(std::uint64_t openId, std::uint64_t handle) {
  std::uint32_t result = kL2capNotFound;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_channels.find(handle);
    if (it != m_channels.end() && it->second.view.openId == openId) {
      m_channels.erase(it);
      result = kL2capOk;
    }
  }
  LogCall(kCodeCloseChannel, openId, result);
  return result;
}

std::uint32_t L2capPeers::ConnectResponse(std::uint64_t openId, std::uint64_t handle, std::uint16_t result,
                                          std::uint16_t mtu, std::uint16_t* mtuOut) {
  std::uint32_t answer = kL2capNotFound;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_channels.find(handle);
    if (it != m_channels.end() && it->second.view.openId == openId && !it->second.view.accepted) {
      answer = kL2capOk;
      if (result != 0) {
        m_channels.erase(it);  // refused: the peer goes away
        *mtuOut = 0;
      } else {
        L2capChannelView& v = it->second.view;
        v.accepted = true;
        v.mtu = mtu == 0 ? v.mtu : std::min(mtu, v.mtu);
        *mtuOut = v.mtu;
      }
    }
  }
  LogCall(kCodeConnectResponse, openId, answer);
  return answer;
}

bool L2capPeers::OwnsChannel(std::uint64_t openId, std::uint64_t handle) const {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_channels.find(handle);
  return it != m_channels.end() && it->second.view.openId == openId;
}

std::uint32_t L2capPeers::Write(std::uint64_t openId, std::uint64_t handle, std::span<const std::uint8_t> data) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_channels.find(handle);
  if (it == m_channels.end() || it->second.view.openId != openId || !it->second.view.accepted) return kL2capNotFound;
  L2capChannelView& v = it->second.view;
  v.counters[0] += static_cast<std::uint32_t>(data.size());
  v.counters[2] += 1;
  it->second.received.emplace_back(data.begin(), data.end());
  if (it->second.received.size() > kMaxL2capPacketsKept) it->second.received.pop_front();
  return kL2capOk;
}

std::uint32_t L2capPeers::Statistics(std::uint64_t openId, std::uint64_t handle,
                                     std::array<std::uint32_t, 4>* counters) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_channels.find(handle);
  if (it == m_channels.end() || it->second.view.openId != openId) return kL2capNotFound;
  *counters = it->second.view.counters;
  return kL2capOk;
}

std::uint32_t L2capPeers::ReadLinkKey(std::uint64_t openId, Address a, Address b, LinkKey* key) {
  std::uint32_t result = kL2capNotFound;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_linkKeys.find(PairKey(a, b));
    if (it != m_linkKeys.end()) {
      *key = it->second;
      result = kL2capOk;
    }
  }
  LogCall(kCodeReadLinkKey, openId, result);
  return result;
}

std::uint32_t L2capPeers::WriteLinkKey(std::uint64_t openId, Address a, Address b, const LinkKey& key) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_linkKeys[PairKey(a, b)] = key;
  }
  LogCall(kCodeWriteLinkKey, openId, kL2capOk);
  return kL2capOk;
}

std::uint32_t L2capPeers::DeleteLinkKey(std::uint64_t openId, Address a, Address b) {
  std::uint32_t result = kL2capNotFound;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_linkKeys.erase(PairKey(a, b)) > 0) result = kL2capOk;
  }
  if (result == kL2capOk) {
    for (Address device : {a, b}) TheWorld().UpdateDevice(device, [](RemoteDevice& d) { d.paired = false; });
  }
  LogCall(kCodeDeleteLinkKey, openId, result);
  return result;
}

std::optional<std::vector<std::uint8_t>> L2capPeers::NextMessage(std::uint64_t openId) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_messages.find(openId);
  if (it == m_messages.end() || it->second.empty()) return std::nullopt;
  std::vector<std::uint8_t> message = std::move(it->second.front());
  it->second.pop_front();
  return message;
}

void L2capPeers::ReturnMessage(std::uint64_t openId, std::vector<std::uint8_t> message) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_messages[openId].push_front(std::move(message));
}

void L2capPeers::CloseOpen(std::uint64_t openId) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::erase_if(m_channels, [&](const auto& c) { return c.second.view.openId == openId; });
  std::erase_if(m_servers, [&](const auto& s) { return s.second.openId == openId; });
  m_messages.erase(openId);
}

void L2capPeers::QueueLocked(std::uint64_t openId, std::uint32_t type, const Channel& channel,
                             std::span<const std::uint8_t> data) {
  const size_t room = kMessageMaxBytes - (kMessageHeaderBytes + 4);
  const size_t length = std::min(data.size(), room);
  std::vector<std::uint8_t> message(kMessageHeaderBytes + (type == kMessageData ? 4 + length : 0));
  PutLittle(message, 0, type, 4);
  PutLittle(message, 4, channel.view.psm, 2);
  PutLittle(message, 6, channel.view.device, 8);
  PutLittle(message, 14, channel.view.handle, 8);
  if (type == kMessageData) {
    PutLittle(message, 22, length, 4);
    if (length > 0) std::memcpy(message.data() + 26, data.data(), length);
  }
  auto& queue = m_messages[openId];
  queue.push_back(std::move(message));
  if (queue.size() > kMaxL2capMessagesPerOpen) queue.pop_front();
}

void L2capPeers::Notify(const std::vector<std::uint64_t>& opens) {
  MessageSink sink;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    sink = m_sink;
  }
  if (!sink) return;
  for (std::uint64_t open : opens) sink(open);
}

std::uint64_t L2capPeers::IncomingConnect(Address device, std::uint16_t psm) {
  std::uint64_t handle = 0, openId = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto server = std::find_if(m_servers.begin(), m_servers.end(), [&](const auto& s) { return s.second.psm == psm; });
    if (server == m_servers.end()) return 0;
    openId = server->second.openId;
    Channel c;
    c.view.handle = handle = m_nextHandle++;
    c.view.openId = openId;
    c.view.device = device;
    c.view.psm = psm;
    c.view.mtu = kDefaultL2capPeerMtu;
    for (const auto& m : m_settings.mtus)
      if (m.device == device && m.psm == psm) c.view.mtu = m.mtu;
    c.view.incoming = true;
    QueueLocked(openId, kMessageConnect, c);
    m_channels[handle] = std::move(c);
  }
  Notify({openId});
  return handle;
}

bool L2capPeers::PeerSend(std::uint64_t handle, std::span<const std::uint8_t> data) {
  std::uint64_t openId = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_channels.find(handle);
    if (it == m_channels.end() || !it->second.view.accepted) return false;
    L2capChannelView& v = it->second.view;
    v.counters[1] += static_cast<std::uint32_t>(data.size());
    v.counters[3] += 1;
    openId = v.openId;
    QueueLocked(openId, kMessageData, it->second, data);
  }
  Notify({openId});
  return true;
}

bool L2capPeers::DisconnectLocked(std::uint64_t handle, std::vector<std::uint64_t>* notify) {
  auto it = m_channels.find(handle);
  if (it == m_channels.end()) return false;
  QueueLocked(it->second.view.openId, kMessageDisconnect, it->second);
  notify->push_back(it->second.view.openId);
  m_channels.erase(it);
  return true;
}

bool L2capPeers::PeerDisconnect(std::uint64_t handle) {
  std::vector<std::uint64_t> notify;
  bool found = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    found = DisconnectLocked(handle, &notify);
  }
  Notify(notify);
  return found;
}

void L2capPeers::LinkLost(Address device) {
  std::vector<std::uint64_t> notify;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::uint64_t> lost;
    for (const auto& [handle, c] : m_channels)
      if (c.view.device == device) lost.push_back(handle);
    for (std::uint64_t handle : lost) DisconnectLocked(handle, &notify);
  }
  Notify(notify);
}

void L2capPeers::RadioLost() {
  std::vector<std::uint64_t> notify;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::uint64_t> lost;
    for (const auto& entry : m_channels) lost.push_back(entry.first);
    for (std::uint64_t handle : lost) DisconnectLocked(handle, &notify);
  }
  Notify(notify);
}

std::vector<L2capChannelView> L2capPeers::Channels() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<L2capChannelView> out;
  for (const auto& entry : m_channels) {
    out.push_back(entry.second.view);
    out.back().received.assign(entry.second.received.begin(), entry.second.received.end());
  }
  return out;
}

std::vector<L2capCall> L2capPeers::Calls() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return {m_calls.begin(), m_calls.end()};
}

std::vector<std::array<std::uint32_t, 4>> L2capPeers::AllocateRequests() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_allocateRequests;
}

size_t L2capPeers::QueuedMessages(std::uint64_t openId) const {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_messages.find(openId);
  return it == m_messages.end() ? 0 : it->second.size();
}

size_t L2capPeers::ServerCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_servers.size();
}

}  // namespace sim
