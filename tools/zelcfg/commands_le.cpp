// "findme" and "le": a low-energy device's Find-Me alert with each dialog state as it changes,
// and its GATT, Find-Me, proximity rights and battery level.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "core/resource_module.h"
#include "orvapiM/zel_config.h"
#include "package/le_api/le_api.h"
#include "platform/module/module.h"
#include "platform/text/utf.h"
#include "platform/ui/console_presenter.h"
#include "platform/window/message_queue.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

std::string Shown(const std::u16string& text) {
  std::string s = zel::text::Utf16ToUtf8(text);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return PrintableText(s);
}

// Prints each new state of the alert's dialog; the command closes it through its window.
class AlertPresenter : public zel::ui::ConsolePresenter {
 public:
  explicit AlertPresenter(std::ostream& out) : m_out(out) {}
  int UpdateLiveDialog(const zel::ui::LiveDialogState& state) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_dialog = state.phase == zel::ui::LiveDialogState::Phase::Closed ? nullptr : state.dialog;
    const std::string button = state.model.buttons.empty() ? "" : Shown(state.model.buttons.front().text);
    const std::string line = Shown(state.model.instruction) + "  [" + button + "]";
    if (state.phase == zel::ui::LiveDialogState::Phase::Closed) {
      m_out << "dialog closed\n" << std::flush;
      m_closed = true;
      m_changed.notify_all();
    } else if (state.model.instruction != m_lastInstruction) {
      // The button changes just before the instruction: a state is whole once its text is.
      m_out << line << "\n" << std::flush;
      m_lastInstruction = state.model.instruction;
    }
    return 0;
  }
  HWND Dialog() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_dialog;
  }
  bool WaitClosed(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, limit, [&] { return m_closed; });
  }

 private:
  std::ostream& m_out;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::u16string m_lastInstruction;
  HWND m_dialog = nullptr;
  bool m_closed = false;
};

bool DeviceArgument(CommandContext& context, orvapiM::BDAddress* address) {
  BYTE bda[6];
  if (context.args.empty() || !ParseDeviceBytes(context.args[0], bda)) return false;
  orvapiM::ZELConfig::BDAToBthAddr(address, bda);
  return true;
}

// Enter on a terminal, or the seconds running out (0: Enter only; without a terminal, at once).
void WaitForEnterOr(int seconds) {
  const bool terminal = isatty(STDIN_FILENO) != 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (seconds > 0 && left.count() <= 0) return;
    if (!terminal && seconds == 0) return;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int timeout = seconds > 0 ? static_cast<int>(left.count()) : -1;
    if (terminal && poll(&in, 1, timeout) > 0) {
      char line[256];
      if (!std::fgets(line, sizeof line, stdin) || std::strchr(line, '\n')) return;
    } else if (!terminal) {
      poll(nullptr, 0, timeout);
    }
  }
}

int RunFindMe(CommandContext& context) {
  orvapiM::BDAddress address = 0;
  int seconds = 0;
  if (context.args.size() == 3 && context.args[1] == "--for") {
    try {
      seconds = std::stoi(context.args[2]);
    } catch (...) {
      seconds = -1;
    }
    if (seconds <= 0 || seconds > 3600) return Fail(context, kExitUsage, "--for takes 1 to 3600 seconds");
  } else if (context.args.size() != 1) {
    return Fail(context, kExitUsage, "usage: findme ADDR [--for SECONDS]");
  }
  if (!DeviceArgument(context, &address)) return RefuseDeviceAddress(context, context.args[0]);
  zel::package::RegisterLeLibrary();
  if (!GetAppsInstanceHandle()) SetAppsInstanceHandle(GetModuleHandleW(nullptr));
  auto presenter = std::make_shared<AlertPresenter>(context.out);
  zel::ui::ScopedPresenter scope(presenter);
  orvapiM::ZELConfig config(address);
  config.Initialize();
  context.out << "Find-Me supported: " << (config.IsFindMeSupported() ? "yes" : "no") << "\n";
  if (!config.SendFindMeAlert()) {
    config.Uninitialize();
    return Fail(context, kExitFailure, "Alert does not work!");
  }
  WaitForEnterOr(seconds);
  if (HWND dialog = presenter->Dialog()) PostMessageW(dialog, WM_CLOSE, 0, 0);
  const bool closed = presenter->WaitClosed(std::chrono::seconds(10));
  config.Uninitialize();
  return closed ? kExitOk : Fail(context, kExitFailure, "the alert dialog did not close");
}

int RunLe(CommandContext& context) {
  orvapiM::BDAddress address = 0;
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: le ADDR");
  if (!DeviceArgument(context, &address)) return RefuseDeviceAddress(context, context.args[0]);
  zel::package::RegisterLeLibrary();
  orvapiM::ZELConfig config(address);
  config.Initialize();
  const std::uint32_t battery = config.ProxGetBatteryLevel();
  TextTable table;
  table.AddRow({"GATT", config.IsGATT() ? "yes" : "no"});
  table.AddRow({"Find-Me", config.IsFindMeSupported() ? "yes" : "no"});
  table.AddRow({"proximity lock allowed", config.IsProximityLockAllowed() ? "yes" : "no"});
  table.AddRow({"proximity unlock allowed", config.IsProximityUnlockAllowed() ? "yes" : "no"});
  table.AddRow({"battery", battery == 1359 ? "unavailable (1359)" : std::to_string(battery) + "%"});
  table.Write(context.out);
  config.Uninitialize();
  return kExitOk;
}

constexpr Command kLeCommands[] = {
    {"findme", "findme ADDR [--for SECONDS]: make a low-energy tag sound, showing the alert dialog's states",
     RunFindMe, true},
    {"le", "le ADDR: a low-energy device's GATT, Find-Me, proximity rights and battery level", RunLe, true},
};

}  // namespace

std::span<const Command> LeCommands() { return kLeCommands; }

}  // namespace zelcfg
