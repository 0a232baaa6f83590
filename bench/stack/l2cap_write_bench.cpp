// Packets and bytes per second through L2CA_QueueWrite on a connected channel of the simulated
// L2CAP driver (queue, pool buffer, write thread, overlapped write), beside the same write
// requests sent by a plain synchronous DeviceIoControl loop on the same driver handle and
// channel: the gap is the cost of the queue, the buffers and the write thread.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/registry/test_registry.h"
#include "sim/default_scenario.h"
#include "sim/world.h"
#include "stack/gki.h"
#include "stack/l2c_api.h"
#include "stack/l2c_int.h"

namespace {

constexpr BD_ADDR kHeadset = {0x02, 0x5A, 0x11, 0xC0, 0x20, 0x01};  // the built-in headset
constexpr sim::Address kHeadsetAddress = 0x025A11C02001;
constexpr UINT16 kAudioPsm = 0x0019;

struct Signals {
  std::mutex lock;
  std::condition_variable changed;
  UINT16 mtu = 0;
  unsigned completes = 0;
};
Signals g_signals;

tL2CAP_APPL_INFO Callbacks() {
  tL2CAP_APPL_INFO api{};
  api.pL2CA_ConnectCfm_Cb = [](UINT16, UINT16) {};
  api.pL2CA_DataInd_Cb = [](UINT16, BT_HDR*) {};
  api.pL2CA_DisconnectInd_Cb = [](UINT16, BOOLEAN) {};
  api.pL2CA_ConfigInd_Cb = [](UINT16, tL2CAP_CFG_INFO* cfg) {
    std::lock_guard<std::mutex> hold(g_signals.lock);
    g_signals.mtu = cfg->mtu;
    g_signals.changed.notify_all();
  };
  api.pL2CA_TxComplete_Cb = [](UINT16, UINT16 length) {
    std::lock_guard<std::mutex> hold(g_signals.lock);
    (void)length;
    ++g_signals.completes;
    g_signals.changed.notify_all();
  };
  return api;
}

// The world, the kernel and a configured channel to the headset; its CID, 0 on failure.
UINT16 Connect(UINT16 mtu) {
  sim::ResetWorld();
  sim::Scenario scenario = sim::DefaultScenario();
  scenario.l2cap.mtus.push_back({kHeadsetAddress, kAudioPsm, 1013});  // room for the larger packets
  sim::TheWorld().Load(scenario);
  zel::bluetooth::InstallBluetoothPlatform();
  GKI_init();
  L2CA_Init();
  g_signals.mtu = 0;
  const tL2CAP_APPL_INFO api = Callbacks();
  if (L2CA_Register(kAudioPsm, &api) != kAudioPsm) return 0;
  tL2CAP_CFG_INFO cfg{};
  cfg.mtu_present = 1;
  cfg.mtu = mtu;
  const UINT16 cid = L2CA_ConnectReqWithCfg(kAudioPsm, kHeadset, &cfg);
  std::unique_lock<std::mutex> hold(g_signals.lock);
  if (cid == 0 || !g_signals.changed.wait_for(hold, std::chrono::seconds(10), [] { return g_signals.mtu != 0; }))
    return 0;
  return cid;
}

void Disconnect() {
  L2CA_Deregister(kAudioPsm);
  GKI_shutdown();
}

void Report(benchmark::State& state, size_t size) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["packets/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QueueWrite(benchmark::State& state) {
  zel::registry::ScopedTestRegistry registry;
  const auto size = static_cast<UINT16>(state.range(0));
  const UINT16 cid = Connect(1013);
  if (cid == 0) {
    state.SkipWithError("no channel");
    return;
  }
  const std::vector<BYTE> packet(size, 0x5A);
  for (auto _ : state) {
    UINT16 accepted = 0;
    while (true) {
      unsigned seen = 0;
      {
        std::lock_guard<std::mutex> hold(g_signals.lock);
        seen = g_signals.completes;
      }
      if (!L2CA_QueueWrite(cid, packet.data(), size, &accepted)) {
        state.SkipWithError("queue write failed");
        break;
      }
      if (accepted == size) break;
      // The queue is full: wait for the write thread to make room.
      std::unique_lock<std::mutex> hold(g_signals.lock);
      g_signals.changed.wait_for(hold, std::chrono::seconds(10), [&] { return g_signals.completes != seen; });
    }
  }
  // The last packets are still on their way: the run ends when the driver has them all.
  UINT32 stats[5] = {};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (get_conn_stats(cid, stats) && stats[4] != state.iterations() && std::chrono::steady_clock::now() < end)
    std::this_thread::yield();
  if (stats[4] != state.iterations()) state.SkipWithError("not every packet arrived");
  Report(state, size);
  Disconnect();
}
BENCHMARK(BM_QueueWrite)->Arg(28)->Arg(1013)->UseRealTime();

// The same write requests, one synchronous DeviceIoControl at a time on the channel's handle.
void BM_SyncWriteLoop(benchmark::State& state) {
  zel::registry::ScopedTestRegistry registry;
  const auto size = static_cast<UINT32>(state.range(0));
  const UINT16 cid = Connect(1013);
  HANDLE device = INVALID_HANDLE_VALUE;
  UINT64 handle = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    if (const tL2C_RCB* rcb = l2cif_find_rcb_by_cid(cid)) device = rcb->device;
    if (const tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid)) handle = msrcb->conn_handle;
  }
  if (cid == 0 || device == INVALID_HANDLE_VALUE || handle == 0) {
    state.SkipWithError("no channel");
    return;
  }
  std::vector<BYTE> request(ZELL2CAP_WRITE_HEADER_BYTES + size, 0x5A);
  std::memcpy(request.data(), &handle, 8);
  std::memcpy(request.data() + 8, &size, 4);
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (auto _ : state) {
    OVERLAPPED ov{};
    ov.hEvent = event;
    DWORD bytes = 0;
    if (!DeviceIoControl(device, IOCTL_ZELL2CAP_WRITE, request.data(), static_cast<DWORD>(request.size()), nullptr, 0,
                         &bytes, &ov) &&
        !(GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(device, &ov, &bytes, TRUE))) {
      state.SkipWithError("write failed");
      break;
    }
  }
  CloseHandle(event);
  UINT32 stats[5] = {};
  if (!get_conn_stats(cid, stats) || stats[4] != state.iterations()) state.SkipWithError("not every packet arrived");
  Report(state, size);
  Disconnect();
}
BENCHMARK(BM_SyncWriteLoop)->Arg(28)->Arg(1013)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
