// "l2cap": the L2CAP interface of the stack against the world's L2CAP driver: the driver's
// version, a client channel to a device's PSM, a server that peers connect to, and link keys.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "stack/gki.h"
#include "stack/gki_ticker.h"
#include "stack/l2c_api.h"
#include "stack/l2c_int.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/l2cap_peer_access.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/value_text.h"
#include "tools/zelcfg/world_access.h"

namespace zelcfg {
namespace {

constexpr auto kEventWait = std::chrono::seconds(10);
constexpr DWORD kMaxListenMs = 600'000;

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", value & 0xFFFF);
  return text;
}

// "0x0011" or "17", at most max.
bool ParseNumber(const std::string& text, unsigned max, unsigned* out) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  unsigned value = 0;
  const auto [at, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (error != std::errc() || at != end || begin == end || value > max) return false;
  *out = value;
  return true;
}

bool ParsePsm(const std::string& text, UINT16* psm) {
  unsigned value = 0;
  if (!ParseNumber(text, 0xFFFF, &value) || value == 0) return false;
  *psm = static_cast<UINT16>(value);
  return true;
}

std::string AddressText(const BD_ADDR bda) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
  return text;
}

// What the layer's callbacks report, moved from its threads to the command's.
struct L2capEvent {
  enum class Kind { ConnectInd, ConnectCfm, ConfigInd, DisconnectInd, TxComplete } kind;
  UINT16 cid = 0;
  UINT16 value = 0;
  std::string address;
};

class EventQueue {
 public:
  void Push(L2capEvent e) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(std::move(e));
    m_changed.notify_all();
  }
  template <class Duration>
  std::optional<L2capEvent> Pop(Duration wait) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_changed.wait_for(hold, wait, [&] { return !m_events.empty(); })) return std::nullopt;
    L2capEvent e = std::move(m_events.front());
    m_events.pop_front();
    return e;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.clear();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<L2capEvent> m_events;
};

EventQueue& Events() {
  static EventQueue queue;
  return queue;
}

tL2CAP_APPL_INFO Callbacks(bool server) {
  tL2CAP_APPL_INFO api{};
  if (server) {
    api.pL2CA_ConnectInd_Cb = [](BD_ADDR bda, UINT16 cid, UINT16 psm, UINT8) {
      Events().Push({L2capEvent::Kind::ConnectInd, cid, psm, AddressText(bda)});
    };
  }
  api.pL2CA_ConnectCfm_Cb = [](UINT16 cid, UINT16 result) { Events().Push({L2capEvent::Kind::ConnectCfm, cid, result, {}}); };
  api.pL2CA_ConfigInd_Cb = [](UINT16 cid, tL2CAP_CFG_INFO* cfg) {
    const UINT16 mtu = cfg->mtu;
    Events().Push({L2capEvent::Kind::ConfigInd, cid, mtu, {}});
  };
  api.pL2CA_DisconnectInd_Cb = [](UINT16 cid, BOOLEAN) { Events().Push({L2capEvent::Kind::DisconnectInd, cid, 0, {}}); };
  api.pL2CA_DataInd_Cb = [](UINT16, BT_HDR*) {};
  api.pL2CA_TxComplete_Cb = [](UINT16 cid, UINT16 length) {
    Events().Push({L2capEvent::Kind::TxComplete, cid, length, {}});
  };
  return api;
}

// The kernel and the layer for the length of one command, with the tick running.
class StackSession {
 public:
  StackSession() {
    GKI_init();
    L2CA_Init();
    Events().Clear();
    m_ticker.emplace();
  }
  ~StackSession() {
    m_ticker.reset();
    GKI_shutdown();
  }
  // The pools' use and any kernel exceptions, as the last lines of the command.
  static void WriteKernelState(std::ostream& out) {
    for (UINT8 pool = 0; pool < GKI_NUM_TOTAL_BUF_POOLS; ++pool) {
      const UINT16 total = GKI_get_pool_count(pool);
      const UINT16 max = GKI_get_pool_max_used(pool);
      out << "pool " << int(pool) << ": " << GKI_get_pool_buf_size(pool) << "-byte buffers, " << total << " total, "
          << GKI_get_pool_used_count(pool) << " in use, max " << max << " ("
          << (total == 0 ? 0 : max * 100 / total) << "%)\n";
    }
    for (UINT16 i = 0; const tGKI_EXCEPTION* e = GKI_get_exception(i); ++i)
      out << "GKI exception " << Hex4(e->type) << ": " << e->msg << "\n";
  }

