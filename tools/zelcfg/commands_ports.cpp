// "ports": the machine's COM ports in use and its modems, and which of them are Bluetooth, as
// the port and modem lists give them from the device library and the COM port database.
#include <cstring>
#include <string>

#include "dialup/port_utils.h"
#include "package/device_library/device_library.h"
#include "platform/setupapi/modem_keys.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/terminal_text.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

std::string YesNo(bool value) { return value ? "yes" : "no"; }

int RunPorts(CommandContext& context) {
  if (!RequireNoArguments(context, "ports")) return kExitUsage;
  // This machine's device library and port database, from the world.
  zel::package::RegisterDeviceLibrary();
  zel::setupapi::InstallModemKeys();
  CBtPortUtils ports;
  if (ports.Refresh() != 0) return Fail(context, kExitFailure, "the device library gives no COM ports");
  TextTable portTable;
  portTable.AddRow({"PORT", "BLUETOOTH", "NAME", "HARDWARE ID"});
  for (int i = 1; i < CBtPortUtils::kPorts; ++i) {
    if (!ports.IsInUse(i)) continue;
    const ZELDEVICE_PORT& p = ports.At(i).port;
    const bool known = p.szName[0] != '\0';
    portTable.AddRow({"COM" + std::to_string(i), YesNo(ports.IsBluetooth(i)),
                      known ? PrintableText(p.szName) : "(in the port database only)", PrintableText(p.szHardwareId)});
  }
  context.out << ports.Count() << " COM ports in use, first free COM" << ports.FirstFreeIndex(1) << "\n";
  portTable.Write(context.out);

  CBtModemUtils modems;
  if (modems.Refresh() != 0) return Fail(context, kExitFailure, "the device library gives no modems");
  context.out << "\n" << modems.Count() << (modems.Count() == 1 ? " modem" : " modems") << "\n";
  if (modems.Count() == 0) return kExitOk;
  TextTable modemTable;
  modemTable.AddRow({"#", "BLUETOOTH", "NAME", "PORT"});
  for (int i = 0; i < static_cast<int>(modems.Count()); ++i) {
    const ZELDEVICE_MODEM& m = modems.At(i).modem;
    modemTable.AddRow({std::to_string(i), YesNo(modems.IsBluetooth(i)), PrintableText(m.szName),
                       PrintableText(std::string(m.szAttachedTo, strnlen(m.szAttachedTo, sizeof m.szAttachedTo)))});
  }
  modemTable.Write(context.out);
  return kExitOk;
}

constexpr Command kPortsCommands[] = {
    {"ports", "list the COM ports in use and the modems, and which are Bluetooth", RunPorts, true},
};

}  // namespace

std::span<const Command> PortsCommands() { return kPortsCommands; }

}  // namespace zelcfg
