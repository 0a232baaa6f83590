// Windows path <-> host path through the drive roots and mounted folders of the layout.
#include "platform/file/path_map.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/base/win_error.h"
#include "platform/file/host_error.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace zel::file {

namespace {

// Translates paths in both directions by finding the deepest drive root or mount that contains the
// path and carrying over the remaining components. Going to the host, each component is matched
// against the real directory ignoring case; going to Windows, names are checked and converted but
// not looked up. The overloads without a Layout take one CurrentLayout snapshot and pass it to the
// others. MakeHostDirectories is separate and creates a host directory with its parents.
std::string Join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

// The host name of one component in dir: as written when it exists, otherwise an entry that
// differs only in case (the byte-wise first, if several do). exists turns false when neither
// is there, since nothing below a missing name can exist.
std::string FindOnHost(const std::string& dir, const std::u16string& wide, bool* exists) {
  std::string name = text::Utf16ToUtf8(wide);
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as an existing name.
  if (lstat(Join(dir, name).c_str(), &st) == 0) return name;
  *exists = false;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string best;
  while (dirent* entry = readdir(d)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // Keeping the smallest name makes the choice independent of readdir order: of "Readme" and
    // "README", asked for as "readme", "README" wins.
    if (text::EqualsNoCase(text::Utf8ToUtf16(candidate), wide) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(d);
  if (best.empty()) return name;
  *exists = true;
  return best;
}

// Works on the text alone, without resolving links: "/a/./b//../c" gives a, c. A ".." at the root
// is dropped.
std::vector<std::string> HostComponents(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return parts;
}

// Compares whole components, so /home/al is not taken as a prefix of /home/alice. Case counts
// here.
bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

// A name that is not on the host is no error: the path is still built, so callers can create what
// it names. The only failure here is a path with neither a drive root nor a mount.
DWORD MapPath(const Layout& layout, const WindowsPath& path, std::string* hostPath) {
  const std::string* base = nullptr;
  size_t depth = 0;
  if (auto root = layout.driveRoots.find(path.drive); root != layout.driveRoots.end()) base = &root->second;
  for (const auto& m : layout.mounts) {
    // A drive root counts as depth 0, so any mount containing the path beats it, and a mount works
    // even when its drive has no root.
    if (IsWithin(m.folder, path) && (base == nullptr || m.folder.components.size() >= depth)) {
      base = &m.hostDir;
      depth = m.folder.components.size();
    }
  }
  if (base == nullptr) return ERROR_PATH_NOT_FOUND;
  std::string host = *base;
  bool exists = true;
  // The first depth components are already covered by the base directory. Once one name is
  // missing, the rest are converted as written without searching directories.
  for (size_t i = depth; i < path.components.size(); ++i) {
    const std::string name = exists ? FindOnHost(host, path.components[i], &exists)
                                    : text::Utf16ToUtf8(path.components[i]);
    host = Join(host, name);
  }
  if (path.trailingSeparator) host += '/';
  *hostPath = std::move(host);
  return ERROR_SUCCESS;
}

std::optional<std::u16string> ToWindowsPath(const Layout& layout, std::string_view hostPath) {
  std::string absolute(hostPath);
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return std::nullopt;
    absolute = std::string(cwd) + "/" + absolute;
  }
  const auto parts = HostComponents(absolute);
  const WindowsPath* folder = nullptr;
  WindowsPath driveRoot;
  size_t depth = 0;
  auto consider = [&](const WindowsPath& windowsFolder, const std::string& hostDir) {
    const auto prefix = HostComponents(hostDir);
    // With ">=" a mount beats a drive root at the same host directory, because mounts are
    // considered later. A deeper directory wins otherwise: with /d mounted and drive C at /d/c,
    // the host path /d/c/x becomes C:\x.
    if (StartsWith(parts, prefix) && (folder == nullptr || prefix.size() >= depth)) {
      folder = &windowsFolder;
      depth = prefix.size();
    }
  };
  std::vector<WindowsPath> roots;
  // folder may point into this vector, so it must not reallocate while roots are being added.
  roots.reserve(layout.driveRoots.size());
  for (const auto& [drive, hostDir] : layout.driveRoots) {
    roots.emplace_back();
    roots.back().drive = drive;
    consider(roots.back(), hostDir);
  }
  for (const auto& m : layout.mounts) consider(m.folder, m.hostDir);
  if (folder == nullptr) return std::nullopt;
  WindowsPath result = *folder;
  result.trailingSeparator = false;
  for (size_t i = depth; i < parts.size(); ++i) {
    std::u16string name = text::Utf8ToUtf16(parts[i]);
    // The round trip rejects names that UTF-16 cannot carry unchanged, such as invalid UTF-8.
    // Otherwise the Windows path would lead back to a different host name.
    if (!IsValidComponent(name) || text::Utf16ToUtf8(name) != parts[i]) return std::nullopt;
    result.components.push_back(std::move(name));
  }
  return result.Format();
}

DWORD MapPath(LPCWSTR windowsPath, MappedPath* out) {
  if (windowsPath == nullptr) return ERROR_INVALID_PARAMETER;
  // One snapshot serves both parsing and mapping, so a change by another thread cannot mix two
  // layouts.
  auto layout = CurrentLayout();
  const std::u16string_view path(windowsPath, text::WideLength(windowsPath));
  if (const DWORD error = ParseWindowsPath(path, layout->currentDirectory, &out->windows); error != ERROR_SUCCESS)
    return error;
  return MapPath(*layout, out->windows, &out->host);
}

DWORD ToHostPath(std::u16string_view windowsPath, std::string* hostPath) {
  auto layout = CurrentLayout();
  WindowsPath parsed;
  if (const DWORD error = ParseWindowsPath(windowsPath, layout->currentDirectory, &parsed); error != ERROR_SUCCESS)
    return error;
  return MapPath(*layout, parsed, hostPath);
}

std::optional<std::u16string> ToWindowsPath(std::string_view hostPath) {
  return ToWindowsPath(*CurrentLayout(), hostPath);
}

DWORD MakeHostDirectories(const std::string& hostDir) {
  // The search starts at 1 to skip the leading slash: "/a/b" makes "/a" here and "/a/b" after the
  // loop. The mkdir results are ignored because existing directories are normal; the stat below
  // decides.
  for (size_t slash = hostDir.find('/', 1); slash != std::string::npos; slash = hostDir.find('/', slash + 1))
    mkdir(hostDir.substr(0, slash).c_str(), 0777);
  mkdir(hostDir.c_str(), 0777);
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) return ErrorFromErrno(errno, hostDir);
  return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

}  // namespace zel::file
