// zelcfg's sub-commands: name, one-line help and handler. Each group of commands lives in its
// own commands_<group>.cpp and is listed once in command_table.cpp.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelcfg {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct CommandContext {
  std::vector<std::string> args;  // what follows the command's name
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*handler)(CommandContext& context);
  bool usesWorld;  // the world is set up (from --scenario or the built-in one) before it runs
};

std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

// Writes "zelcfg: <message>" as one line to the context's error stream and returns code.
int Fail(CommandContext& context, int code, std::string_view message);
// kExitUsage unless the command was given no arguments.
bool RequireNoArguments(CommandContext& context, std::string_view command);

// The usage line and one line per sub-command, as help shows them.
void WriteUsage(std::ostream& out);

// The groups, one per commands_<group>.cpp.
std::span<const Command> HelpCommands();
std::span<const Command> DeviceCommands();
std::span<const Command> SdpCommands();
std::span<const Command> DriverCommands();
std::span<const Command> L2capCommands();
std::span<const Command> SettingsCommands();
std::span<const Command> ParseCommands();
std::span<const Command> ChangeLogCommands();
std::span<const Command> CompareCommands();
std::span<const Command> InfoCommands();
std::span<const Command> WatchCommands();
std::span<const Command> LsCommands();
std::span<const Command> MkdirCommands();
std::span<const Command> PutCommands();
std::span<const Command> RmCommands();
std::span<const Command> GetCommands();
std::span<const Command> PimsCommands();
std::span<const Command> BackupCommands();
std::span<const Command> RestoreCommands();
std::span<const Command> SyncCommands();
std::span<const Command> AudioCommands();
std::span<const Command> LeCommands();
std::span<const Command> MapCommands();
std::span<const Command> PrinterCommands();
std::span<const Command> HidCommands();
std::span<const Command> VrCommands();
std::span<const Command> ProvidersCommands();
std::span<const Command> ModemCommands();
std::span<const Command> PortsCommands();
std::span<const Command> DialupCommands();
std::span<const Command> IconCommands();
std::span<const Command> ShellItemCommands();
std::span<const Command> SecretCommands();
std::span<const Command> StatusCommands();
// "info" and "watch" (commands_info.cpp): a result code's name and number, "CONFIG_SUCCESS (0)",
// and a device address "xx:xx:xx:xx:xx:xx" as the configuration object takes it.
std::string RetcodeText(std::uint32_t code);
bool ParseBDAddress(const std::string& text, std::uint64_t* address);
// A ZEL_ITEM_STATE as info shows it: "connected", "connecting", ...
std::string StateText(std::uint32_t state);
// "settings install" (commands_settings_install.cpp).
int RunSettingsInstall(CommandContext& context);
// "settings general", "settings services", "settings connections" (commands_settings_<record>.cpp).
int RunSettingsGeneral(CommandContext& context);
int RunSettingsServices(CommandContext& context);
int RunSettingsConnections(CommandContext& context);
// "hid" and "hid ADDR" (commands_hid_lookup.cpp): whether a HID device is installed.
int RunHidLookup(CommandContext& context);

}  // namespace zelcfg
