// Sub-commands about the local radio and the paired devices: devices, radio.
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/device_text.h"
#include "tools/zelcfg/text_table.h"
#include "tools/zelcfg/world_access.h"

namespace zelcfg {
namespace {
int RunDevices(CommandContext& context) {
  if (!RequireNoArguments(context, "devices")) return kExitUsage;
  TextTable table;
  table.AddRow({"ADDRESS", "NAME", "CLASS", "TYPE", "CONNECTED"});
  for (const DeviceView& d : ListDevices()) {
    table.AddRow({d.address, d.name, d.lowEnergy ? "-" : ClassOfDeviceText(d.classOfDevice),
                  d.lowEnergy ? "low energy" : "classic", std::string(YesNo(d.connected))});
  }
  table.Write(context.out);
  return kExitOk;
}

int RunRadio(CommandContext& context) {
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

constexpr Command kDeviceCommands[] = {
    {"devices", "list the paired devices, low-energy ones first", RunDevices, true},
    {"radio", "show the local radio: address, name, class, versions, switches", RunRadio, true},
};
}  // namespace

std::span<const Command> DeviceCommands() { return kDeviceCommands; }

}  // namespace zelcfg
