// "mkdir ADDR PATH": makes a folder on the device's file transfer with the new-folder job, the
// folders on the way listed first; one line says what happened.
#include <string>
#include <string_view>

#include "ftp/command_state_mgr.h"
#include "ftp/folder_item.h"
#include "ftp/remote_name.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/remote_folder_access.h"

namespace zelcfg {
namespace {

// "/Photos/New/" -> parent "/Photos", name "New"; either separator.
void SplitLastPart(std::string_view path, std::string* parent, std::string* name) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  // Creates one remote folder under a parent that must already be found on the device. The path is
  // split into parent and name, the name is checked, and only then is the device opened. The
  // parent is listed before the job runs, so that an entry of the same name is known and the final
  // message can tell a new folder from an old one.
  const size_t separator = path.find_last_of("/\\");
  *name = std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
  *parent = separator == std::string_view::npos ? "/" : std::string(path.substr(0, separator));
}

int RunMkdir(CommandContext& context) {
  if (context.args.size() != 2) return Fail(context, kExitUsage, "usage: zelcfg mkdir ADDR PATH");
  const std::string& path = context.args[1];
  std::string parentPath, name;
  SplitLastPart(path, &parentPath, &name);
  const WString wideName = zel::text::Utf8ToUtf16(name);
  if (!IsSafeRemoteName(wideName)) return Fail(context, kExitUsage, "mkdir " + path + ": not a folder name");
  RemoteFolderAccess access;
  std::string error;
  if (const int code = access.Open(context, context.args[0]); code != kExitOk) return code;
  CFolderItem* pParent = access.FindFolder(parentPath, &error);
  if (pParent == nullptr || !access.ListFolder(pParent, nullptr, &error))
    return Fail(context, kExitFailure, "mkdir " + path + ": " + error);
  CFolderItem* pExisting = pParent->FindChildByName(wideName);
  if (pExisting != nullptr && !pExisting->IsFolder())
    return Fail(context, kExitFailure, "mkdir " + path + ": a file of that name is there");
  const bool fCreated = access.RunJob(
      [pParent, &wideName](CBtnCommandStateMgr& commands) { return commands.ExecuteNewFolderCmd(pParent, wideName); },
      &error);
  if (!fCreated) return Fail(context, kExitFailure, "mkdir " + path + ": " + error);
  context.out << (pExisting != nullptr ? "folder " + path + " was there already\n" : "created folder " + path + "\n");
  return kExitOk;
}

const Command kMkdirCommands[] = {
    {"mkdir", "make a folder on a device's file transfer: ADDR PATH", &RunMkdir, true},
};

}  // namespace

std::span<const Command> MkdirCommands() { return kMkdirCommands; }

}  // namespace zelcfg
