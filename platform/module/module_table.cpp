// The module table: registrations by file name, loaded modules by handle with their reference
// counts, the main module, and the log of load requests.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_image.h"
#include "platform/module/system_modules.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"

namespace zel::module {

namespace {

// Handles are lookup keys, not addresses to read through. Ordinary handles are multiples of the
// 0x10000 step, which leaves their low bits clear for the resource-only tags.
constexpr uintptr_t kMainModuleHandle = 0x00400000;
constexpr uintptr_t kFirstModuleHandle = 0x10000000;
constexpr uintptr_t kModuleHandleStep = 0x00010000;
// Resource-only handles carry a low tag bit, as the original loader marks data-file maps.
constexpr uintptr_t kDataFileTag = 1;
constexpr uintptr_t kImageResourceTag = 2;
constexpr DWORD kResourceOnlyFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                     LOAD_LIBRARY_AS_IMAGE_RESOURCE;
// Load refuses a call that carries any bit outside this mask, so a new load flag has to be added
// here as well.
constexpr DWORD kKnownLoadFlags = DONT_RESOLVE_DLL_REFERENCES | kResourceOnlyFlags | LOAD_WITH_ALTERED_SEARCH_PATH |
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                  LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// Shared by the table entry and the handles loaded from it. The set of hidden exports sits beside
// the image because the image itself is const, and it can change while handles are live.
struct Registration {
  std::shared_ptr<const detail::Image> image;
  std::set<std::string> missingExports;
};

// One record per handle; repeated loads raise the count instead of adding records. Holding the
// registration keeps the image alive after its table entry is replaced or erased.
struct Loaded {
  std::u16string key;  // upper-cased file name
  std::shared_ptr<Registration> registration;
  std::u16string path;
  bool resourceOnly = false;
  unsigned references = 0;
};

// The lock guards every other field. The handle counter moves forward only, even across a reset,
// so the value of a freed handle is not given to the next module.
struct Table {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<Registration>> registered;
  std::map<uintptr_t, Loaded> loaded;
  Loaded main;
  uintptr_t nextHandle = kFirstModuleHandle;
  std::vector<LoadRequest> requests;
};

// Both separators count, so "a\b/c.dll" gives "c.dll". A path that ends in a separator gives an
// empty name.
std::u16string_view FileNamePart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string_view FolderPart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

// The loader's name rules: no extension means ".dll", a trailing dot means none at all.
std::u16string ModuleKey(std::u16string_view path) {
  // "C:\a\zelres" becomes "ZELRES.DLL" and "zelres." becomes "ZELRES". An empty name turns into
  // ".DLL", which is why Load tests for empty names itself.
  std::u16string name(FileNamePart(path));
  if (!name.empty() && name.back() == u'.')
    name.pop_back();
  else if (name.find(u'.') == std::u16string::npos)
    name += u".dll";
  return text::Upcase(name);
}

std::u16string ProgramFileName() {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return u"program.exe";
  const std::string path(buffer, static_cast<size_t>(n));
  return text::Utf8ToUtf16(path.substr(path.find_last_of('/') + 1));
}

// Works without the table or its lock, which lets TheTable call it while the table is still being
// built.
Loaded MainModule(std::u16string_view path, Resources resources) {
  Loaded main;
  main.key = ModuleKey(path);
  main.registration = std::make_shared<Registration>();
  main.registration->image = detail::BuildImage(FileNamePart(path), {}, std::move(resources));
  main.path = std::u16string(path);
  main.references = 1;
  return main;
}

Loaded DefaultMainModule() {
  return MainModule(std::u16string(kDefaultInstallFolder) + u"\\" + ProgramFileName(), {});
}

// Registers and loads the system modules once, so GetModuleHandleW finds them as it does in
// any process; their single reference is never released. Lock held or table not shared yet.
void AddSystemModules(Table& t) {
  for (auto& m : detail::SystemModules()) {
    auto registration = std::make_shared<Registration>();
    registration->image = detail::BuildImage(FileNamePart(m.path), std::move(m.exports), {});
    Loaded loaded;
    loaded.key = ModuleKey(m.path);
    loaded.registration = registration;
    loaded.path = m.path;
    loaded.references = 1;
    // The key is read here before the next line moves the record into the loaded map; swapping the
    // two would register the module under a moved-from key.
    t.registered[loaded.key] = std::move(registration);
    t.loaded.emplace(t.nextHandle, std::move(loaded));
    t.nextHandle += kModuleHandleStep;
  }
}

// The static initializer runs once even when several threads arrive together, and the table is
// filled before any of them sees it.
Table& TheTable() {
  static Table* table = [] {
    auto* t = new Table;  // outlives static destructors of callers
    t->main = DefaultMainModule();
    AddSystemModules(*t);
    return t;
  }();
  return *table;
}

// The loaded module behind a handle, the main module for NULL; lock held.
Loaded* FindLoaded(Table& t, HMODULE module) {
  const auto value = reinterpret_cast<uintptr_t>(module);
  if (value == 0 || value == kMainModuleHandle) return &t.main;
  auto it = t.loaded.find(value);
  return it == t.loaded.end() ? nullptr : &it->second;
}

// One lock spans the log entry, the lookup and the reference count, so two threads loading the
// same module end up with one handle and a count of two.
HMODULE Load(LPCWSTR fileName, HANDLE hFile, DWORD flags) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  if (fileName == nullptr || hFile != nullptr || (flags & ~kKnownLoadFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string path(fileName, text::WideLength(fileName));
  // Logged before the lookup so that failed loads show up too, with loaded still false. Calls
  // refused above for bad parameters leave no entry.
  t.requests.push_back({path, flags, false});
  const bool resourceOnly = (flags & kResourceOnlyFlags) != 0;
  const std::u16string key = ModuleKey(path);
  auto reg = t.registered.find(key);
  if (path.empty() || FileNamePart(path).empty() || reg == t.registered.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  t.requests.back().loaded = true;
  // A module can have two live handles, one ordinary and one resource-only, each with its own
  // count. An existing handle is reused even if the name has been registered again since, so the
  // new image is seen only after the old handle is fully freed.
  for (auto& [handle, loaded] : t.loaded) {
    if (loaded.key == key && loaded.resourceOnly == resourceOnly) {
      ++loaded.references;
      return reinterpret_cast<HMODULE>(handle);
    }
  }
  Loaded loaded;
  loaded.key = key;
  loaded.registration = reg->second;
  // With the default main module, "zelres.dll" is recorded as "C:\Program
  // Files\Veltrix\zelres.dll"; a path with a folder is kept as passed.
  loaded.path = FolderPart(path).empty() ? std::u16string(FolderPart(t.main.path)) + u"\\" + path : path;
  loaded.resourceOnly = resourceOnly;
  loaded.references = 1;
  uintptr_t handle = t.nextHandle;
  t.nextHandle += kModuleHandleStep;
  // The tag is added after the counter has advanced, so later handles stay aligned: a data-file
  // load at 0x10010000 returns 0x10010001 and the next module gets 0x10020000. The image-resource
  // tag wins when both kinds of flag are set.
  if (resourceOnly) handle |= (flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) ? kImageResourceTag : kDataFileTag;
  t.loaded.emplace(handle, std::move(loaded));
  return reinterpret_cast<HMODULE>(handle);
}

}  // namespace

namespace detail {
// Returns a shared reference, so the image outlives a FreeLibrary on another thread for as long as
// the caller holds it. Resource-only handles are accepted here, unlike in GetProcAddress.
std::shared_ptr<const Image> ImageOf(HMODULE module) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  const Loaded* loaded = FindLoaded(t, module);
  return loaded ? loaded->registration->image : nullptr;
}
}  // namespace detail

// The image is built before the lock is taken. The fresh registration starts with no hidden
// exports, so earlier SetExportMissing marks do not carry over.
void RegisterModule(std::u16string_view fileName, Exports exports, Resources resources) {
  auto registration = std::make_shared<Registration>();
  registration->image = detail::BuildImage(fileName, std::move(exports), std::move(resources));
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.registered[ModuleKey(fileName)] = std::move(registration);
}

// Only the table's reference goes away; loaded handles still own the registration and keep
// working.
bool UnregisterModule(std::u16string_view fileName) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.registered.erase(ModuleKey(fileName)) > 0;
}

// Acts on the registration now in the table. Handles loaded from it notice at once, while handles
// from an earlier registration of the name do not. The export name is not checked against the
// exports.
bool SetExportMissing(std::u16string_view fileName, std::string_view exportName, bool missing) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.registered.find(ModuleKey(fileName));
  if (it == t.registered.end()) return false;
  if (missing)
    it->second->missingExports.insert(std::string(exportName));
  else
    it->second->missingExports.erase(std::string(exportName));
  return true;
}

