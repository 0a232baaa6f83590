// The "remoteFolder" member of a scenario device: form, resolution, and the file server.
#include "sim/scenario_remote_folder.h"

#include <system_error>

#include "sim/remote_fs.h"

namespace sim {
namespace {
// Takes a device's folder through three stages: ReadRemoteFolder checks the text,
// ResolveRemoteFolders turns it into a path to an existing directory, and ServeRemoteFolders
// registers it with the file server. Resolving comes before serving, because a relative path would
// otherwise be looked up from the process's current directory.
constexpr char kMember[] = "remoteFolder";
}  // namespace

bool ReadRemoteFolder(ObjectReader& reader, ReadProblem& problem, std::string* out) {
  std::string folder;  // absent and "" alike: no folder tree
  if (!reader.String(kMember, Presence::Optional, kMaxRemoteFolderBytes, &folder)) return false;
  for (char c : folder) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return problem.Fail(MemberPath(reader.Path(), kMember), "holds a control character");
  }
  *out = std::move(folder);
  return true;
}

bool ResolveRemoteFolders(const std::filesystem::path& base, std::vector<RemoteDevice>* devices, std::string* error) {
  // Results are collected first and written back in a second loop, so a failure at a late device
  // leaves the earlier ones unchanged. Devices without a folder get an entry too, which keeps the
  // indexes aligned.
  std::vector<std::string> resolved;
  for (size_t i = 0; i < devices->size(); ++i) {
    const std::string& folder = (*devices)[i].remoteFolder;
    resolved.push_back(folder);
    if (folder.empty()) continue;
    std::filesystem::path path(folder);
    if (path.is_relative()) path = base / path;
    std::error_code ec;
    // The error_code form does not throw for a file system error; a missing path, a plain file and
    // a failed lookup all end here.
    if (!std::filesystem::is_directory(path, ec)) {
      *error = MemberPath(IndexPath("devices", i), kMember) + ": not a directory";
      return false;
    }
    // With base "scenes", "../phone" becomes "scenes/../phone" and is stored as "phone".
    resolved.back() = path.lexically_normal().string();
  }
  for (size_t i = 0; i < devices->size(); ++i) (*devices)[i].remoteFolder = std::move(resolved[i]);
  return true;
}

size_t ServeRemoteFolders(const std::vector<RemoteDevice>& devices) {
  size_t served = 0;
  for (const RemoteDevice& device : devices) {
    std::error_code ec;
    // The directory is looked up again and may be gone by now; such a device is skipped and not
    // counted.
    if (device.remoteFolder.empty() || !std::filesystem::is_directory(device.remoteFolder, ec)) continue;
    TheRemoteFileServer().AddDevice(device.address, device.remoteFolder);
    ++served;
  }
  return served;
}

}  // namespace sim
