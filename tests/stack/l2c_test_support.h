// The L2CAP fixture: the built-in world with a peer offering L2CAP services, the platform's
// L2CAP driver over it, a fresh kernel and tables, a recorder of the application callbacks and
// the native log's lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/udp_log.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/registry/test_registry.h"
#include "sim/default_scenario.h"
#include "sim/l2cap_peers.h"
#include "sim/world.h"
#include "stack/gki.h"
#include "stack/l2c_api.h"
#include "stack/l2c_int.h"

namespace l2c_test {

inline constexpr sim::Address kPeer = 0x025A11C0AA01;
inline constexpr BD_ADDR kPeerBda = {0x02, 0x5A, 0x11, 0xC0, 0xAA, 0x01};
inline constexpr UINT16 kPeerPsm = 0x1001;      // the peer's own service, MTU 672
inline constexpr UINT16 kSmallMtuPsm = 0x1003;  // a service whose MTU the scenario sets to 100
inline constexpr UINT16 kServerPsm = 0x0011;

struct Event {
  std::string kind;
  UINT16 cid;
  UINT16 value;
  bool operator==(const Event&) const = default;
};

// Application callbacks carry no context: one recorder for the process.
class Recorder {
 public:
  static Recorder& The() {
    static Recorder r;
    return r;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.clear();
  }
  void Add(Event e) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(std::move(e));
    m_changed.notify_all();
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
  }
  size_t Count(const std::string& kind) {
    std::lock_guard<std::mutex> hold(m_lock);
    return CountLocked(kind);
  }
  // Waits (really, at most 10 s) until that many events of the kind arrived.
  bool WaitFor(const std::string& kind, size_t count = 1) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return CountLocked(kind) >= count; });
  }
  // The latest event of the kind.
  Event Last(const std::string& kind) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
      if (it->kind == kind) return *it;
    return {};
  }

 private:
  size_t CountLocked(const std::string& kind) const {
    size_t n = 0;
    for (const auto& e : m_events) n += e.kind == kind;
    return n;
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Event> m_events;
};

inline void OnConnectInd(BD_ADDR, UINT16 cid, UINT16 psm, UINT8) { Recorder::The().Add({"connect_ind", cid, psm}); }
inline void OnConnectCfm(UINT16 cid, UINT16 result) { Recorder::The().Add({"connect_cfm", cid, result}); }
inline void OnConfigInd(UINT16 cid, tL2CAP_CFG_INFO* cfg) { Recorder::The().Add({"config_ind", cid, cfg->mtu}); }
inline void OnConfigCfm(UINT16 cid, tL2CAP_CFG_INFO* cfg) { Recorder::The().Add({"config_cfm", cid, cfg->result}); }
inline void OnDisconnectInd(UINT16 cid, BOOLEAN ack) { Recorder::The().Add({"disconnect_ind", cid, ack}); }
inline void OnDataInd(UINT16 cid, BT_HDR*) { Recorder::The().Add({"data_ind", cid, 0}); }
inline void OnTxComplete(UINT16 cid, UINT16 length) { Recorder::The().Add({"tx_complete", cid, length}); }

// Every callback; a client drops connect indication (it takes a virtual PSM).
inline tL2CAP_APPL_INFO ServerCallbacks() {
  tL2CAP_APPL_INFO api{};
  api.pL2CA_ConnectInd_Cb = &OnConnectInd;
  api.pL2CA_ConnectCfm_Cb = &OnConnectCfm;
  api.pL2CA_ConfigInd_Cb = &OnConfigInd;
  api.pL2CA_ConfigCfm_Cb = &OnConfigCfm;
  api.pL2CA_DisconnectInd_Cb = &OnDisconnectInd;
  api.pL2CA_DataInd_Cb = &OnDataInd;
  api.pL2CA_TxComplete_Cb = &OnTxComplete;
  return api;
}
inline tL2CAP_APPL_INFO ClientCallbacks() {
  tL2CAP_APPL_INFO api = ServerCallbacks();
  api.pL2CA_ConnectInd_Cb = nullptr;
  return api;
}

class L2capTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Scenario scenario = sim::DefaultScenario();
    sim::RemoteDevice peer;
    peer.address = kPeer;
    peer.name = "Sensor";
    peer.paired = true;
    for (UINT16 psm : {kPeerPsm, kSmallMtuPsm}) {
      sim::Service s;
      s.uuid16 = 0x1200;
      s.psm = psm;
      peer.services.push_back(s);
    }
    scenario.devices.push_back(peer);
    scenario.l2cap.mtus.push_back({kPeer, kSmallMtuPsm, 100});
    ASSERT_TRUE(m_world->Load(scenario));
    zel::bluetooth::InstallBluetoothPlatform();
    GKI_init();
    L2CA_Init();
    Recorder::The().Clear();
    zel::core::SetLogMsgObserver([this](int, std::string_view text) {
      std::lock_guard<std::mutex> hold(m_logLock);
      m_log.emplace_back(text);
    });
  }
  void TearDown() override {
    for (UINT16 psm : m_registered) L2CA_Deregister(psm);
    EXPECT_TRUE(WaitUntil([] { return l2cif_blocks_in_use() == 0; })) << "registrations or channels left behind";
    zel::core::SetLogMsgObserver(nullptr);
    GKI_shutdown();
  }

  UINT16 Register(UINT16 psm, const tL2CAP_APPL_INFO& api) {
    const UINT16 used = L2CA_Register(psm, &api);
    if (used != 0) m_registered.push_back(used);
    return used;
  }
  void Deregister(UINT16 psm) {
    L2CA_Deregister(psm);
    std::erase(m_registered, psm);
  }
  // A client channel to the peer's service, configured; its CID, 0 on failure.
  UINT16 Connect(UINT16 psm = kPeerPsm) {
    const UINT16 vpsm = Register(psm, ClientCallbacks());
    if (vpsm == 0) return 0;
    const size_t before = Recorder::The().Count("config_ind");
    const UINT16 cid = L2CA_ConnectReq(vpsm, kPeerBda);
    if (cid == 0 || !Recorder::The().WaitFor("config_ind", before + 1)) return 0;
    return cid;
  }
  // The peers' view of the one channel to kPeer on psm.
  static std::optional<sim::L2capChannelView> PeerChannel(UINT16 psm) {
    for (const auto& c : sim::TheL2capPeers().Channels())
      if (c.device == kPeer && c.psm == psm) return c;
    return std::nullopt;
  }
  template <class F>
  static bool WaitUntil(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Logged(std::string_view text) {
    std::lock_guard<std::mutex> hold(m_logLock);
    return std::find(m_log.begin(), m_log.end(), text) != m_log.end();
  }
  size_t CallCount(std::uint32_t code) {
    size_t n = 0;
    for (const auto& c : sim::TheL2capPeers().Calls()) n += c.code == code;
    return n;
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  std::vector<UINT16> m_registered;
  std::mutex m_logLock;
  std::vector<std::string> m_log;
};

}  // namespace l2c_test
