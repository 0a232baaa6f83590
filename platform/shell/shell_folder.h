// The shell namespace as far as the system walks it: a path parsed into an item-id list (one
// item per path part), the folder holding its last item, and that item's context menu.
#pragma once

#include "platform/base/win_error.h"
#include "platform/base/win_types.h"
#include "platform/com/com_objects.h"  // E_NOINTERFACE
#include "platform/shell/context_menu.h"
#include "platform/shell/shell_types.h"

inline constexpr GUID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr ULONG SFGAO_FOLDER = 0x20000000u;
inline constexpr ULONG SFGAO_FILESYSTEM = 0x40000000u;
// Path parts longer than this, or paths of more parts, are refused (E_INVALIDARG).
inline constexpr size_t SHELL_MAX_PATH_CHARS = 32767;

struct IEnumIDList;  // shell_namespace.h
struct STRRET;

struct IShellFolder {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // A full path ("C:\dir\file", relative to this folder when it is not the desktop) to a new
  // item-id list from the task allocator (free it with ILFree). HRESULT_FROM_WIN32 of
  // ERROR_FILE_NOT_FOUND for a missing item, E_INVALIDARG for a path that is not a full one.
  virtual HRESULT ParseDisplayName(HWND owner, LPVOID bindContext, LPCWSTR displayName, ULONG* eaten,
                                   LPITEMIDLIST* pidl, ULONG* attributes) = 0;
  // IID_IContextMenu for exactly one child item; E_NOINTERFACE for other interfaces.
  virtual HRESULT GetUIObjectOf(HWND owner, UINT cidl, LPCITEMIDLIST* apidl, const GUID& riid, UINT* reserved,
                                void** object) = 0;
  // The shell's own folders (shell_namespace.h) enumerate, bind and name their items; a
  // file-system folder only binds to those, and answers E_NOTIMPL for the rest.
  virtual HRESULT EnumObjects(HWND, DWORD, IEnumIDList** enumerator) {
    if (enumerator != nullptr) *enumerator = nullptr;
    return E_NOTIMPL;
  }
  virtual HRESULT BindToObject(LPCITEMIDLIST, LPVOID, const GUID&, void** object) {
    if (object != nullptr) *object = nullptr;
    return E_NOTIMPL;
  }
  virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST, DWORD, STRRET*) { return E_NOTIMPL; }

 protected:
  ~IShellFolder() = default;
};

HRESULT SHGetDesktopFolder(IShellFolder** folder);
// IID_IShellFolder of the folder holding the list's last item; *ppidlLast points into pidl.
HRESULT SHBindToParent(LPCITEMIDLIST pidl, const GUID& riid, void** object, LPCITEMIDLIST* ppidlLast);
void ILFree(LPITEMIDLIST pidl);  // NULL is ignored

namespace zel::shell {

inline constexpr WCHAR kShellLibrary[] = u"shell32.dll";
inline constexpr char kBindToParentExport[] = "SHBindToParent";
using PFN_SHBindToParent = HRESULT (*)(LPCITEMIDLIST, const GUID&, void**, LPCITEMIDLIST*);

// Puts shell32.dll with the exports the system resolves at run time into the module table,
// with the system's resource files (system_resource_files.h).
// Static registrars are dropped from static libraries, so hosts (tools, tests) call this.
void RegisterShellModule();

}  // namespace zel::shell
