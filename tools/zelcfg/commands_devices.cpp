// Sub-commands about the local radio and the paired devices: devices, radio (shown or switched),
// discoverable, trust.
#include "orvapiM/zel_config.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_error_text.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_argument.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/world_access.h"

namespace zelcfg {
namespace {
// Handlers that read or change the simulated radio and its paired devices, ending in the table
// that publishes them. Each checks its arguments first and returns kExitUsage before touching the
// radio, then does its work and returns kExitFailure if that did not succeed. The listings go
// through view structs and a TextTable, while the switches go through ZELConfig. OnOff is shared
// by the three commands that take a switch word.
int RunDevices(CommandContext& context) {
  if (!RequireNoArguments(context, "devices")) return kExitUsage;
  TextTable table;
  table.AddRow({"ADDRESS", "NAME", "CLASS", "TYPE", "CONNECTED"});
  for (const DeviceView& d : ListDevices()) {
    // A low-energy device gets "-" in the CLASS column, and its classOfDevice is not read. Rows
    // keep the order ListDevices returns; nothing is sorted here.
    table.AddRow({d.address, d.name, d.lowEnergy ? "-" : ClassOfDeviceText(d.classOfDevice),
                  d.lowEnergy ? "low energy" : "classic", std::string(YesNo(d.connected))});
  }
  table.Write(context.out);
  return kExitOk;
}

// "on" or "off" as the command's last argument.
std::optional<bool> OnOff(const std::string& word) {
  // The match is exact, so "On" or "1" gives nullopt, which callers turn into a usage error.
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

int SwitchRadio(CommandContext& context, bool on) {
  if (!orvapiM::ZELConfig::BluetoothEnableRadio(on))
    return Fail(context, kExitFailure, std::string("the radio could not be switched ") + (on ? "on" : "off"));
  // Prints the requested state once the call has succeeded; the radio is not read again.
  context.out << "radio: " << (on ? "on" : "off") << "\n";
  return kExitOk;
}

int RunRadio(CommandContext& context) {
  // One argument means switching and none means showing. Two or more fall through to
  // RequireNoArguments, so "radio on off" is a usage error and switches nothing.
  if (context.args.size() == 1) {
    const std::optional<bool> on = OnOff(context.args[0]);
    if (!on) return Fail(context, kExitUsage, "'radio' takes nothing, 'on' or 'off' (try 'zelcfg help')");
    return SwitchRadio(context, *on);
  }
  if (!RequireNoArguments(context, "radio")) return kExitUsage;
  const std::optional<RadioView> r = ReadRadio();
  if (!r) return Fail(context, kExitFailure, "no local radio");
  TextTable table;
  table.AddRow({"ADDRESS", r->address});
  table.AddRow({"NAME", r->name});
  table.AddRow({"CLASS", ClassOfDeviceText(r->classOfDevice)});
  table.AddRow({"MANUFACTURER", Hex16Text(r->manufacturer)});
  table.AddRow({"HCI VERSION",
                CoreVersionText(r->hciVersion) + ", revision " + Hex16Text(r->hciRevision)});
  table.AddRow({"LMP VERSION",
                CoreVersionText(r->lmpVersion) + ", subversion " + Hex16Text(r->lmpSubversion)});
  table.AddRow({"POWER", r->poweredOn ? "on" : "off"});
  table.AddRow({"DISCOVERABLE", std::string(YesNo(r->discoverable))});
  table.AddRow({"CONNECTABLE", std::string(YesNo(r->connectable))});
  table.Write(context.out);
  return kExitOk;
}

int RunDiscoverable(CommandContext& context) {
  // A wrong argument count and a wrong word both end as nullopt, so a single check covers both.
  const std::optional<bool> on = context.args.size() == 1 ? OnOff(context.args[0]) : std::nullopt;
  if (!on) return Fail(context, kExitUsage, "'discoverable' takes 'on' or 'off' (try 'zelcfg help')");
  // The object is made for address 0 instead of a remote device's, because discoverability belongs
  // to the local radio.
  orvapiM::ZELConfig radio(0);
  if (!radio.SetDiscoverable(*on)) return Fail(context, kExitFailure, "the radio filter device refused the change");
  context.out << "discoverable: " << (*on ? "on" : "off") << "\n";
  return kExitOk;
}

int RunTrust(CommandContext& context) {
  const std::optional<bool> on = context.args.size() == 2 ? OnOff(context.args[1]) : std::nullopt;
  if (!on) return Fail(context, kExitUsage, "'trust' takes a device address and 'on' or 'off' (try 'zelcfg help')");
  orvapiM::BDAddress address = 0;
  if (!ParseBDAddress(context.args[0], &address)) return RefuseDeviceAddress(context, context.args[0]);
  orvapiM::ZELConfig device(address);
  if (!device.IsDeviceAuthenticated()) return Fail(context, kExitFailure, context.args[0] + " is not a paired device");
  // Reading the trust back could meet another process's change: the writes' own result is told.
  device.SetDeviceTrust(*on);
  if (device.m_dwExtendedError != ERROR_SUCCESS)
    return Fail(context, kExitFailure,
                "the trust of " + context.args[0] + " could not be saved: " +
                    zel::registry::RegistryErrorText(device.m_dwExtendedError));
  context.out << context.args[0] << ": " << (*on ? "trusted" : "not trusted") << "\n";
  return kExitOk;
}

constexpr Command kDeviceCommands[] = {
    {"devices", "list the paired devices, low-energy ones first", RunDevices, true},
    {"radio", "show the local radio: address, name, class, versions, switches; 'radio on|off' switches it",
     RunRadio, true},
    {"discoverable", "'discoverable on|off': let other devices find the radio, or not", RunDiscoverable, true},
    {"trust", "'trust ADDR on|off': trust the paired device (its files are received without asking), or not",
     RunTrust, true},
};
}  // namespace

std::span<const Command> DeviceCommands() { return kDeviceCommands; }

}  // namespace zelcfg
