// "dialup ADDR [--manual yes|no] [--hangup]": connects to the Internet through the phone ADDR
// with the access points of its network, showing each status callback as it comes, the result,
// any RAS error and the access point that connected (and hangs up again with --hangup; the
// connection ends with the command in any case). "hangup ADDR": the hang-up with the state
// before and after. "call ADDR NUMBER" / "call ADDR --hangup": a voice call over the phone's
// modem. "lap ADDR connect|disconnect": the LAN access link.
#include <mutex>
#include <optional>

#include "platform/comm/serial_ports.h"
#include "platform/ras/ras.h"
#include "platform/ras/ras_phonebook.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/modem_keys.h"
#include "platform/text/utf.h"
#include "sim/address.h"
#include "sim/world.h"
#include "tools/zelcfg/config_session.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

using namespace orvapiM;

// The machine's side of the phone's modem: its COM port and modem class entry.
void InstallModemPorts() {
  zel::comm::InstallSerialPorts();
  zel::setupapi::InstallModemKeys();
}

std::string LastDialedAccessPoint() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Veltrix\\PhoneIf", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char apn[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;
  const LSTATUS rc = RegQueryValueExA(key, "LastDialedNameAPN", nullptr, nullptr, reinterpret_cast<BYTE*>(apn), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? PrintableText(apn) : std::string();
}

std::string RasErrorText(std::uint32_t code) {
  WCHAR text[256] = {};
  if (RasGetErrorStringW(code, text, 256) != ERROR_SUCCESS) return "error " + std::to_string(code);
  return std::to_string(code) + " " + PrintableText(zel::text::Utf16ToUtf8(text));
}

// The connection of the entry the dial made, as RAS lists it: entry and modem names.
std::optional<std::pair<std::string, std::string>> Connection() {
  RASCONNW connection{};
  connection.dwSize = sizeof connection;
  DWORD cb = sizeof connection;
  DWORD count = 0;
  if (RasEnumConnectionsW(&connection, &cb, &count) != ERROR_SUCCESS || count == 0) return std::nullopt;
  return std::make_pair(PrintableText(zel::text::Utf16ToUtf8(connection.szEntryName)),
                        PrintableText(zel::text::Utf16ToUtf8(connection.szDeviceName)));
}

// Prints each status callback with the dial-up state it announces; from any thread.
class StatusPrinter {
 public:
  explicit StatusPrinter(CommandContext& context) : m_context(context) {}
  void Attach(ZELConfig& config) {
    m_config = &config;
    config.SetCallbacks([this](BDAddress, const UserData&, std::int32_t status) { Print(status); }, UserData(),
                        nullptr, UserData());
  }
  void Print(std::int32_t status) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_context.out << "callback: status " << status << ", dial-up " << StateText(m_config->getDialupConnectionState())
                  << "\n"
                  << std::flush;
  }

 private:
  CommandContext& m_context;
  ZELConfig* m_config = nullptr;
  std::mutex m_lock;
};

void HangUp(CommandContext& context, ZELConfig& config) {
  context.out << "hang-up: dial-up was " << StateText(config.getDialupConnectionState()) << "\n" << std::flush;
  config.DisconnectFromInternet();
  context.out << "hang-up: dial-up is " << StateText(config.getDialupConnectionState()) << "\n";
}

