// The table of every sub-command, gathered from the groups in the order help lists them.
#include "tools/zelcfg/command_table.h"

#include "tools/zelcfg/terminal_text.h"

namespace zelcfg {

// Builds one flat table from the command groups and looks commands up in it. The table is filled
// on the first call and never changed afterwards, so the pointers FindCommand returns stay valid.
// The order of the groups is the order of the table, and a group left out of the list cannot be
// found by name.
std::span<const Command> Commands() {
  static const std::vector<Command> all = [] {
    std::vector<Command> commands;
    for (auto group : {DeviceCommands(), SdpCommands(), DriverCommands(), L2capCommands(), InfoCommands(), WatchCommands(), LsCommands(), MkdirCommands(),
                       RmCommands(), GetCommands(), PutCommands(), SettingsCommands(), ParseCommands(), CompareCommands(), ChangeLogCommands(),
                       ModemCommands(), PortsCommands(), DialupCommands(), ProvidersCommands(), SecretCommands(), AudioCommands(), HidCommands(), StatusCommands(), VrCommands(), PimsCommands(), BackupCommands(),
                       RestoreCommands(), SyncCommands(), IconCommands(), ShellItemCommands(), LeCommands(), MapCommands(), PrinterCommands(), HelpCommands()}) {
      commands.insert(commands.end(), group.begin(), group.end());
    }
    return commands;
  }();
  return all;
}

// Exact, case-sensitive match; the first entry wins if two share a name, and nullptr means
// unknown.
const Command* FindCommand(std::string_view name) {
  for (const Command& c : Commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// The message passes through PrintableText because it may quote arguments.
int Fail(CommandContext& context, int code, std::string_view message) {
  context.err << "zelcfg: " << PrintableText(message) << "\n";
  return code;
}

// On false the error is already written, so the caller only has to return kExitUsage.
bool RequireNoArguments(CommandContext& context, std::string_view command) {
  if (context.args.empty()) return true;
  Fail(context, kExitUsage,
       "'" + std::string(command) + "' takes no arguments (try 'zelcfg help')");
  return false;
}

}  // namespace zelcfg