void SetMainModule(std::u16string_view windowsPath, Resources resources) {
  Loaded main = MainModule(windowsPath, std::move(resources));
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.main = std::move(main);
}

// Returns a copy, as the log may grow as soon as the lock is released.
std::vector<LoadRequest> LoadRequests() {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.requests;
}

void ClearLoadRequests() {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.requests.clear();
}

// The maps must be emptied before the system modules are added again, or kernel32 would be loaded
// under two handles.
void ResetModuleTable() {
  Loaded main = DefaultMainModule();
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.registered.clear();
  t.loaded.clear();
  t.requests.clear();
  t.main = std::move(main);
  AddSystemModules(t);
}

}  // namespace zel::module

using namespace zel::module;

HMODULE LoadLibraryW(LPCWSTR fileName) { return Load(fileName, nullptr, 0); }
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE hFile, DWORD flags) { return Load(fileName, hFile, flags); }
HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE hFile, DWORD flags) {
  // Null skips the conversion and goes to Load, which reports ERROR_INVALID_PARAMETER.
  if (fileName == nullptr) return Load(nullptr, hFile, flags);
  const std::u16string wide = zel::text::AnsiToWide(fileName);
  return Load(wide.c_str(), hFile, flags);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  const Loaded* loaded = FindLoaded(t, module);
  if (loaded == nullptr || loaded->resourceOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Has to come before the string is built, because an ordinal is not a readable address. A null
  // name also counts as a small integer and ends here.
  if (IS_INTRESOURCE(procName)) {  // ordinals: no module here exports by number
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const std::string name(procName);
  const auto& exports = loaded->registration->image->exports;
  auto it = exports.find(name);
  // An absent name, a null address and an export hidden by SetExportMissing all look the same to
  // the caller. Names are matched case-sensitively.
  if (it == exports.end() || it->second == nullptr || loaded->registration->missingExports.count(name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}

BOOL FreeLibrary(HMODULE module) {
  // Declared before the guard because locals are destroyed in reverse order: the lock is released
  // first, then the image's memory.
  std::shared_ptr<Registration> dropped;  // released outside the lock
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  const auto value = reinterpret_cast<uintptr_t>(module);
  // NULL does not stand for the main module here; it falls through to the lookup and fails with
  // ERROR_INVALID_HANDLE.
  if (value == kMainModuleHandle) return TRUE;  // the program cannot unload itself
  auto it = t.loaded.find(value);
  if (it == t.loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--it->second.references == 0) {
    dropped = std::move(it->second.registration);
    t.loaded.erase(it);
  }
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return reinterpret_cast<HMODULE>(kMainModuleHandle);
  const std::u16string key = ModuleKey(std::u16string_view(moduleName, zel::text::WideLength(moduleName)));
  auto& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  // The main module is compared first, so it wins over a loaded module of the same name.
  if (key == t.main.key) return reinterpret_cast<HMODULE>(kMainModuleHandle);
  for (const auto& [handle, loaded] : t.loaded)
    if (loaded.key == key && !loaded.resourceOnly) return reinterpret_cast<HMODULE>(handle);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::u16string path;
  {
    auto& t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    const Loaded* loaded = FindLoaded(t, module);
    if (loaded == nullptr || loaded->resourceOnly) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    // Copied under the lock so that the caller's buffer is written after the lock is released.
    path = loaded->path;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The size includes the NUL. A 10-character path with size 10 stores 9 characters and returns
  // 10; with size 11 it fits and also returns 10. Only the last error tells these apart, hence the
  // explicit ERROR_SUCCESS below.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), (size - 1) * sizeof(WCHAR));
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.data(), path.size() * sizeof(WCHAR));
  fileName[path.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