 private:
  std::optional<GkiTicker> m_ticker;
};

// The next event of one of the kinds, or nothing after the wait.
std::optional<L2capEvent> WaitForEvent(std::initializer_list<L2capEvent::Kind> kinds) {
  const auto end = std::chrono::steady_clock::now() + kEventWait;
  while (std::chrono::steady_clock::now() < end) {
    auto e = Events().Pop(end - std::chrono::steady_clock::now());
    if (!e) return std::nullopt;
    for (auto k : kinds)
      if (e->kind == k) return e;
  }
  return std::nullopt;
}

int RunVersion(CommandContext& context) {
  DWORD version = 0;
  if (!L2CA_GetDriverVersion(&version)) return Fail(context, kExitFailure, "no L2CAP driver");
  char text[32];
  std::snprintf(text, sizeof text, "0x%08x", version);
  context.out << "L2CAP driver version " << text << "\n";
  return kExitOk;
}

void WriteStatistics(CommandContext& context, UINT16 cid) {
  UINT32 stats[5] = {};
  if (!get_conn_stats(cid, stats)) {
    context.out << "no statistics for CID " << cid << "\n";
    return;
  }
  TextTable table;
  table.AddRow({"STATISTIC", "VALUE"});
  table.AddRow({"packets sent", std::to_string(stats[4])});
  table.AddRow({"bytes sent", std::to_string(stats[2])});
  table.AddRow({"packets received", std::to_string(stats[1])});
  table.AddRow({"bytes received", std::to_string(stats[3])});
  table.Write(context.out);
}

// Queues the text and waits for its transmit complete.
bool SendText(CommandContext& context, UINT16 cid, const std::string& text) {
  UINT16 accepted = 0;
  if (text.size() > 0xFFFF ||
      !L2CA_QueueWrite(cid, reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT16>(text.size()), &accepted)) {
    Fail(context, kExitFailure, "could not queue " + std::to_string(text.size()) + " bytes on CID " + std::to_string(cid));
    return false;
  }
  context.out << "queued " << text.size() << " bytes (accepted " << accepted << ")\n";
  const auto sent = WaitForEvent({L2capEvent::Kind::TxComplete, L2capEvent::Kind::DisconnectInd});
  if (!sent || sent->kind != L2capEvent::Kind::TxComplete) {
    Fail(context, kExitFailure, "CID " + std::to_string(cid) + " ended before the data was sent");
    return false;
  }
  context.out << "sent CID " << cid << " length " << (sent->value & ~L2CAP_TX_QUEUE_EMPTY)
              << ((sent->value & L2CAP_TX_QUEUE_EMPTY) ? ", queue empty" : "") << "\n";
  return true;
}

int Connect(CommandContext& context, const BD_ADDR bda, UINT16 psm, const std::optional<std::string>& send) {
  StackSession session;
  const tL2CAP_APPL_INFO api = Callbacks(false);
  const UINT16 vpsm = L2CA_Register(psm, &api);
  if (vpsm == 0) return Fail(context, kExitFailure, "could not register PSM " + Hex4(psm) + " (is the L2CAP driver there?)");
  context.out << "registered PSM " << Hex4(psm) << " as " << Hex4(vpsm) << "\n";
  int code = kExitOk;
  const UINT16 cid = L2CA_ConnectReq(vpsm, bda);
  const auto answer = cid == 0 ? std::nullopt
                               : WaitForEvent({L2capEvent::Kind::ConfigInd, L2capEvent::Kind::ConnectCfm});
  if (!answer) {
    code = Fail(context, kExitFailure, "connect to " + AddressText(bda) + " PSM " + Hex4(psm) + " did not start");
  } else if (answer->kind == L2capEvent::Kind::ConnectCfm) {
    code = Fail(context, kExitFailure, "connect failed (result " + std::to_string(answer->value) + ")");
  } else {
    context.out << "CID " << cid << " configured, MTU " << answer->value << "\n";
    if (send && !SendText(context, cid, *send)) code = kExitFailure;
    WriteStatistics(context, cid);
    if (L2CA_DisconnectReq(cid)) {
      // The write thread closes the channel and gives its block back.
      const auto end = std::chrono::steady_clock::now() + kEventWait;
      while (l2cif_blocks_in_use() > 1 && std::chrono::steady_clock::now() < end) Sleep(1);
      context.out << "disconnected CID " << cid << "\n";
    }
  }
  L2CA_Deregister(vpsm);
  StackSession::WriteKernelState(context.out);
  return code;
}

