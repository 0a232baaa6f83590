// "modem ADDR": opens the dial-up port of the phone ADDR, sends the dialer's queries and shows
// each reply, then the model, network, registration and what the provider database says.
#include <cstdio>
#include <string>

#include "dialup/dialer.h"
#include "platform/base/win_error.h"
#include "platform/comm/serial_ports.h"
#include "sim/address.h"
#include "sim/world.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

constexpr const char* kQueries[] = {"AT", "AT+GMM", "AT+CGREG?", "AT+COPS?", "AT+COPS=3,2", "AT+COPS?", "AT+CGDCONT=?"};

std::string AnswerText(int answer) { return answer == 0 ? "OK" : answer == 1 ? "ERROR" : "no answer"; }

// The information line without its CR, made printable.
std::string Shown(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return PrintableText(line);
}

std::string QueryText(HRESULT result, const sProvider& provider) {
  switch (result) {
    case 0: return "operator found in the provider database (" + std::to_string(provider.GetSize()) + " accounts)";
    case 1: return "operator not found in the provider database";
    case 2: return "a CDMA phone";
    case 3: return "the port cannot be opened";
    case E_INVALIDARG: return "no provider database installed";
    default: return "failed (0x" + [&] {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(result));
      return std::string(hex);
    }() + ")";
  }
}

int RunModem(CommandContext& context) {
  if (context.args.size() != 1) return Fail(context, kExitUsage, "usage: zelcfg modem ADDR");
  const std::optional<sim::Address> address = sim::ParseAddress(context.args[0]);
  if (!address) return RefuseDeviceAddress(context, context.args[0]);
  const std::optional<sim::RemoteDevice> device = sim::TheWorld().Device(*address);
  if (!device) return Fail(context, kExitFailure, "no device " + context.args[0] + " in this world");
  if (!device->modem) return Fail(context, kExitFailure, context.args[0] + " has no dial-up modem");
  zel::comm::InstallSerialPorts();
  const std::string port = "COM" + std::to_string(device->modem->port);

  CDialer parser;  // the reply parser, fed by the port's reader thread
  cModemManager modem;
  if (const HRESULT opened = modem.Open(port.c_str()); opened != S_OK)
    return Fail(context, kExitFailure, "cannot open " + port + " of " + context.args[0]);
  if (modem.Start(&parser) != S_OK) return Fail(context, kExitFailure, "cannot read or write " + port);
  context.out << "port: " << port << "\n";
  TextTable replies;
  replies.AddRow({"COMMAND", "ANSWER", "INFORMATION"});
  std::string model, network, registration;
  for (const char* query : kQueries) {
    parser.ResetParser();
    modem.Write((std::string(query) + "\r").c_str());
    const int answer = parser.WaitAnswer(CDialer::kCommandWaitMs);
    const std::string info = Shown(parser.InfoLine());
    replies.AddRow({query, AnswerText(answer), info});
    if (answer != 0) continue;
    if (std::string_view(query) == "AT+GMM") model = info;
    if (std::string_view(query) == "AT+CGREG?") registration = info;
    if (std::string_view(query) == "AT+COPS?") network = info;
  }
  modem.Close();
  replies.Write(context.out);

  CDialer dialer;
  sProvider provider;
  DWORD cid = 0;
  const HRESULT query = dialer.QueryModem(port.c_str(), &cid, &provider);
  TextTable summary;
  summary.AddRow({"model", model.empty() ? "-" : model});
  summary.AddRow({"network", network.empty() ? "-" : network});
  summary.AddRow({"registration", registration.empty() ? "not registered (or not GSM)" : registration});
  summary.AddRow({"query", QueryText(query, provider)});
  if (query == 0) summary.AddRow({"context", std::to_string(cid)});
  context.out << "\n";
  summary.Write(context.out);
  return query == 0 || query == 1 || query == 2 ? kExitOk : kExitFailure;
}

constexpr Command kModemCommands[] = {
    {"modem", "query the dial-up modem of the phone ADDR and show its replies: modem ADDR", RunModem, true},
};

}  // namespace

std::span<const Command> ModemCommands() { return kModemCommands; }

}  // namespace zelcfg
