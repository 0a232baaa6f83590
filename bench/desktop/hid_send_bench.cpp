// Keystrokes per second through CZelHidApp::SendChar (two reports, each with its own event, an
// overlapped request to the L2CAP driver stand-in and the HID host's log), beside the same
// 22-byte request sent bare with one reused event: the gap is the class's own cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "desktop/hid_app.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/registry/test_registry.h"
#include "platform/setupapi/device_nodes.h"
#include "platform/setupapi/setupapi.h"
#include "sim/default_scenario.h"
#include "sim/hid_host.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace {

constexpr sim::Address kHost = 0x025A11C01001;  // the built-in phone

// The world with a live HID link to the host; its channel.
std::int64_t Prepare() {
  sim::ResetWorld();
  sim::TheStackServer().Reset();
  sim::TheWorld().Load(sim::DefaultScenario());
  zel::bluetooth::InstallBluetoothPlatform();
  sim::TheStackServer().SetLinkState(kHost, 0x1124, sim::kStackStateConnected);
  for (std::int64_t channel = 1; channel < 64; ++channel)
    if (sim::TheStackServer().HidHostOfChannel(channel) == kHost) return channel;
  return 0;
}

void BM_SendChar(benchmark::State& state) {
  zel::registry::ScopedTestRegistry registry;
  const std::int64_t channel = Prepare();
  CZelHidApp app;
  app.m_channel_handle = channel;
  for (auto _ : state) {
    app.SendChar('A', true, true);
    if (sim::TheHidHostLog().Count() >= sim::HidHostLog::kMaxReports - 2) sim::TheHidHostLog().Clear();
  }
  if (channel == 0 || sim::TheHidHostLog().Count() == 0) state.SkipWithError("no report reached the host");
  state.SetItemsProcessed(state.iterations());
  state.counters["keystrokes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendChar)->UseRealTime();

// The two 22-byte requests one keystroke makes, sent straight to the driver with one event.
void BM_BareDeviceIoControl(benchmark::State& state) {
  zel::registry::ScopedTestRegistry registry;
  const std::int64_t channel = Prepare();
  CZelHidApp opener;  // finds and opens the interface as SendChar's object does
  const HANDLE driver = opener.OpenZELL2CAPHandle();
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<BYTE> down = {0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0xA1, 0x01, 0x02, 0, 0x04, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) down[i] = static_cast<BYTE>(static_cast<std::uint64_t>(channel) >> (8 * i));
  std::vector<BYTE> up = down;
  up[16] = 0;
  bool failed = false;
  for (auto _ : state) {
    for (std::vector<BYTE>* request : {&down, &up}) {
      OVERLAPPED ov{};
      ov.hEvent = event;
      DWORD bytes = 0;
      if (!DeviceIoControl(driver, IOCTL_ZELL2CAP_WRITE, request->data(), static_cast<DWORD>(request->size()),
                           nullptr, 0, &bytes, &ov))
        failed = true;
    }
    if (sim::TheHidHostLog().Count() >= sim::HidHostLog::kMaxReports - 2) sim::TheHidHostLog().Clear();
  }
  if (failed) state.SkipWithError("a request failed");
  CloseHandle(event);
  CloseHandle(driver);
  state.SetItemsProcessed(state.iterations());
  state.counters["keystrokes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareDeviceIoControl)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
