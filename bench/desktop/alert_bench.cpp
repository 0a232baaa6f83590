// The Find-Me alert on the real clock with the scripted presenter: from ZELAPPS_Alert's start
// to the first level write the tag sees, and from WM_CLOSE to the instance being freed, beside
// a bare thread that makes a hidden window, takes one posted message and ends on WM_CLOSE.
#include <benchmark/benchmark.h>

#include <thread>

#include "config/device_settings.h"
#include "core/resource_module.h"
#include "desktop/alert_dlg.h"
#include "package/le_api/le_api.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/registry/test_registry.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "sim/gatt_server.h"
#include "sim/world.h"

namespace {

constexpr sim::Address kTag = 0x00A0C6112233;
constexpr BYTE kTagBda[6] = {0x00, 0xA0, 0xC6, 0x11, 0x22, 0x33};

// Counts the dialogs that have closed, keeping nothing else (so waiting costs the same each time).
class ClosingPresenter : public zel::ui::ScriptedPresenter {
 public:
  int UpdateLiveDialog(const zel::ui::LiveDialogState& state) override {
    if (state.phase == zel::ui::LiveDialogState::Phase::Closed) ++closed;
    return 0;
  }
  std::atomic<int> closed{0};
};

struct AlertMachine {
  zel::registry::ScopedTestRegistry registry;
  sim::ScopedWorld world;
  std::shared_ptr<ClosingPresenter> presenter = std::make_shared<ClosingPresenter>();
  zel::ui::ScopedPresenter scope{presenter};
  AlertMachine() {
    zel::package::RegisterLeLibrary();
    SetAppsInstanceHandle(reinterpret_cast<HINSTANCE>(0x400000));
    sim::RemoteDevice tag;
    tag.address = kTag;
    tag.name = "Tag";
    tag.lowEnergy = tag.paired = true;
    tag.gatt = sim::FindMeTag(87);
    world->AddDevice(tag);
    const BYTE cod[3] = {0, 0, 0};
    CBTDevCfg record(u"00:a0:c6:11:22:33", cod, "Tag");
    record.Save();
  }
};

size_t Writes() { return sim::TheGattServer().Calls(sim::GattOp::Write).size(); }

void WaitUntil(const std::function<bool()>& done) {
  while (!done()) std::this_thread::yield();
}

// Until the dialog thread has freed the instance: the presenter hears the close after that.
void Close(const ClosingPresenter& presenter) {
  const int before = presenter.closed.load();
  CAlertDlg* dialog = FindAlertDialog(kTagBda);
  if (dialog) PostMessageW(dialog->m_hWnd.load(), WM_CLOSE, 0, 0);
  WaitUntil([&] { return presenter.closed.load() > before; });
}

void BM_AlertStartToFirstWrite(benchmark::State& state) {
  AlertMachine machine;
  for (auto _ : state) {
    const size_t before = Writes();
    if (StartFindMeAlert(kTagBda) != 0) state.SkipWithError("the alert did not start");
    WaitUntil([&] { return Writes() > before; });
    state.PauseTiming();
    Close(*machine.presenter);
    sim::TheGattServer().Reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AlertStartToFirstWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlertCloseToFreed(benchmark::State& state) {
  AlertMachine machine;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t before = Writes();
    if (StartFindMeAlert(kTagBda) != 0) state.SkipWithError("the alert did not start");
    WaitUntil([&] { return Writes() > before; });
    state.ResumeTiming();
    Close(*machine.presenter);
    state.PauseTiming();
    sim::TheGattServer().Reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AlertCloseToFreed)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Baseline {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  std::atomic<int> handled{0};
};

LRESULT BaselineProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 1) {
    auto* b = reinterpret_cast<Baseline*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    ++b->handled;
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, w, l);
}

DWORD BaselineThread(LPVOID parameter) {
  auto* b = static_cast<Baseline*>(parameter);
  HWND hwnd = CreateWindowExW(0, u"AlertBenchBaseline", u"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(b));
  b->window = hwnd;
  SetEvent(b->ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

void BM_BareThreadWithHiddenWindow(benchmark::State& state) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &BaselineProc;
  wc.lpszClassName = u"AlertBenchBaseline";
  RegisterClassExW(&wc);
  for (auto _ : state) {
    Baseline b;
    HANDLE thread = CreateThread(nullptr, 0, &BaselineThread, &b, 0, nullptr);
    WaitForSingleObject(b.ready, INFINITE);
    PostMessageW(b.window.load(), WM_USER + 1, 0, 0);
    PostMessageW(b.window.load(), WM_CLOSE, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(b.ready);
    benchmark::DoNotOptimize(b.handled.load());
  }
}
BENCHMARK(BM_BareThreadWithHiddenWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
