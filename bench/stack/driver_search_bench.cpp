// Records per second of a search of the 20-service device through the stack driver stand-in:
// one request per record and per attribute, plus the search's start, wait, release and thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "bench/stack/twenty_service_device.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/stack_driver_device.h"
#include "platform/bluetooth/stack_driver_sdp.h"
#include "platform/registry/test_registry.h"
#include "sim/world.h"
#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/sdp_database.h"
#include "stack/sdp_if.h"
#include "stack/sdp_search_slots.h"

namespace {
using namespace sdp_bench;

std::mutex g_lock;
std::condition_variable g_done;
int g_completed = 0;
UINT16 g_status = 0;

void KeepStatus(UINT16 status) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_status = status;
  ++g_completed;
  g_done.notify_all();
}

void BM_SearchTwentyServicesThroughDriver(benchmark::State& state) {
  zel::registry::ScopedTestRegistry registry;
  sim::ScopedWorld world;
  sim::LocalRadio radio;
  radio.address = kRadioAddress;
  world->SetRadio(radio);
  world->AddDevice(TwentyServiceDevice());
  zel::bluetooth::InstallBluetoothPlatform();
  zel::bluetooth::ResetStackDriverSdp();
  BTM_ResetCachedState();
  if (!btm_if_register(false)) state.SkipWithError("the driver cannot be opened");
  std::vector<BYTE> block(kDatabaseBytes);
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  for (auto _ : state) {
    SDP_InitDiscoveryDb(p_db, kDatabaseBytes, 0, nullptr, 0, nullptr);
    std::unique_lock<std::mutex> hold(g_lock);
    const int before = g_completed;
    hold.unlock();
    if (!SDP_ServiceSearchAttributeRequest(kDevice, p_db, KeepStatus)) {
      state.SkipWithError("the search did not start");
      break;
    }
    hold.lock();
    g_done.wait(hold, [&] { return g_completed > before; });
    if (g_status != SDP_STATUS_OK) state.SkipWithError("the search failed");
    hold.unlock();
    sdp_wait_search_threads(10'000);
    zel::bluetooth::ClearStackDriverRequests();  // the device keeps every request otherwise
  }
  state.SetItemsProcessed(state.iterations() * kServices);
  btm_if_shutdown();
  zel::bluetooth::ResetStackDriverSdp();
}
BENCHMARK(BM_SearchTwentyServicesThroughDriver)->UseRealTime();
}  // namespace