struct ListenPeer {
  L2capIncomingView view;
  bool started = false;
  bool done = false;
  std::uint64_t handle = 0;
  UINT16 cid = 0;
  std::optional<DWORD> acceptedAt;
};

void OnListenEvent(CommandContext& context, const L2capEvent& e, bool refuse, std::vector<ListenPeer>& peers,
                   DWORD now) {
  auto byCid = [&](UINT16 cid) -> ListenPeer* {
    for (auto& p : peers)
      if (p.cid == cid && p.started && !p.done) return &p;
    return nullptr;
  };
  switch (e.kind) {
    case L2capEvent::Kind::ConnectInd: {
      for (auto& p : peers) {
        if (p.started && !p.done && p.cid == 0 && p.view.device == e.address) {
          p.cid = e.cid;
          break;
        }
      }
      if (refuse) {
        L2CA_ConnectRsp(e.cid, L2CAP_CONN_NO_RESOURCES);
        context.out << "connect from " << e.address << " CID " << e.cid << ": refused\n";
        if (ListenPeer* p = byCid(e.cid)) p->done = true;
      } else if (!L2CA_ConnectRsp(e.cid, L2CAP_CONN_OK)) {
        context.out << "connect from " << e.address << " CID " << e.cid << ": answer failed\n";
      }
      break;
    }
    case L2capEvent::Kind::ConfigInd: {
      context.out << "connect from " << (byCid(e.cid) ? byCid(e.cid)->view.device : std::string("?")) << " CID "
                  << e.cid << ": accepted, MTU " << e.value << "\n";
      if (ListenPeer* p = byCid(e.cid)) {
        p->acceptedAt = now;
        if (!p->view.send.empty() && L2capPeerSend(p->handle, p->view.send))
          context.out << "data on CID " << e.cid << " (dropped)\n";
      }
      break;
    }
    case L2capEvent::Kind::DisconnectInd:
      context.out << "disconnect CID " << e.cid << "\n";
      if (ListenPeer* p = byCid(e.cid)) p->done = true;
      break;
    default:
      break;
  }
}

int Listen(CommandContext& context, UINT16 psm, bool refuse, std::optional<DWORD> forMs) {
  StackSession session;
  const tL2CAP_APPL_INFO api = Callbacks(true);
  // A server keeps its PSM, virtual or not, because it takes connect indications.
  if (L2CA_Register(psm, &api) != psm)
    return Fail(context, kExitFailure, "could not listen on PSM " + Hex4(psm) + " (is the L2CAP driver there?)");
  context.out << "listening on PSM " << Hex4(psm) << "\n";
  std::vector<ListenPeer> peers;
  for (auto& v : ScheduledL2capPeers(psm)) {
    ListenPeer peer;
    peer.view = std::move(v);
    peers.push_back(std::move(peer));
  }
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD now = GetTickCount() - start;
    for (auto& p : peers) {
      if (p.started || p.view.afterMs > now) continue;
      p.started = true;
      p.handle = L2capPeerConnect(p.view.device, psm);
      if (p.handle == 0) {
        context.out << "peer " << p.view.device << " could not connect\n";
        p.done = true;
      }
    }
    for (auto& p : peers) {
      if (p.done || !p.acceptedAt || !p.view.disconnectAfterMs || now < *p.acceptedAt + *p.view.disconnectAfterMs) continue;
      L2capPeerDisconnect(p.handle);
      p.view.disconnectAfterMs.reset();
    }
    if (auto e = Events().Pop(std::chrono::milliseconds(10))) OnListenEvent(context, *e, refuse, peers, now);
    const bool allDone = std::all_of(peers.begin(), peers.end(), [](const ListenPeer& p) { return p.done; });
    if (forMs ? now >= *forMs : allDone) break;
    // Without --for, a peer that stays connected keeps the server up to the limit.
    if (now >= kMaxListenMs) break;
  }
  L2CA_Deregister(psm);
  StackSession::WriteKernelState(context.out);
  return kExitOk;
}

