// HostFilePath over the file layer's name space.
#include "tools/zelcfg/host_file_path.h"

#include <filesystem>

#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"

namespace zelcfg {

HostFilePath::~HostFilePath() {
  if (m_mounted) zel::file::MountFolder(m_mountFolder, "");
}

bool HostFilePath::Resolve(const std::string& file, WString* windowsPath, std::string* error) {
  const std::filesystem::path given(file);
  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::canonical(given.has_parent_path() ? given.parent_path() : std::filesystem::path("."), ec);
  if (ec || !std::filesystem::is_directory(folder, ec) || !given.has_filename()) {
    *error = "no folder for '" + file + "' here";
    return false;
  }
  const std::u16string name = zel::text::Utf8ToUtf16(given.filename().string());
  if (std::optional<std::u16string> shown = zel::file::ToWindowsPath(folder.string())) {
    *windowsPath = *shown + (shown->ends_with(u'\\') ? u"" : u"\\") + name;
    return true;
  }
  if (m_mounted || !zel::file::MountFolder(m_mountFolder, folder.string())) {
    *error = "the folder of '" + file + "' has no Windows path";
    return false;
  }
  m_mounted = true;
  *windowsPath = m_mountFolder + u"\\" + name;
  return true;
}

}  // namespace zelcfg
