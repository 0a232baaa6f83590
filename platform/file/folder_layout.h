// Where the Windows name space lives on the host: a root directory per drive letter, folders
// shown from elsewhere (the XDG folders), the known folders and the current directory.
// Tests put the whole layout in a temporary directory with UseSandbox.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/file/windows_path.h"

namespace zel::file {

// The profile folder name inside C:\Users of every layout.
inline constexpr std::u16string_view kProfileName = u"user";

// Drive C and every known folder inside hostRoot, the standard folders created in it, and
// the current directory at C:\.
void UseSandbox(const std::string& hostRoot);
// With VELTRIX_ROOT set, the sandbox at that directory. Otherwise drive C at
// $XDG_DATA_HOME/veltrix/drive_c with local and roaming application data, documents,
// desktop and temp shown from $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_DOCUMENTS_DIR,
// $XDG_DESKTOP_DIR and $TMPDIR (or their usual defaults). This is the layout before any call.
void UseDefaultLayout();

// An empty hostDir removes the drive; false for a drive that is not a letter.
bool SetDriveRoot(char drive, const std::string& hostDir);
std::string DriveRoot(char drive);  // "" when the drive is not mapped
// Shows hostDir as the Windows folder (which need not exist below the drive root); the
// longest matching folder wins. An empty hostDir removes it. False when the path is bad.
bool MountFolder(std::u16string_view windowsFolder, const std::string& hostDir);
// The Windows path of a known folder (a CSIDL, see known_folders.h), and optionally the host
// directory to show there. False for a bad path.
bool SetKnownFolder(int csidl, std::u16string_view windowsPath, const std::string& hostDir = "");
bool SetTempFolder(std::u16string_view windowsPath, const std::string& hostDir = "");

struct Mount {
  WindowsPath folder;
  std::string hostDir;
};

struct Layout {
  std::map<char16_t, std::string> driveRoots;
  std::vector<Mount> mounts;
  std::map<int, std::u16string> knownFolders;  // CSIDL -> full Windows path
  std::u16string tempFolder;                   // no trailing separator
  WindowsPath currentDirectory;
};

// The layout in effect; a consistent snapshot even while another thread changes it.
std::shared_ptr<const Layout> CurrentLayout();
void SetCurrentDirectoryPath(const WindowsPath& directory);

}  // namespace zel::file
