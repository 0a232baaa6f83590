// "watch ADDR [--for SECONDS]": the configuration object for the device is initialised and
// armed, and every callback it raises is printed as it arrives, until Ctrl-C or, with --for,
// until that much time has passed on the clock.
#include <atomic>
#include <csignal>
#include <mutex>
#include <optional>

#include "orvapiM/zel_config.h"
#include "package/resource_library/resource_library.h"
#include "platform/kernel/clock.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/window/injection.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

// Prints a device's configuration callbacks live while the calling thread pumps window messages.
// RunWatch checks the arguments, initialises the configuration object, lets Arm attach the
// callbacks and then loops in short slices until the interrupt flag is set or the time is up.
// Callbacks and the main thread share one LineWriter, whose lock keeps their lines apart. On the
// way out the earlier signal handler is put back and the object is uninitialised before "stopped"
// is printed.
constexpr DWORD kPumpSliceMs = 100;
// One day, 86400 seconds; the error text for --for states the same limit and has to change with
// it.
constexpr unsigned long kMaxSeconds = 24UL * 60 * 60;

// Set by the handler on whichever thread took the signal, read by the watching thread: a
// lock-free atomic is both signal-safe and a meeting point between threads.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
void OnInterrupt(int) { g_interrupted.store(true); }

// Callbacks arrive on several threads; each line is written whole.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : m_out(out) {}
  void Write(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Flushing each line makes an event visible at once, even when the output goes to a pipe or a
    // file.
    m_out << line << "\n" << std::flush;
  }

 private:
  std::mutex m_lock;
  // Kept by reference, so the stream must outlive the writer.
  std::ostream& m_out;
};

// The address is held in the low 48 bits with its first byte on top: 0x025a11c01001 prints as
// 02:5a:11:c0:10:01.
std::string AddressText(BDAddress a) {
  return zel::text::FormatA("%02x:%02x:%02x:%02x:%02x:%02x", static_cast<unsigned>(a >> 40) & 0xFF,
                            static_cast<unsigned>(a >> 32) & 0xFF, static_cast<unsigned>(a >> 24) & 0xFF,
                            static_cast<unsigned>(a >> 16) & 0xFF, static_cast<unsigned>(a >> 8) & 0xFF,
                            static_cast<unsigned>(a) & 0xFF);
}

bool ParseSeconds(const std::string& text, unsigned long* seconds) {
  // With at most five digits the value stays within 99999, so stoul cannot overflow. Allowing
  // digits alone also shuts out the signs and leading spaces that stoul would accept.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *seconds = std::stoul(text);
  // The output is written even when the limit is passed: "86401" stores the number and returns
  // false, so callers must look at the result first.
  return *seconds <= kMaxSeconds;
}

// The callbacks capture the writer by reference, so it has to stay alive for as long as the
// configuration object can call them.
void Arm(ZELConfig& config, LineWriter& writer) {
  config.SetCallbacks(
      [&writer](BDAddress bda, const UserData&, std::int32_t status) {
        writer.Write(zel::text::FormatA("service-status %s status 0x%08x", AddressText(bda).c_str(), status));
      },
      UserData(), [&writer](const UserData&) { writer.Write("device-change"); }, UserData());
  config.SetOnDevicePairedCallback([&writer] { writer.Write("device-paired"); });
  config.SetOnDevicePrePairedCallback([&writer] { writer.Write("device-pre-paired"); });
  config.SetOnHidDeviceConnectDisconnectCallback(
      [&writer](bool connected, const UserData&) { writer.Write(connected ? "hid connected" : "hid disconnected"); },
      UserData());
  config.SetOnMAPStatusChangedCallback(
      [&writer](BDAddress bda, std::uint32_t, const std::u16string& name, std::int32_t handle, std::int32_t status,
                const UserData&) {
        writer.Write(zel::text::FormatA("map-status %s \"%s\" handle %d status 0x%08x", AddressText(bda).c_str(),
                                        zel::text::Utf16ToUtf8(name).c_str(), handle, status));
      },
      UserData());
}

int RunWatch(CommandContext& context) {
  std::optional<unsigned long> seconds;
  std::optional<std::string> device;
  for (size_t i = 0; i < context.args.size(); ++i) {
    if (context.args[i] == "--for") {
      unsigned long value = 0;
      if (i + 1 == context.args.size() || !ParseSeconds(context.args[i + 1], &value))
        return Fail(context, kExitUsage, "--for needs a number of seconds (0 to 86400)");
      seconds = value;
      ++i;
    } else if (!device) {
      device = context.args[i];
    } else {
      return Fail(context, kExitUsage, "'watch' takes one device address (try 'zelcfg help')");
    }
  }
  if (!device) return Fail(context, kExitUsage, "'watch' needs a device address (xx:xx:xx:xx:xx:xx)");
  BDAddress address = 0;
  if (!ParseBDAddress(*device, &address)) return RefuseDeviceAddress(context, *device);
  zel::package::RegisterResourceLibrary();
  ZELConfig config(address);
  const ZEL_CONFIG_RETCODE result = config.Initialize();
  LineWriter writer(context.out);
  writer.Write("initialize " + RetcodeText(result));
  Arm(config, writer);
  writer.Write(seconds ? zel::text::FormatA("watching %s for %lu s", device->c_str(), *seconds)
                       : "watching " + *device + " (Ctrl-C ends)");

  g_interrupted.store(false);
  const auto previous = std::signal(SIGINT, OnInterrupt);
  const ULONGLONG end = seconds ? GetTickCount64() + *seconds * 1000ULL : ~0ULL;
  // The device window needs this thread's message loop.
  while (!g_interrupted.load() && GetTickCount64() < end) {
    const ULONGLONG left = end - GetTickCount64();
    zel::window::PumpMessages(static_cast<DWORD>(left < kPumpSliceMs ? left : kPumpSliceMs));
  }
  std::signal(SIGINT, previous);
  config.Uninitialize();
  writer.Write("stopped");
  return kExitOk;
}

constexpr Command kWatchCommands[] = {
    {"watch", "arm the configuration object for ADDR and print its callbacks (ADDR [--for SECONDS])", RunWatch, true},
};

}  // namespace

std::span<const Command> WatchCommands() { return kWatchCommands; }

}  // namespace zelcfg
