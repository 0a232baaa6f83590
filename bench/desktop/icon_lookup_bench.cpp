// Device icon lookups on a machine with 1,000 paired devices: cold (the location found through
// the device nodes and the shell's devices folder, then cached) and warm (the location in the
// cache), beside plain registry reads of the same cached values: the floor a warm lookup has.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "desktop/device_icon_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_setup.h"
#include "sim/world.h"

namespace {

constexpr int kDevices = 1000;
constexpr sim::Address kFirst = 0x025A11C00000;

struct Machine {
  std::vector<std::vector<BYTE>> addresses;
  std::vector<WString> keys;
};

Machine& TheMachine() {
  static Machine* machine = [] {
    auto* m = new Machine;
    if (zel::registry::UseInMemoryRegistry() != ERROR_SUCCESS) std::abort();
    sim::LocalRadio radio;
    radio.name = "BENCH";
    sim::TheWorld().SetRadio(radio);
    for (int i = 0; i < kDevices; ++i) {
      sim::RemoteDevice d;
      d.address = kFirst + static_cast<sim::Address>(i);
      d.name = "Device " + std::to_string(i);
      d.classOfDevice = 0x5A020C;
      d.paired = d.remembered = true;
      d.services = {sim::Service{0x1105, "Object Push", 12, 0, true, {}}};
      sim::TheWorld().AddDevice(d);
      std::vector<BYTE> bda(6);
      for (int b = 0; b < 6; ++b) bda[static_cast<size_t>(b)] = static_cast<BYTE>(d.address >> (8 * (5 - b)));
      CBTDevCfg record(zel::config::FormatDeviceAddress(bda.data()).c_str());
      if (record.Save() != ERROR_SUCCESS) std::abort();
      m->keys.push_back(zel::config::DeviceKeyPath(bda.data()));
      m->addresses.push_back(std::move(bda));
    }
    return m;
  }();
  return *machine;
}

void ClearCache(const WString& key) {
  const WCHAR empty = 0;
  if (SHSetValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"IconPath", REG_BINARY, &empty, sizeof empty) != ERROR_SUCCESS)
    std::abort();
}

void LookUp(const std::vector<BYTE>& bda) {
  WString path;
  int index = 0;
  if (!GetDeviceIconPath(bda.data(), path, &index)) std::abort();
  benchmark::DoNotOptimize(path);
}

// One lookup per iteration, device after device: the device nodes and the devices folder
// are walked afresh (1,000 entries each), then the location is cached.
void BM_IconLookupCold(benchmark::State& state) {
  const Machine& m = TheMachine();
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearCache(m.keys[next]);
    state.ResumeTiming();
    LookUp(m.addresses[next]);
    next = (next + 1) % m.addresses.size();
  }
}
BENCHMARK(BM_IconLookupCold)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_IconLookupWarm(benchmark::State& state) {
  const Machine& m = TheMachine();
  for (const auto& bda : m.addresses) LookUp(bda);  // every location cached
  size_t next = 0;
  for (auto _ : state) {
    LookUp(m.addresses[next]);
    next = (next + 1) % m.addresses.size();
  }
}
BENCHMARK(BM_IconLookupWarm)->Unit(benchmark::kMicrosecond);

// The floor of a warm lookup: reading the cached value straight from the registry.
void BM_RegistryReadIconPath(benchmark::State& state) {
  const Machine& m = TheMachine();
  for (const auto& bda : m.addresses) LookUp(bda);
  size_t next = 0;
  for (auto _ : state) {
    WCHAR value[260];
    DWORD bytes = sizeof value;
    if (SHGetValueW(HKEY_LOCAL_MACHINE, m.keys[next].c_str(), u"IconPath", nullptr, value, &bytes) != ERROR_SUCCESS)
      std::abort();
    benchmark::DoNotOptimize(value);
    next = (next + 1) % m.keys.size();
  }
}
BENCHMARK(BM_RegistryReadIconPath)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
