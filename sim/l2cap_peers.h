// The world behind the package's L2CAP driver: servers and channels per driver handle (an
// open), the messages waiting for each open's reads, the remote peers (outgoing connects to
// services with a PSM, incoming connects, data each way, link loss), link keys per address
// pair, four counters per channel and a call log. The platform stand-in
// (platform/bluetooth/l2cap_driver.h) turns requests into these calls.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/l2cap_scenario.h"
#include "sim/listener_registry.h"

namespace sim {

// Win32 error numbers of the answers (the world does not see the platform's headers).
inline constexpr std::uint32_t kL2capOk = 0;
inline constexpr std::uint32_t kL2capInvalidParameter = 87;
inline constexpr std::uint32_t kL2capDeviceNotConnected = 1167;
inline constexpr std::uint32_t kL2capNotFound = 1168;
inline constexpr std::uint32_t kL2capConnectionRefused = 1225;
inline constexpr std::uint32_t kL2capNoMorePsms = 259;  // ERROR_NO_MORE_ITEMS

// Messages and packets kept per open or channel; beyond them the oldest are let go (the
// counters still count), so a peer that never reads cannot grow the world without end.
inline constexpr size_t kMaxL2capMessagesPerOpen = 4096;
inline constexpr size_t kMaxL2capPacketsKept = 4096;

struct L2capChannelView {
  std::uint64_t handle = 0;
  std::uint64_t openId = 0;
  Address device = 0;
  std::uint16_t psm = 0;
  std::uint16_t mtu = 0;
  bool incoming = false;
  bool accepted = false;  // outgoing ones are from the start
  // Bytes sent, bytes received, packets sent, packets received (sent: by this machine).
  std::array<std::uint32_t, 4> counters{};
  std::vector<std::vector<std::uint8_t>> received;  // what this machine wrote, oldest first
};

struct L2capCall {
  std::uint32_t code = 0;  // the control code
  std::uint64_t openId = 0;
  std::uint32_t result = 0;
};

class L2capPeers {
 public:
  using MessageSink = std::function<void(std::uint64_t openId)>;

  // Forgets every open, channel and server; takes the driver settings and link keys from the
  // world (paired devices get a key made from their address unless the scenario gives one)
  // and follows the world's link losses from now on.
  void Reset();
  // Called, outside the peers' lock, whenever a message is queued for an open.
  void SetMessageSink(MessageSink sink);
  L2capScenario Settings() const;

  // ---- the driver's side; every call is logged
  std::uint32_t AllocatePsm(std::uint64_t openId, const std::array<std::uint32_t, 4>& words, std::uint16_t* psm);
  std::uint32_t FreePsm(std::uint64_t openId, std::uint16_t psm);
  std::uint32_t RegisterServer(std::uint64_t openId, std::uint16_t psm, std::uint64_t* server);
  std::uint32_t DeregisterServer(std::uint64_t openId, std::uint64_t server);
  std::uint32_t OpenChannel(std::uint64_t openId, std::uint16_t psm, Address device, std::uint16_t mtu,
                            std::uint64_t* handle, std::uint16_t* mtuOut);
  std::uint32_t CloseChannel(std::uint64_t openId, std::uint64_t handle);
  std::uint32_t ConnectResponse(std::uint64_t openId, std::uint64_t handle, std::uint16_t result, std::uint16_t mtu,
                                std::uint16_t* mtuOut);
  bool OwnsChannel(std::uint64_t openId, std::uint64_t handle) const;
  std::uint32_t Write(std::uint64_t openId, std::uint64_t handle, std::span<const std::uint8_t> data);
  std::uint32_t Statistics(std::uint64_t openId, std::uint64_t handle, std::array<std::uint32_t, 4>* counters);
  std::uint32_t ReadLinkKey(std::uint64_t openId, Address a, Address b, LinkKey* key);
  std::uint32_t WriteLinkKey(std::uint64_t openId, Address a, Address b, const LinkKey& key);
  // Deleting a device's key unpairs it.
  std::uint32_t DeleteLinkKey(std::uint64_t openId, Address a, Address b);
  void LogCall(std::uint32_t code, std::uint64_t openId, std::uint32_t result);
  // The oldest message waiting for the open, taken.
  std::optional<std::vector<std::uint8_t>> NextMessage(std::uint64_t openId);
  // A message taken for a read that was cancelled meanwhile goes back to the front.
  void ReturnMessage(std::uint64_t openId, std::vector<std::uint8_t> message);
  // A driver handle was closed: its channels and servers end, its messages go.
  void CloseOpen(std::uint64_t openId);

  // ---- the peers' side
  // A peer connects to the server registered for psm: a connect indication to its open. The
  // channel's handle, or 0 when nothing listens there.
  std::uint64_t IncomingConnect(Address device, std::uint16_t psm);
  bool PeerSend(std::uint64_t handle, std::span<const std::uint8_t> data);  // false: no open channel
  bool PeerDisconnect(std::uint64_t handle);
  void LinkLost(Address device);
  void RadioLost();

  // ---- inspection
  std::vector<L2capChannelView> Channels() const;
  std::vector<L2capCall> Calls() const;
  std::vector<std::array<std::uint32_t, 4>> AllocateRequests() const;
  size_t ServerCount() const;
  // Messages waiting for the open's reads.
  size_t QueuedMessages(std::uint64_t openId) const;

 private:
  struct Channel {
    L2capChannelView view;  // without its packets, which are kept here
    std::deque<std::vector<std::uint8_t>> received;
  };
  struct Server {
    std::uint64_t openId = 0;
    std::uint16_t psm = 0;
  };

  // Queues a message for the open; the open is returned for the sink.
  void QueueLocked(std::uint64_t openId, std::uint32_t type, const Channel& channel,
                   std::span<const std::uint8_t> data = {});
  void Notify(const std::vector<std::uint64_t>& opens);
  bool DisconnectLocked(std::uint64_t handle, std::vector<std::uint64_t>* notify);
  static std::pair<Address, Address> PairKey(Address a, Address b);

  mutable std::mutex m_lock;
  MessageSink m_sink;
  L2capScenario m_settings;
  Address m_radio = 0;
  SubscriptionToken m_token = 0;
  std::uint64_t m_nextHandle = 0x10000;  // never 0, and apart from the stack server's HID links
  std::map<std::uint64_t, Channel> m_channels;
  std::map<std::uint64_t, Server> m_servers;
  std::map<std::uint64_t, std::deque<std::vector<std::uint8_t>>> m_messages;
  std::map<std::uint16_t, std::uint64_t> m_allocatedPsms;  // PSM -> open that asked
  std::vector<std::array<std::uint32_t, 4>> m_allocateRequests;
  std::map<std::pair<Address, Address>, LinkKey> m_linkKeys;
  std::deque<L2capCall> m_calls;  // the latest kMaxL2capPacketsKept
};

L2capPeers& TheL2capPeers();

}  // namespace sim
