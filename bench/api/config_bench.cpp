// The configuration object's costs as a caller pays them: one instance created, initialised
// and uninitialised (1,000 in turn), and the time from an event the stack server raises to the
// caller's service-status callback (the member refreshes five states on the way).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "orvapiM/zel_config.h"
#include "package/resource_library/resource_library.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/registry/registry_setup.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace {

// Measures ZELConfig against a simulated radio, phone and stack server, with the registry held in
// memory. PrepareMachine builds that world before each benchmark's timed loop, so its cost stays
// out of the figures. The first benchmark times whole life cycles; the second keeps one instance,
// fires a headset event and takes the time at which the callback runs.
constexpr sim::Address kPhone = 0x025A11C01001;
// The same address as kPhone, highest byte first: 0x025A11C01001 becomes 02 5A 11 C0 10 01. The
// two must change together, or the saved record belongs to another device.
const BYTE kPhoneBda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};

void PrepareMachine() {
  // Must come before record.Save below, so that the phone's record goes to memory and not to the
  // user's registry.
  zel::registry::UseInMemoryRegistry();
  sim::ResetWorld();
  sim::TheStackServer().Reset();
  sim::Scenario scenario;
  scenario.radio = sim::LocalRadio{};
  scenario.radio->address = 0x025A11C00001;
  sim::RemoteDevice phone;
  phone.address = kPhone;
  phone.name = "Mira's phone";
  phone.paired = phone.remembered = true;
  phone.services = {{0x1112, "Voice Gateway", 2, 0, true, {}}, {0x1106, "OBEX File Transfer", 7, 0, true, {}}};
  scenario.devices = {phone};
  sim::TheWorld().Load(scenario);
  zel::bluetooth::InstallBluetoothPlatform();
  zel::package::RegisterResourceLibrary();
  CBTDevCfg record(zel::config::FormatDeviceAddress(kPhoneBda).c_str());
  std::strcpy(record.m_szName, "Mira's phone");
  record.Save();
}

void BM_CreateInitializeUninitialize(benchmark::State& state) {
  PrepareMachine();
  for (auto _ : state) {
    orvapiM::ZELConfig config(kPhone);
    if (config.Initialize() != orvapiM::CONFIG_SUCCESS) state.SkipWithError("Initialize failed");
    config.Uninitialize();
    config.Dispose();
  }
}
BENCHMARK(BM_CreateInitializeUninitialize)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_CallbackLatency(benchmark::State& state) {
  PrepareMachine();
  orvapiM::ZELConfig config(kPhone);
  if (config.Initialize() != orvapiM::CONFIG_SUCCESS) state.SkipWithError("Initialize failed");
  // The callback captures these locals by reference, so they have to outlive its use; Uninitialize
  // runs while they still exist.
  std::mutex lock;
  std::condition_variable arrived;
  std::chrono::steady_clock::time_point when;
  bool done = false;
  config.SetCallbacks(
      [&](orvapiM::BDAddress, const orvapiM::UserData&, std::int32_t) {
        std::lock_guard<std::mutex> hold(lock);
        when = std::chrono::steady_clock::now();
        done = true;
        arrived.notify_one();
      },
      orvapiM::UserData(), nullptr, orvapiM::UserData());
  sim::StackEvent event;
  event.kind = sim::StackEventKind::HeadsetStatus;
  event.address = kPhone;
  for (auto _ : state) {
    // Held from the reset of done until the wait releases it, so a callback on another thread
    // cannot signal too early and be missed.
    std::unique_lock<std::mutex> hold(lock);
    done = false;
    const auto fired = std::chrono::steady_clock::now();
    sim::TheStackServer().Fire(event);
    arrived.wait(hold, [&] { return done; });
    // Ends at the time stored inside the callback, which leaves out the wake-up of this thread.
    // UseManualTime makes the benchmark report this value instead of the loop's own time.
    state.SetIterationTime(std::chrono::duration<double>(when - fired).count());
  }
  config.Uninitialize();
}
BENCHMARK(BM_CallbackLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
