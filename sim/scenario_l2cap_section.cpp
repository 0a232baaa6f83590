// "l2cap": {"driver", "interface", "version", "mtus": [{device, psm, mtu}],
// "linkKeys": [{device, key}]} and "l2capIncoming": [{device, psm, afterMs, send,
// disconnectAfterMs}].
#include "sim/scenario_l2cap_section.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::uint32_t kMaxDelayMs = 600'000;

bool ReadMtus(const Json& array, const std::string& path, ReadProblem& problem, std::vector<L2capServiceMtu>* out) {
  for (size_t i = 0; i < array.size(); ++i) {
    ObjectReader r(array[i], IndexPath(path, i), problem);
    L2capServiceMtu m;
    if (!r.Ok() || !r.BluetoothAddress("device", Presence::Required, &m.device) ||
        !r.Unsigned("psm", Presence::Required, &m.psm) || !r.Ok() || !r.Unsigned("mtu", Presence::Required, &m.mtu) ||
        !r.Ok() || !r.RejectUnknownMembers())
      return false;
    if (m.mtu < 48) return problem.Fail(MemberPath(IndexPath(path, i), "mtu"), "below the L2CAP minimum of 48");
    out->push_back(m);
  }
  return true;
}

bool ReadLinkKeys(const Json& array, const std::string& path, ReadProblem& problem, std::vector<L2capLinkKey>* out) {
  for (size_t i = 0; i < array.size(); ++i) {
    const std::string at = IndexPath(path, i);
    ObjectReader r(array[i], at, problem);
    L2capLinkKey k;
    std::string text;
    if (!r.Ok() || !r.BluetoothAddress("device", Presence::Required, &k.device) ||
        !r.String("key", Presence::Required, 64, &text) || !r.RejectUnknownMembers())
      return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadHexBytes(array[i]["key"], MemberPath(at, "key"), 16, &bytes, problem)) return false;
    if (bytes.size() != 16) return problem.Fail(MemberPath(at, "key"), "not 16 bytes");
    std::copy(bytes.begin(), bytes.end(), k.key.begin());
    out->push_back(k);
  }
  return true;
}

bool ReadIncoming(const Json& array, const std::string& path, ReadProblem& problem, std::vector<L2capIncoming>* out) {
  for (size_t i = 0; i < array.size(); ++i) {
    ObjectReader r(array[i], IndexPath(path, i), problem);
    L2capIncoming in;
    std::uint32_t disconnect = 0;
    const bool hasDisconnect = array[i].is_object() && array[i].contains("disconnectAfterMs");
    if (!r.Ok() || !r.BluetoothAddress("device", Presence::Required, &in.device) ||
        !r.Unsigned("psm", Presence::Required, &in.psm) || !r.Ok() ||
        !r.Unsigned("afterMs", Presence::Optional, &in.afterMs, kMaxDelayMs) || !r.Ok() ||
        !r.String("send", Presence::Optional, kMaxL2capSendBytes, &in.send) ||
        !r.Unsigned("disconnectAfterMs", Presence::Optional, &disconnect, kMaxDelayMs) || !r.Ok() ||
        !r.RejectUnknownMembers())
      return false;
    if (in.psm == 0) return problem.Fail(MemberPath(IndexPath(path, i), "psm"), "not an L2CAP PSM");
    if (hasDisconnect) in.disconnectAfterMs = disconnect;
    out->push_back(std::move(in));
  }
  return true;
}

}  // namespace

bool ReadL2capSections(ObjectReader& top, ReadProblem& problem, L2capScenario* out) {
  const Json* l2cap = top.Object("l2cap");
  const Json* incoming = top.Array("l2capIncoming", kMaxL2capEntries);
  if (!top.Ok()) return false;
  L2capScenario s;
  if (l2cap) {
    ObjectReader r(*l2cap, "l2cap", problem);
    const Json* mtus = r.Array("mtus", kMaxL2capEntries);
    const Json* keys = r.Array("linkKeys", kMaxL2capEntries);
    if (!r.Ok() || !r.Bool("driver", &s.driver) || !r.Bool("interface", &s.interface) ||
        !r.Unsigned("version", Presence::Optional, &s.version) || !r.Ok() || !r.RejectUnknownMembers() ||
        (mtus && !ReadMtus(*mtus, "l2cap.mtus", problem, &s.mtus)) ||
        (keys && !ReadLinkKeys(*keys, "l2cap.linkKeys", problem, &s.linkKeys)))
      return false;
  }
  if (incoming && !ReadIncoming(*incoming, "l2capIncoming", problem, &s.incoming)) return false;
  *out = std::move(s);
  return true;
}

}  // namespace sim
