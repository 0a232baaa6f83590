// LocalFolderPath over the file layer's name space: its own mapping first, else the folder
// shown as "C:\zelcfg-get" while the command runs.
#include "tools/zelcfg/local_folder_path.h"

#include <filesystem>

#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"

namespace zelcfg {
namespace {
// Turns a folder named by the user into a path that the Windows-style file calls accept. A Windows
// path is only checked; a host path is made canonical, then translated by an existing mapping or,
// failing that, mounted at this fixed folder. A successful mount is remembered in m_mounted, and
// the destructor uses that to undo it.
constexpr char16_t kMountFolder[] = u"C:\\zelcfg-get";

// A separator must follow the colon: "C:\x" passes, while "C:" and "C:x" are treated as host
// paths.
bool IsWindowsPath(const std::string& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}
}  // namespace

LocalFolderPath::~LocalFolderPath() {
  if (!m_mounted.empty()) zel::file::MountFolder(m_mounted, "");
}

bool LocalFolderPath::Resolve(const std::string& folder, WString* windowsPath, std::string* error) {
  *error = "no folder '" + folder + "' here";
  if (IsWindowsPath(folder)) {
    const WString path = zel::text::Utf8ToUtf16(folder);
    const DWORD dwAttributes = GetFileAttributesW(path.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    *windowsPath = path;
    return true;
  }
  std::error_code ec;
  // Fails for a missing folder and resolves relative parts and links, so the mapping sees one
  // absolute spelling.
  const std::filesystem::path host = std::filesystem::canonical(folder, ec);
  if (ec || !std::filesystem::is_directory(host, ec)) return false;
  if (std::optional<std::u16string> path = zel::file::ToWindowsPath(host.string())) {
    *windowsPath = *path;
    return true;
  }
  // One object holds one mount; reusing the name for another folder would change what an already
  // returned path shows.
  if (!m_mounted.empty() || !zel::file::MountFolder(kMountFolder, host.string())) {
    *error = "the folder '" + folder + "' has no Windows path";
    return false;
  }
  m_mounted = kMountFolder;
  *windowsPath = m_mounted;
  return true;
}

}  // namespace zelcfg
