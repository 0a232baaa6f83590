// The PIM commands' device, pumping loop and progress bar.
#include "tools/zelcfg/pim_command_support.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "config/device_address.h"
#include "package/pim_interface/pim_interface_library.h"
#include "package/resource_library/resource_library.h"
#include "package/setup_library/setup_library.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/window/injection.h"
#include "sim/scenario_pim_phone.h"
#include "sim/world.h"
#include "tools/zelcfg/device_argument.h"

namespace zelcfg {
namespace {

constexpr DWORD kPumpSliceMs = 20;
constexpr int kBarWidth = 30;

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
void OnInterrupt(int) { g_interrupted.store(true); }

bool IsTerminal(std::ostream& out) { return &out == &std::cout && isatty(STDOUT_FILENO); }

}  // namespace

std::unique_ptr<orvapiM::ZELConfig> OpenPimDevice(CommandContext& context, const std::string& command, int* exit) {
  if (context.args.empty()) {
    *exit = Fail(context, kExitUsage, "'" + command + "' needs a device address (try 'zelcfg help')");
    return nullptr;
  }
  orvapiM::BDAddress address = 0;
  if (!ParseBDAddress(context.args[0], &address)) {
    *exit = RefuseDeviceAddress(context, context.args[0]);
    return nullptr;
  }
  const sim::Address simAddress = address;  // both are the address bytes in the low 48 bits
  const std::optional<sim::RemoteDevice> device = sim::TheWorld().Device(simAddress);
  if (!device) {
    *exit = Fail(context, kExitFailure, "no device " + context.args[0] + " in this world");
    return nullptr;
  }
  sim::ServePimPhones({*device});
  zel::package::RegisterResourceLibrary();
  zel::package::RegisterSetupLibrary();
  zel::package::RegisterPimInterfaceLibrary();
  auto config = std::make_unique<orvapiM::ZELConfig>(address);
  const orvapiM::ZEL_CONFIG_RETCODE result = config->Initialize();
  if (result != orvapiM::CONFIG_SUCCESS) {
    *exit =
        Fail(context, kExitFailure,
             command + " " + context.args[0] + ": initialize " + ResultWithExtended(result, config->m_dwExtendedError));
    return nullptr;
  }
  config->SetCallbacks(nullptr, {}, nullptr, {});
  *exit = kExitOk;
  return config;
}

void RunPumping(const std::function<void()>& work, const std::function<void()>& tick,
                const std::function<void()>& onInterrupt) {
  std::atomic<bool> done{false};
  g_interrupted.store(false);
  const auto previous = std::signal(SIGINT, OnInterrupt);
  std::thread worker([&] {
    work();
    done.store(true);
  });
  bool interrupted = false;
  while (!done.load()) {
    zel::window::PumpMessages(kPumpSliceMs);
    if (tick) tick();
    if (!interrupted && g_interrupted.load()) {
      interrupted = true;
      if (onInterrupt) onInterrupt();
    }
  }
  worker.join();
  std::signal(SIGINT, previous);
  if (tick) tick();
}

ProgressLine::ProgressLine(std::ostream& out) : m_out(out), m_terminal(IsTerminal(out)) {}

void ProgressLine::Update(const std::string& label, std::uint32_t current, std::uint32_t total) {
  if (total == 0) return;
  if (current > total) current = total;
  const int tenth = static_cast<int>(current * 10ULL / total);
  if (label != m_label) {
    Break();
    m_label = label;
    m_lastTenth = -1;
  }
  // Into a file only every tenth makes a line.
  if (!m_terminal && tenth == m_lastTenth) return;
  m_lastTenth = tenth;
  const int filled = static_cast<int>(current * static_cast<unsigned long long>(kBarWidth) / total);
  m_out << (m_terminal ? "\r" : "") << zel::text::FormatA("%-9s", label.c_str()) << " ["
        << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(kBarWidth - filled), '-')
        << "] " << current << "/" << total << (m_terminal ? "" : "\n") << std::flush;
  m_open = m_terminal;
}

void ProgressLine::Break() {
  if (m_open) m_out << "\n" << std::flush;
  m_open = false;
}

std::string RetcodeName(orvapiM::ZEL_CONFIG_RETCODE result) {
  const std::string text = RetcodeText(result);
  return text.substr(0, text.rfind(" ("));
}

std::string ResultWithExtended(orvapiM::ZEL_CONFIG_RETCODE result, std::uint32_t extended) {
  return RetcodeText(result) + zel::text::FormatA(", extended 0x%08x", extended);
}

}  // namespace zelcfg
