// "put ADDR LOCAL... [REMOTE-FOLDER]": sends local files and folders into a folder of the
// device's file transfer with the put job; the job's progress window is the terminal's bar and
// the last line (or the error) tells the job's real result.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ftp/command_state_mgr.h"
#include "ftp/folder_item.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/remote_folder_access.h"

namespace zelcfg {
namespace {

constexpr char kUsage[] = "usage: zelcfg put ADDR LOCAL... [REMOTE-FOLDER]";
// Where a host folder outside the Windows name space is shown for the job's length.
constexpr char16_t kMountBase[] = u"C:\\zelcfg-put\\";

bool IsWindowsPath(const std::string& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

bool LocalExists(const std::string& path) {
  if (IsWindowsPath(path)) return GetFileAttributesW(zel::text::Utf8ToUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The host folders shown in the Windows name space for this command, removed with it.
class LocalPaths {
 public:
  ~LocalPaths() {
    for (const WString& folder : m_mounts) zel::file::MountFolder(folder, "");
  }

  // The Windows path of a local argument: a Windows path as it is; a host path by the name
  // space's own mapping, else through a folder shown for this command. nullopt when missing.
  std::optional<WString> Resolve(const std::string& argument) {
    if (IsWindowsPath(argument)) return zel::text::Utf8ToUtf16(argument);
    std::error_code error;
    std::filesystem::path host = std::filesystem::absolute(argument, error).lexically_normal();
    if (error || !std::filesystem::exists(host, error)) return std::nullopt;
    if (!host.has_filename()) host = host.parent_path();  // "dir/" names the folder itself
    if (std::optional<std::u16string> windows = zel::file::ToWindowsPath(host.string())) return *windows;
    const WString folder = kMountBase + zel::text::Utf8ToUtf16(std::to_string(m_mounts.size() + 1));
    if (!zel::file::MountFolder(folder, host.parent_path().string())) return std::nullopt;
    m_mounts.push_back(folder);
    return folder + u"\\" + zel::text::Utf8ToUtf16(host.filename().string());
  }

 private:
  std::vector<WString> m_mounts;
};

int RunPut(CommandContext& context) {
  if (context.args.size() < 2) return Fail(context, kExitUsage, kUsage);
  std::vector<std::string> locals(context.args.begin() + 1, context.args.end());
  std::string remotePath = "/";
  // A last argument that is no local file or folder names the remote folder.
  if (locals.size() >= 2 && !LocalExists(locals.back())) {
    remotePath = locals.back();
    locals.pop_back();
  }
  LocalPaths resolver;
  std::vector<WString> paths;
  for (const std::string& local : locals) {
    std::optional<WString> path = resolver.Resolve(local);
    if (!path || !LocalExists(zel::text::Utf16ToUtf8(*path)))
      return Fail(context, kExitFailure, "put " + local + ": no such file or folder");
    if (path->size() >= MAX_PATH) return Fail(context, kExitFailure, "put " + local + ": the path is too long");
    paths.push_back(*path);
  }
  RemoteFolderAccess access;
  std::string error;
  if (const int code = access.Open(context, context.args[0]); code != kExitOk) return code;
  CFolderItem* pFolder = access.FindFolder(remotePath, &error);
  if (pFolder == nullptr) return Fail(context, kExitFailure, "put " + remotePath + ": " + error);
  const bool fSent = access.RunJob(
      [pFolder, &paths](CBtnCommandStateMgr& commands) { return commands.ExecutePutFileFolderCmd(pFolder, paths, false); },
      &error);
  if (!fSent) return Fail(context, kExitFailure, "put: " + error);
  context.out << "sent " << paths.size() << (paths.size() == 1 ? " item" : " items") << " to " << remotePath << "\n";
  return kExitOk;
}

const Command kPutCommands[] = {
    {"put",
     "send local files and folders to a folder of a device's file transfer (the last argument is the remote "
     "folder when it is no local path; \"/\" otherwise): ADDR LOCAL... [REMOTE-FOLDER]",
     &RunPut, true},
};

}  // namespace

std::span<const Command> PutCommands() { return kPutCommands; }

}  // namespace zelcfg
