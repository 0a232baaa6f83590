// "get ADDR REMOTE LOCAL-FOLDER": fetches a file, or a folder with everything in it, from the
// device's file transfer into a local folder with the get job, showing its progress bar; one
// line gives the result.
#include <string>

#include "ftp/command_state_mgr.h"
#include "ftp/folder_item.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/local_folder_path.h"
#include "tools/zelcfg/remote_folder_access.h"

namespace zelcfg {
namespace {

int RunGet(CommandContext& context) {
  if (context.args.size() != 3) return Fail(context, kExitUsage, "usage: zelcfg get ADDR REMOTE LOCAL-FOLDER");
  const std::string& remote = context.args[1];
  const std::string& localFolder = context.args[2];
  std::string error;
  WString destination;
  LocalFolderPath local;
  if (!local.Resolve(localFolder, &destination, &error)) return Fail(context, kExitFailure, "get " + remote + ": " + error);
  RemoteFolderAccess access;
  if (const int code = access.Open(context, context.args[0]); code != kExitOk) return code;
  CFolderItem* pItem = access.FindItem(remote, &error);
  if (pItem == nullptr) return Fail(context, kExitFailure, "get " + remote + ": " + error);
  CFolderItem* pParent = pItem->GetParent();
  if (pParent == nullptr) return Fail(context, kExitUsage, "get " + remote + ": name a file or folder below the root");
  const bool fFolder = pItem->IsFolder() != FALSE;
  const bool fFetched = access.RunJob(
      [&](CBtnCommandStateMgr& commands) {
        return commands.ExecuteGetFileFolderCmd(pParent, {pItem}, destination, false);
      },
      &error);
  if (!fFetched) return Fail(context, kExitFailure, "get " + remote + ": " + error);
  context.out << (fFolder ? "fetched folder " : "fetched ") << remote << " into " << localFolder << "\n";
  return kExitOk;
}

const Command kGetCommands[] = {
    {"get", "fetch a file or folder from a device's file transfer: ADDR REMOTE LOCAL-FOLDER", &RunGet, true},
};

}  // namespace

std::span<const Command> GetCommands() { return kGetCommands; }

}  // namespace zelcfg
