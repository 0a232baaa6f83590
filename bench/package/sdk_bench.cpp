// The SDK's costs as its callers pay them: an object's life as a configuration object lives it
// (construct, connect, register, clear, destroy), one state request, and the latency from an
// event the server raises to the SDK callback on the delivery thread.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "package/sdk/orv_api.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace {
// All three benchmarks load the same world, a local radio and one paired phone with a single
// service, then connect a COrvAPI to the simulated stack server and time calls on it. The phone's
// address appears as one integer for the simulator and as six bytes for the SDK, and the two must
// stay equal. The latency benchmark also crosses threads: it fires an event and sleeps until the
// callback reports through a shared Signal.
constexpr sim::Address kPhone = 0x025A11C01001;
const BYTE kPhoneBda[ORV_BD_ADDR_LEN] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
const GUID kGateway = {0x1112, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

void LoadWorld() {
  sim::ResetWorld();
  sim::TheStackServer().Reset();
  sim::Scenario scenario;
  scenario.radio = sim::LocalRadio{};
  sim::RemoteDevice phone;
  phone.address = kPhone;
  phone.paired = true;
  phone.services = {{0x1112, "Voice Gateway", 2, 0, true, {}}};
  scenario.devices = {phone};
  sim::TheWorld().Load(scenario);
}

void IgnoreAudio(void*, BD_ADDR, DEV_CLASS, BD_NAME, DWORD, OrvRc) {}
void IgnoreService(void*, tBT_SERVICE_INFO*) {}

void BM_ObjectLife(benchmark::State& state) {
  LoadWorld();
  for (auto _ : state) {
    COrvAPI api;
    api.ConnectToServer(TRUE, 60, FALSE, FALSE);
    api.SetOnHeadsetGatewayStatusCallback(IgnoreAudio, nullptr);
    api.SetOnHeadsetStatusCallback(IgnoreAudio, nullptr);
    api.SetOnLocalServiceStateCallback(IgnoreService, nullptr);
    api.ClearAllCallbacks();
  }
  sim::TheStackServer().ClearCalls();
}
BENCHMARK(BM_ObjectLife);

void BM_ApplicationState(benchmark::State& state) {
  LoadWorld();
  COrvAPI api;
  api.ConnectToServer(TRUE, 60, FALSE, FALSE);
  DWORD appState = 0;
  for (auto _ : state) benchmark::DoNotOptimize(api.GapGetApplicationState(kPhoneBda, kGateway, "", &appState));
  sim::TheStackServer().ClearCalls();
}
BENCHMARK(BM_ApplicationState);

// The flag is written and read under the mutex. It also covers a callback that runs before the
// wait begins: the predicate then finds set already true and the wait returns without sleeping.
struct Signal {
  std::mutex mutex;
  std::condition_variable arrived;
  bool set = false;
};
void OnReset(void* ud) {
  auto& s = *static_cast<Signal*>(ud);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.set = true;
  s.arrived.notify_one();
}

void BM_CallbackLatency(benchmark::State& state) {
  LoadWorld();
  COrvAPI api;
  api.ConnectToServer(TRUE, 60, FALSE, FALSE);
  Signal signal;
  api.SetOnConfigResetCallback(OnReset, &signal);
  for (auto _ : state) {
    sim::TheStackServer().Fire({.kind = sim::StackEventKind::ConfigReset});
    std::unique_lock<std::mutex> lock(signal.mutex);
    signal.arrived.wait(lock, [&] { return signal.set; });
    // Cleared while the lock is still held and before the next Fire. Left true, it would let the
    // next wait return at once, without any callback.
    signal.set = false;
  }
  // The signal is declared after api and so is destroyed before it. The callback holding its
  // address has to be removed first.
  api.ClearAllCallbacks();
}
BENCHMARK(BM_CallbackLatency)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
