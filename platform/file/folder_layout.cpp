// The folder layout: its two standard forms (a sandbox directory, or drive C plus the XDG
// folders), the calls that change it, and the standard folders it creates.
#include "platform/file/folder_layout.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/base/win_error.h"
#include "platform/file/known_folders.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"

namespace zel::file {

namespace {

// Builds folder layouts and swaps them in as the one shared by the whole process. UseSandbox,
// UseDefaultLayout and a CurrentLayout call that finds none set build a Layout, create its
// unmounted standard folders on the host and then install it. The setters go through Modify, which
// edits a copy and publishes it under the mutex, so readers keep the snapshot they hold. Code that
// runs before a layout is installed has to take it as an argument, since asking for the current
// one would start building the default again.
std::u16string Profile() { return u"C:\\Users\\" + std::u16string(kProfileName); }

struct StandardFolder {
  int csidl;
  std::u16string path;
};
const std::vector<StandardFolder>& StandardFolders() {
  static const std::vector<StandardFolder> folders = {
      {CSIDL_PERSONAL, Profile() + u"\\Documents"},
      {CSIDL_DESKTOPDIRECTORY, Profile() + u"\\Desktop"},
      {CSIDL_APPDATA, Profile() + u"\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, Profile() + u"\\AppData\\Local"},
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {CSIDL_WINDOWS, u"C:\\Windows"},
      {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
      {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
      {CSIDL_PROGRAMS, Profile() + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
  };
  return folders;
}
std::u16string TempFolder() { return Profile() + u"\\AppData\\Local\\Temp"; }

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const std::string value = Env(name);
  return value.empty() || value[0] != '/' ? fallback : value;  // XDG ignores relative values
}

// Anchors a relative directory at the host's current directory now, so a later chdir does not move
// it. If getcwd fails the path stays relative. Trailing slashes are dropped, but "/" itself
// survives.
std::string Absolute(std::string dir) {
  if (!dir.empty() && dir[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) dir = std::string(cwd) + "/" + dir;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

WindowsPath DriveRootPath(char16_t drive) {
  WindowsPath p;
  p.drive = drive;
  return p;
}

// Takes only paths of three or more characters with a colon in second place, so "C:" and "Docs"
// are refused whatever the parser makes of them.
bool Parse(std::u16string_view path, WindowsPath* out) {
  return ParseWindowsPath(path, DriveRootPath(u'C'), out) == ERROR_SUCCESS && path.size() >= 3 && path[1] == u':';
}

void SetMount(Layout& layout, const WindowsPath& folder, const std::string& hostDir) {
  // Containment together with an equal number of components means the same folder, so mounts above
  // and below it stay. Erasing first keeps one mount per folder and makes an empty hostDir a plain
  // removal.
  std::erase_if(layout.mounts, [&](const Mount& m) {
    return IsWithin(m.folder, folder) && m.folder.components.size() == folder.components.size();
  });
  if (!hostDir.empty()) layout.mounts.push_back({folder, Absolute(hostDir)});
}

void SetMount(Layout& layout, std::u16string_view folder, const std::string& hostDir) {
  WindowsPath parsed;
  if (Parse(folder, &parsed)) SetMount(layout, parsed, hostDir);
}

Layout StandardFoldersIn(const std::string& driveC) {
  Layout layout;
  layout.driveRoots[u'C'] = Absolute(driveC);
  for (const auto& f : StandardFolders()) layout.knownFolders[f.csidl] = f.path;
  layout.tempFolder = TempFolder();
  layout.currentDirectory = DriveRootPath(u'C');
  return layout;
}

Layout XdgLayout() {
  const std::string home = Env("HOME").empty() ? "/tmp" : Env("HOME");
  const std::string data = EnvOr("XDG_DATA_HOME", home + "/.local/share");
  // This drive root lies inside the data directory mounted just below. Lookups in both directions
  // take the deepest match, so the two can overlap.
  Layout layout = StandardFoldersIn(data + "/veltrix/drive_c");
  SetMount(layout, layout.knownFolders[CSIDL_LOCAL_APPDATA], data);
  SetMount(layout, layout.knownFolders[CSIDL_APPDATA], EnvOr("XDG_CONFIG_HOME", home + "/.config"));
  SetMount(layout, layout.knownFolders[CSIDL_PERSONAL], EnvOr("XDG_DOCUMENTS_DIR", home + "/Documents"));
  SetMount(layout, layout.knownFolders[CSIDL_DESKTOPDIRECTORY], EnvOr("XDG_DESKTOP_DIR", home + "/Desktop"));
  // The temp folder is below the local application data folder, yet its deeper mount wins:
  // Temp\a.txt goes to $TMPDIR/a.txt, not to $XDG_DATA_HOME/Temp/a.txt.
  SetMount(layout, layout.tempFolder, EnvOr("TMPDIR", "/tmp"));
  return layout;
}

Layout DefaultLayout() {
  const std::string root = Env("VELTRIX_ROOT");
  Layout layout = root.empty() ? XdgLayout() : StandardFoldersIn(root);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) {
    // The current directory starts where the program was started, when that is inside.
    if (auto current = ToWindowsPath(layout, cwd))
      ParseWindowsPath(*current, layout.currentDirectory, &layout.currentDirectory);
  }
  return layout;
}

// A fresh Windows install has its standard folders; folders shown from the host are the
// host's to have or not.
void CreateStandardFolders(const Layout& layout) {
  std::vector<std::u16string> folders{layout.tempFolder};
  for (const auto& [csidl, path] : layout.knownFolders) folders.push_back(path);
  for (const auto& path : folders) {
    WindowsPath parsed;
    if (!Parse(path, &parsed)) continue;
    // A folder at or below a mount counts as the host's. In the XDG form that leaves ProgramData,
    // Windows, System32 and Program Files to create under drive C; a sandbox has no mounts, so all
    // its folders are made.
    const bool mounted = std::any_of(layout.mounts.begin(), layout.mounts.end(),
                                     [&](const Mount& m) { return IsWithin(m.folder, parsed); });
    std::string host;
    if (!mounted && MapPath(layout, parsed, &host) == ERROR_SUCCESS) MakeHostDirectories(host);
  }
}

struct State {
  std::mutex lock;
  std::shared_ptr<const Layout> layout;
};
State& TheState() {
  static State* state = new State;  // outlives static destructors of callers
  return *state;
}

// Makes the layout current (unless one already is and replace is false) and creates its
// standard folders.
void Install(Layout layout, bool replace) {
  auto fresh = std::make_shared<const Layout>(std::move(layout));
  CreateStandardFolders(*fresh);
  auto& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  // With replace false, two threads may both have built a default. The first one stored stays and
  // the other is dropped.
  if (replace || !s.layout) s.layout = std::move(fresh);
}

// Copy on write: the published Layout is never altered in place, and the lock is held from copy to
// swap so that concurrent changes are not lost. The change runs under that lock, so it must not
// call CurrentLayout or Modify, which would lock the same non-recursive mutex again.
template <class Change>
void Modify(Change change) {
  CurrentLayout();  // the default layout first, when nothing was set yet
  auto& s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  auto copy = std::make_shared<Layout>(*s.layout);
  change(*copy);
  s.layout = std::move(copy);
}

}  // namespace

std::shared_ptr<const Layout> CurrentLayout() {
  auto& s = TheState();
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (s.layout) return s.layout;
  }
  // The lock is released before this call because Install takes it too. Afterwards a layout is
  // set, whether by this thread or by another that got there first.
  Install(DefaultLayout(), false);
  std::lock_guard<std::mutex> g(s.lock);
  return s.layout;
}

void UseSandbox(const std::string& hostRoot) { Install(StandardFoldersIn(hostRoot), true); }
void UseDefaultLayout() { Install(DefaultLayout(), true); }

bool SetDriveRoot(char drive, const std::string& hostDir) {
  if (!((drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z'))) return false;
  // Roots are keyed by capital letter: 'd' becomes 'd' - 'a' + 'A' = 'D'.
  const char16_t letter = static_cast<char16_t>(drive >= 'a' ? drive - 'a' + 'A' : drive);
  Modify([&](Layout& l) {
    if (hostDir.empty())
      l.driveRoots.erase(letter);
    else
      l.driveRoots[letter] = Absolute(hostDir);
  });
  return true;
}

std::string DriveRoot(char drive) {
  // A character that is not a letter is looked up unchanged and finds nothing, since SetDriveRoot
  // admits letters only.
  const char16_t letter = static_cast<char16_t>(drive >= 'a' && drive <= 'z' ? drive - 'a' + 'A' : drive);
  auto layout = CurrentLayout();
  auto it = layout->driveRoots.find(letter);
  return it == layout->driveRoots.end() ? "" : it->second;
}

bool MountFolder(std::u16string_view windowsFolder, const std::string& hostDir) {
  WindowsPath folder;
  if (!Parse(windowsFolder, &folder)) return false;
  Modify([&](Layout& l) { SetMount(l, folder, hostDir); });
  return true;
}

bool SetKnownFolder(int csidl, std::u16string_view windowsPath, const std::string& hostDir) {
  WindowsPath folder;
  if (!Parse(windowsPath, &folder)) return false;
  folder.trailingSeparator = false;
  Modify([&](Layout& l) {
    // Flag bits are stripped from the key, so 0x8005 (CSIDL_FLAG_CREATE with CSIDL_PERSONAL) sets
    // entry 0x0005.
    l.knownFolders[csidl & ~CSIDL_FLAG_MASK] = folder.Format();
    // Without a hostDir, an existing mount on the folder stays as it is.
    if (!hostDir.empty()) SetMount(l, folder, hostDir);
  });
  return true;
}

bool SetTempFolder(std::u16string_view windowsPath, const std::string& hostDir) {
  WindowsPath folder;
  if (!Parse(windowsPath, &folder)) return false;
  // GetTempPathW appends its own backslash, so the stored path must not end in one.
  folder.trailingSeparator = false;
  Modify([&](Layout& l) {
    l.tempFolder = folder.Format();
    if (!hostDir.empty()) SetMount(l, folder, hostDir);
  });
  return true;
}

void SetCurrentDirectoryPath(const WindowsPath& directory) {
  Modify([&](Layout& l) {
    l.currentDirectory = directory;
    l.currentDirectory.trailingSeparator = false;
  });
}

}  // namespace zel::file
