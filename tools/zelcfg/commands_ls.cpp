// "ls ADDR [PATH]": lists a folder of the device's file-transfer service, one row per entry:
// name, size, modified (local time), type.
#include <string>
#include <vector>

#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/remote_folder_access.h"
#include "tools/zelcfg/text_table.h"

namespace zelcfg {
namespace {

int RunLs(CommandContext& context) {
  if (context.args.empty() || context.args.size() > 2) return Fail(context, kExitUsage, "usage: zelcfg ls ADDR [PATH]");
  const std::string path = context.args.size() == 2 ? context.args[1] : "/";
  RemoteFolderAccess access;
  std::string error;
  if (const int code = access.Open(context, context.args[0]); code != kExitOk) return code;
  std::vector<RemoteItemView> items;
  if (!access.ListThroughConfig(path, &items, &error)) return Fail(context, kExitFailure, "ls " + path + ": " + error);
  TextTable table;
  table.AddRow({"NAME", "SIZE", "MODIFIED", "TYPE"});
  for (const RemoteItemView& item : items)
    table.AddRow(
        {item.name, item.folder ? "" : std::to_string(item.size), item.modified, item.folder ? "folder" : "file"});
  table.Write(context.out);
  return kExitOk;
}

const Command kLsCommands[] = {
    {"ls", "list a folder of a device's file transfer (name, size, modified, type): ADDR [PATH]", &RunLs, true},
};

}  // namespace

std::span<const Command> LsCommands() { return kLsCommands; }

}  // namespace zelcfg
