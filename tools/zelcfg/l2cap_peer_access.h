// zelcfg's door to the world's L2CAP peers, beside world_access.h: the peers a scenario has
// connect to this machine ("l2capIncoming"), and what "l2cap listen" makes them do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelcfg {

struct L2capIncomingView {
  std::string device;  // "00:11:22:33:44:55"
  std::uint16_t psm = 0;
  std::uint32_t afterMs = 0;
  std::string send;
  std::optional<std::uint32_t> disconnectAfterMs;
};

// The scenario's incoming peers for psm, in the order listed.
std::vector<L2capIncomingView> ScheduledL2capPeers(std::uint16_t psm);
// The peer's channel handle, 0 when nothing listens on psm.
std::uint64_t L2capPeerConnect(const std::string& device, std::uint16_t psm);
bool L2capPeerSend(std::uint64_t handle, const std::string& text);
bool L2capPeerDisconnect(std::uint64_t handle);

}  // namespace zelcfg
