// The help sub-command: usage and one line per sub-command from the table.
#include <algorithm>

#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {
// Prints the usage text from the same command table that lookups use, so a new entry in any group
// appears in help without a change here. WriteUsage is kept apart from the handler, so it can
// write to any stream.
int RunHelp(CommandContext& context) {
  if (!RequireNoArguments(context, "help")) return kExitUsage;
  WriteUsage(context.out);
  return kExitOk;
}

constexpr Command kHelpCommands[] = {
    {"help", "list the sub-commands (also --help, or no arguments)", RunHelp, false},
};
}  // namespace

void WriteUsage(std::ostream& out) {
  out << "usage: zelcfg [--scenario FILE] COMMAND [ARGS...]\n"
         "\n"
         "Tries the library against a simulated world: the built-in one (a phone, a headset\n"
         "and a computer in range), or the one FILE describes (see sim/SCENARIO.md).\n"
         "\n"
         "commands:\n";
  size_t width = 0;
  // A first pass finds the longest name, so the subtraction below cannot go under zero. With a
  // longest name of 12, "ls" is followed by 12 - 2 + 2 = 12 spaces.
  for (const Command& c : Commands()) width = std::max(width, c.name.size());
  for (const Command& c : Commands()) {
    out << "  " << c.name << std::string(width - c.name.size() + 2, ' ') << c.summary << "\n";
  }
}

std::span<const Command> HelpCommands() { return kHelpCommands; }

}  // namespace zelcfg
