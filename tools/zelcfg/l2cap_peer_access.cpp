// The L2CAP peers of the simulated world, for "l2cap listen".
#include "tools/zelcfg/l2cap_peer_access.h"

#include "sim/l2cap_peers.h"

namespace zelcfg {

std::vector<L2capIncomingView> ScheduledL2capPeers(std::uint16_t psm) {
  std::vector<L2capIncomingView> out;
  for (const sim::L2capIncoming& i : sim::TheL2capPeers().Settings().incoming) {
    if (i.psm != psm) continue;
    out.push_back({sim::FormatAddress(i.device), i.psm, i.afterMs, i.send, i.disconnectAfterMs});
  }
  return out;
}

std::uint64_t L2capPeerConnect(const std::string& device, std::uint16_t psm) {
  const auto address = sim::ParseAddress(device);
  return address ? sim::TheL2capPeers().IncomingConnect(*address, psm) : 0;
}

bool L2capPeerSend(std::uint64_t handle, const std::string& text) {
  return sim::TheL2capPeers().PeerSend(
      handle, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool L2capPeerDisconnect(std::uint64_t handle) { return sim::TheL2capPeers().PeerDisconnect(handle); }

}  // namespace zelcfg