int RunDialup(CommandContext& context) {
  const char* usage = "usage: zelcfg dialup ADDR [--manual yes|no] [--hangup]";
  if (context.args.empty()) return Fail(context, kExitUsage, usage);
  bool manual = false;
  bool hangUp = false;
  for (size_t i = 1; i < context.args.size(); ++i) {
    if (context.args[i] == "--hangup") {
      hangUp = true;
    } else if (context.args[i] == "--manual" && i + 1 < context.args.size() &&
               (context.args[i + 1] == "yes" || context.args[i + 1] == "no")) {
      manual = context.args[++i] == "yes";
    } else {
      return Fail(context, kExitUsage, usage);
    }
  }
  const std::optional<sim::Address> address = sim::ParseAddress(context.args[0]);
  if (!address) return RefuseDeviceAddress(context, context.args[0]);
  if (const auto device = sim::TheWorld().Device(*address); device && device->modem) {
    context.out << "modem: "
                << PrintableText(device->modem->friendlyName.empty() ? "Standard Modem over Bluetooth link"
                                                                     : device->modem->friendlyName)
                << " on COM" << device->modem->port << "\n";
  } else {
    context.out << "modem: none for this device\n";
  }
  InstallModemPorts();
  int exitCode = kExitOk;
  std::unique_ptr<ZELConfig> config = OpenConfig(context, context.args[0], &exitCode);
  if (!config) return exitCode;
  StatusPrinter printer(context);
  printer.Attach(*config);
  const ZEL_CONFIG_RETCODE result = config->ConnectToInternet(
      [&](const UserData&) {
        context.out << "manual configuration? " << (manual ? "yes" : "no") << " (--manual)\n" << std::flush;
        return manual;
      },
      UserData());
  TextTable table;
  table.AddRow({"result", RetcodeText(result)});
  if (result == DIALUP_ERROR_DIALING)
    table.AddRow({"RAS error", RasErrorText(config->m_dwExtendedError)});
  table.AddRow({"dial-up", StateText(config->getDialupConnectionState())});
  if (const auto connection = Connection()) {
    table.AddRow({"entry", connection->first});
    table.AddRow({"through", connection->second});
    const std::string apn = LastDialedAccessPoint();
    if (!apn.empty()) table.AddRow({"access point", apn});
  }
  table.Write(context.out);
  if (hangUp) HangUp(context, *config);
  config->Uninitialize();
  return result == CONFIG_SUCCESS ? kExitOk : kExitFailure;
}

int RunHangup(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg hangup ADDR");
  InstallModemPorts();
  int exitCode = kExitOk;
  std::unique_ptr<ZELConfig> config = OpenConfig(context, context.args[0], &exitCode);
  if (!config) return exitCode;
  HangUp(context, *config);
  config->Uninitialize();
  return kExitOk;
}

int RunCall(CommandContext& context) {
  if (context.args.size() != 2) return Fail(context, kExitUsage, "usage: zelcfg call ADDR NUMBER|--hangup");
  const bool dial = context.args[1] != "--hangup";
  const std::string& number = context.args[1];
  if (dial && (number.empty() || number.size() > 32 ||
               number.find_first_not_of("0123456789+*#,pPwW") != std::string::npos))
    return Fail(context, kExitUsage, "'" + PrintableText(number) + "' is not a phone number");
  InstallModemPorts();
  int exitCode = kExitOk;
  std::unique_ptr<ZELConfig> config = OpenConfig(context, context.args[0], &exitCode);
  if (!config) return exitCode;
  const ZEL_CONFIG_RETCODE result = config->DialNumber(dial ? number : std::string(), dial ? 1 : 0);
  context.out << (dial ? "call " + number : std::string("hang-up")) << ": " << RetcodeText(result) << "\n";
  config->Uninitialize();
  return result == CONFIG_SUCCESS ? kExitOk : kExitFailure;
}

int RunLap(CommandContext& context) {
  if (context.args.size() != 2 || (context.args[1] != "connect" && context.args[1] != "disconnect"))
    return Fail(context, kExitUsage, "usage: zelcfg lap ADDR connect|disconnect");
  int exitCode = kExitOk;
  std::unique_ptr<ZELConfig> config = OpenConfig(context, context.args[0], &exitCode);
  if (!config) return exitCode;
  const bool connect = context.args[1] == "connect";
  if (!connect) config->getLAPServiceState();  // a link made earlier, as the stack knows it
  const ZEL_CONFIG_RETCODE result = connect ? config->ConnectLAP() : config->DisconnectLAP();
  PumpUntil([&] {
    const ZEL_ITEM_STATE state = config->getLAPState();
    return state == ZEL_ITEM_STATE_CONNECTED || state == ZEL_ITEM_STATE_DISCONNECTED;
  });
  context.out << "lap " << context.args[1] << ": " << RetcodeText(result) << ", LAN access "
              << StateText(config->getLAPState()) << "\n";
  config->Uninitialize();
  return result == CONFIG_SUCCESS ? kExitOk : kExitFailure;
}

constexpr Command kDialupCommands[] = {
    {"dialup", "connect to the Internet through the phone ADDR: dialup ADDR [--manual yes|no] [--hangup]", RunDialup,
     true},
    {"hangup", "hang up the dial-up connection of ADDR: hangup ADDR", RunHangup, true},
    {"call", "voice-dial a number on the phone ADDR, or hang up: call ADDR NUMBER|--hangup", RunCall, true},
    {"lap", "connect or disconnect LAN access to ADDR: lap ADDR connect|disconnect", RunLap, true},
};

}  // namespace

std::span<const Command> DialupCommands() { return kDialupCommands; }

}  // namespace zelcfg
