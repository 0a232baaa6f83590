// Shell folders over the file system: item-id lists of path parts and the folder objects that
// read them back.
#include "platform/shell/shell_folder.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/com/ref_counted.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/file/task_memory.h"
#include "platform/module/module_registry.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/system_resource_files.h"

namespace {

// Converts between paths and item-id lists: SplitPath and BuildList encode the parts of a name,
// while ReadList and Join restore a path. A folder object holds only its own path;
// ParseDisplayName makes lists relative to it, and GetUIObjectOf resolves such a list to an
// existing item and creates its context menu. SHBindToParent divides a full list into a new folder
// object and a pointer to the last item. Lists are allocated with CoTaskMemAlloc and released
// through ILFree.
std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsFullPath(std::u16string_view path) {
  return (path.size() >= 2 && path[1] == u':') || (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\');
}

LPITEMIDLIST BuildList(const std::vector<std::u16string>& parts) {
  // Starts with the two bytes of the end mark. For "C:" and "a" the sum is 2 + (2 + 4) + (2 + 2) =
  // 12 bytes.
  size_t bytes = sizeof(USHORT);
  for (const auto& part : parts) bytes += sizeof(USHORT) + part.size() * sizeof(WCHAR);
  auto* list = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
  if (list == nullptr) return nullptr;
  BYTE* at = list;
  for (const auto& part : parts) {
    // The count includes its own two bytes, so adding it to an item's address gives the next item.
    const auto cb = static_cast<USHORT>(sizeof(USHORT) + part.size() * sizeof(WCHAR));
    std::memcpy(at, &cb, sizeof cb);
    std::memcpy(at + sizeof cb, part.data(), part.size() * sizeof(WCHAR));
    at += cb;
  }
  // A count of zero ends the list; without it ReadList would run past the allocation.
  std::memset(at, 0, sizeof(USHORT));
  return reinterpret_cast<LPITEMIDLIST>(list);
}

USHORT ItemBytes(const BYTE* item) {
  USHORT cb;
  // Copied out rather than read through a USHORT pointer, so the item may have any alignment.
  std::memcpy(&cb, item, sizeof cb);
  return cb;
}

// The path parts of a list this layer built (every item is its own count plus the name).
std::vector<std::u16string> ReadList(LPCITEMIDLIST list) {
  std::vector<std::u16string> parts;
  const auto* at = reinterpret_cast<const BYTE*>(list);
  // Stopping below two ends at the zero count and also keeps the subtraction in the body from
  // wrapping. A count of 6 yields two characters.
  for (USHORT cb = ItemBytes(at); cb >= sizeof(USHORT); cb = ItemBytes(at)) {
    std::u16string part((cb - sizeof(USHORT)) / sizeof(WCHAR), u'\0');
    std::memcpy(part.data(), at + sizeof(USHORT), part.size() * sizeof(WCHAR));
    parts.push_back(std::move(part));
    at += cb;
  }
  return parts;
}

std::u16string Join(const std::u16string& folder, const std::vector<std::u16string>& parts) {
  std::u16string path = folder;
  for (const auto& part : parts) {
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += part;
  }
  // A drive alone names its root folder.
  if (path.size() == 2 && path[1] == u':') path += u'\\';
  return path;
}

class FileSystemFolder final : public zel::com::RefCounted<FileSystemFolder, IShellFolder> {
 public:
  explicit FileSystemFolder(std::u16string path) : m_path(std::move(path)) {}

  HRESULT ParseDisplayName(HWND, LPVOID, LPCWSTR displayName, ULONG* eaten, LPITEMIDLIST* pidl,
                           ULONG* attributes) override {
    if (pidl == nullptr) return E_INVALIDARG;
    *pidl = nullptr;
    if (displayName == nullptr) return E_INVALIDARG;
    const std::u16string_view name(displayName);
    // The desktop has no path to put before a relative name, so it accepts full paths only.
    if (name.size() > SHELL_MAX_PATH_CHARS || (m_path.empty() && !IsFullPath(name))) return E_INVALIDARG;
    const std::vector<std::u16string> parts = SplitPath(name);
    if (parts.empty()) return E_INVALIDARG;
    // The existence check uses the joined path, but the list built below holds only the parts of
    // the given name, relative to this folder.
    const DWORD fileAttributes = GetFileAttributesW(Join(m_path, parts).c_str());
    if (fileAttributes == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    *pidl = BuildList(parts);
    if (*pidl == nullptr) return E_OUTOFMEMORY;
    if (eaten != nullptr) *eaten = static_cast<ULONG>(name.size());
    // On entry the bits say what the caller asks about, and the mask leaves those that hold:
    // asking for folder and file system on a plain file leaves SFGAO_FILESYSTEM.
    if (attributes != nullptr)
      *attributes &= SFGAO_FILESYSTEM | ((fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? SFGAO_FOLDER : 0);
    return S_OK;
  }

  HRESULT GetUIObjectOf(HWND, UINT cidl, LPCITEMIDLIST* apidl, const GUID& riid, UINT*, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    // A menu serves exactly one item, so several at once are refused.
    if (cidl != 1 || apidl == nullptr || apidl[0] == nullptr) return E_INVALIDARG;
    if (!(riid == IID_IContextMenu)) return E_NOINTERFACE;
    // The list may hold more than one part, so the desktop can resolve a full list from
    // ParseDisplayName directly.
    const std::u16string path = Join(m_path, ReadList(apidl[0]));
    const DWORD fileAttributes = GetFileAttributesW(path.c_str());
    if (fileAttributes == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    *object = zel::shell::CreateItemContextMenu(path, (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    return S_OK;
  }

  // Only the desktop holds the shell's own folders (shell_namespace.h).
  HRESULT BindToObject(LPCITEMIDLIST pidl, LPVOID, const GUID& riid, void** object) override {
    if (object != nullptr) *object = nullptr;
    if (!m_path.empty() || !zel::shell::IsNamespaceList(pidl)) return E_NOTIMPL;
    return zel::shell::BindNamespaceList(pidl, riid, object);
  }

 private:
  friend class zel::com::RefCounted<FileSystemFolder, IShellFolder>;  // the last release deletes it
  ~FileSystemFolder() = default;

  std::u16string m_path;  // empty for the desktop
};

}  // namespace

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  if (folder == nullptr) return E_INVALIDARG;
  *folder = new FileSystemFolder(u"");
  return S_OK;
}

HRESULT SHBindToParent(LPCITEMIDLIST pidl, const GUID& riid, void** object, LPCITEMIDLIST* ppidlLast) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (ppidlLast != nullptr) *ppidlLast = nullptr;
  if (pidl == nullptr) return E_INVALIDARG;
  if (zel::shell::IsNamespaceList(pidl)) return zel::shell::BindNamespaceParent(pidl, riid, object, ppidlLast);
  if (!(riid == IID_IShellFolder)) return E_NOINTERFACE;
  std::vector<std::u16string> parts = ReadList(pidl);
  if (parts.empty()) return E_INVALIDARG;
  const auto* last = reinterpret_cast<const BYTE*>(pidl);
  for (size_t i = 0; i + 1 < parts.size(); ++i) last += ItemBytes(last);
  parts.pop_back();
  *object = static_cast<IShellFolder*>(new FileSystemFolder(parts.empty() ? std::u16string() : Join(u"", parts)));
  if (ppidlLast != nullptr) *ppidlLast = reinterpret_cast<LPCITEMIDLIST>(last);
  return S_OK;
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

namespace zel::shell {

void RegisterShellModule() {
  module::RegisterModule(kShellLibrary, {{kBindToParentExport, module::AsFarProc(&SHBindToParent)}});
  RegisterSystemResourceFiles();
}

}  // namespace zel::shell