int LinkKey(CommandContext& context, const BD_ADDR bda, bool remove, bool show) {
  const auto radio = ReadRadio();
  BD_ADDR local;
  if (!radio || !ParseDeviceBytes(radio->address, local)) return Fail(context, kExitFailure, "the machine has no radio");
  if (remove) {
    if (!l2cif_delete_link_key(local, bda)) return Fail(context, kExitFailure, "no link key for " + AddressText(bda));
    context.out << "link key deleted\n";
    return kExitOk;
  }
  BYTE key[16];
  if (!l2cif_read_link_key(local, bda, key)) {
    context.out << "link key: none\n";
    return kExitOk;
  }
  context.out << "link key: present" << (show ? " " + HexBytesText(key, sizeof key) : std::string()) << "\n";
  return kExitOk;
}

constexpr const char* kUsage =
    "'l2cap' takes version | connect ADDR PSM [--send TEXT] | listen PSM [--refuse] [--for SECONDS] | "
    "linkkey ADDR [delete] [--show] (try 'zelcfg help')";

int RunL2cap(CommandContext& context) {
  const auto& args = context.args;
  const std::string verb = args.empty() ? "" : args[0];
  if (verb == "version" && args.size() == 1) return RunVersion(context);
  BD_ADDR bda;
  UINT16 psm = 0;
  if (verb == "connect" && (args.size() == 3 || (args.size() == 5 && args[3] == "--send"))) {
    if (!ParseDeviceBytes(args[1], bda)) return RefuseDeviceAddress(context, args[1]);
    if (!ParsePsm(args[2], &psm)) return Fail(context, kExitUsage, "'" + args[2] + "' is not a PSM (like 0x1001)");
    return Connect(context, bda, psm, args.size() == 5 ? std::optional<std::string>(args[4]) : std::nullopt);
  }
  if (verb == "listen" && args.size() >= 2) {
    if (!ParsePsm(args[1], &psm)) return Fail(context, kExitUsage, "'" + args[1] + "' is not a PSM (like 0x0011)");
    bool refuse = false;
    std::optional<DWORD> forMs;
    for (size_t i = 2; i < args.size(); ++i) {
      unsigned seconds = 0;
      if (args[i] == "--refuse") {
        refuse = true;
      } else if (args[i] == "--for" && i + 1 < args.size() && ParseNumber(args[i + 1], 600, &seconds)) {
        forMs = seconds * 1000;
        ++i;
      } else {
        return Fail(context, kExitUsage, kUsage);
      }
    }
    return Listen(context, psm, refuse, forMs);
  }
  if (verb == "linkkey" && args.size() >= 2 && args.size() <= 4) {
    if (!ParseDeviceBytes(args[1], bda)) return RefuseDeviceAddress(context, args[1]);
    bool remove = false, show = false;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "delete" && !remove) {
        remove = true;
      } else if (args[i] == "--show" && !show) {
        show = true;
      } else {
        return Fail(context, kExitUsage, kUsage);
      }
    }
    return LinkKey(context, bda, remove, show);
  }
  return Fail(context, kExitUsage, kUsage);
}

constexpr Command kL2capCommands[] = {
    {"l2cap",
     "the stack's L2CAP interface over the L2CAP driver: version | connect ADDR PSM [--send TEXT] | "
     "listen PSM [--refuse] [--for SECONDS] | linkkey ADDR [delete] [--show]",
     RunL2cap, true},
};

}  // namespace

std::span<const Command> L2capCommands() { return kL2capCommands; }

}  // namespace zelcfg
