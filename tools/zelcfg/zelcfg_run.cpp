// Option parsing and dispatch through the sub-command table.
#include "tools/zelcfg/zelcfg_run.h"

#include <optional>

#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/world_access.h"

namespace zelcfg {

// Consumes leading dash arguments first, takes the next argument as the command name and leaves
// the rest to that command's handler, whose result becomes the exit code. Usage errors return
// before PrepareWorld is called, and a handler that uses the world runs only after it succeeds.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandContext context{{}, out, err};
  std::optional<std::string> scenarioPath;
  size_t next = 0;
  for (; next < args.size() && args[next].starts_with("-"); ++next) {
    const std::string& option = args[next];
    if (option == "--help" || option == "-h") {
      WriteUsage(out);
      return kExitOk;
    } else if (option == "--scenario") {
      // Steps onto the value here; the loop's own increment then moves past it.
      if (++next == args.size()) return Fail(context, kExitUsage, "--scenario needs a file name");
      scenarioPath = args[next];
    } else if (option.starts_with("--scenario=")) {
      scenarioPath = option.substr(std::string_view("--scenario=").size());
    } else {
      return Fail(context, kExitUsage, "unknown option '" + option + "' (try 'zelcfg help')");
    }
  }
  if (next == args.size()) {
    WriteUsage(out);
    return kExitOk;
  }
  const Command* command = FindCommand(args[next]);
  if (!command) {
    return Fail(context, kExitUsage, "unknown command '" + args[next] + "' (try 'zelcfg help')");
  }
  // For --scenario a.txt show x, next is 2, so the handler gets just x.
  context.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
  // Other commands ignore the scenario, so a bad file cannot fail them.
  if (command->usesWorld) {
    std::string error;
    if (!PrepareWorld(scenarioPath, &error)) return Fail(context, kExitFailure, error);
  }
  return command->handler(context);
}

}  // namespace zelcfg
