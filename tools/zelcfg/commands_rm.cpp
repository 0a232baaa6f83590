// "rm ADDR PATH": deletes a file or a folder with everything in it from the device's file
// transfer with the delete job, the folders on the way listed first; one line says what happened.
#include <string>

#include "ftp/command_state_mgr.h"
#include "ftp/folder_item.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/remote_folder_access.h"

namespace zelcfg {
namespace {

int RunRm(CommandContext& context) {
  if (context.args.size() != 2) return Fail(context, kExitUsage, "usage: zelcfg rm ADDR PATH");
  const std::string& path = context.args[1];
  RemoteFolderAccess access;
  std::string error;
  if (const int code = access.Open(context, context.args[0]); code != kExitOk) return code;
  CFolderItem* pItem = access.FindItem(path, &error);
  if (pItem == nullptr) return Fail(context, kExitFailure, "rm " + path + ": " + error);
  CFolderItem* pParent = pItem->GetParent();
  if (pParent == nullptr) return Fail(context, kExitUsage, "rm " + path + ": the root folder cannot be deleted");
  const bool fFolder = pItem->IsFolder() != FALSE;
  const bool fDeleted = access.RunJob(
      [pParent, pItem](CBtnCommandStateMgr& commands) { return commands.ExecuteDeleteCmd(pParent, {pItem}); }, &error);
  if (!fDeleted) return Fail(context, kExitFailure, "rm " + path + ": " + error);
  context.out << (fFolder ? "deleted folder " : "deleted ") << path << "\n";
  return kExitOk;
}

const Command kRmCommands[] = {
    {"rm", "delete a file or folder from a device's file transfer: ADDR PATH", &RunRm, true},
};

}  // namespace

std::span<const Command> RmCommands() { return kRmCommands; }

}  // namespace zelcfg
