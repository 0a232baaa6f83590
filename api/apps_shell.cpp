// Context menus and the open-file dialog for the apps bridge.
#include "api/apps_shell.h"

#include <algorithm>
#include <memory>
#include <string>

#include "api/apps_utilities.h"
#include "core/bt_utils.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/shell/popup_menu.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_folder.h"
#include "platform/text/case_fold.h"
#include "platform/ui/open_file_dialog.h"

namespace orvapiM {
namespace {

// Asks the shell for a file's context menu and runs the open-file dialog. InvokeShellVerb gets the
// menu from GetShellUIObject, lets it fill a throwaway popup menu, and finds the wanted command by
// reading back each entry's verb. BrowseForFile is independent of both: it chooses a buffer by
// platform, shows the dialog, then completes the chosen name in the caller's buffer. Nothing is
// kept between calls.
constexpr UINT kLastCommandId = 65535;

// On Windows 98 and Me the dialog fills a buffer of its own.
bool DialogUsesOwnBuffer() {
  const PLATFORM_TYPE platform = CBtUtils::GetPlatformType();
  return platform == PLATFORM_WIN98 || platform == PLATFORM_WINME;
}

// Stops at max even without a terminator, so a full buffer is not read past its end.
size_t Length(LPCWSTR s, size_t max) {
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

// Appends "." and the extension (given with or without its dot) to a name whose last part has
// none; false when it would not fit dwLength characters.
bool AppendDefaultExtension(LPWSTR szOutput, DWORD dwLength, LPCWSTR szDefExt) {
  if (szDefExt == nullptr) return true;
  std::u16string extension(szDefExt, Length(szDefExt, MAX_PATH));
  while (!extension.empty() && extension.front() == u'.') extension.erase(0, 1);
  if (extension.empty()) return true;
  std::u16string path(szOutput, Length(szOutput, dwLength));
  const size_t name = path.find_last_of(u"\\/:");
  // Only the part after the last separator is searched. In "C:\my.dir\report" that separator is at
  // 9, so the dot in "my.dir" does not count and "txt" gives "C:\my.dir\report.txt": 20
  // characters, needing dwLength of at least 21.
  if (path.find(u'.', name == std::u16string::npos ? 0 : name + 1) != std::u16string::npos) return true;
  path += u"." + extension;
  if (path.size() + 1 > dwLength) return false;
  path.copy(szOutput, path.size());
  szOutput[path.size()] = 0;
  return true;
}

}  // namespace

HRESULT GetShellUIObject(LPCWSTR szPath, IContextMenu** ppContextMenu) {
  if (ppContextMenu == nullptr) return E_INVALIDARG;
  *ppContextMenu = nullptr;
  if (szPath == nullptr) return E_INVALIDARG;
  HMODULE shell = LoadLibraryW(zel::shell::kShellLibrary);
  if (shell == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  auto bindToParent =
      reinterpret_cast<zel::shell::PFN_SHBindToParent>(GetProcAddress(shell, zel::shell::kBindToParentExport));
  // This result stands if the export is missing; otherwise each later step overwrites it.
  HRESULT hr = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  IShellFolder* desktop = nullptr;
  if (bindToParent != nullptr) hr = SHGetDesktopFolder(&desktop);
  LPITEMIDLIST pidl = nullptr;
  if (desktop != nullptr) {
    hr = desktop->ParseDisplayName(nullptr, nullptr, szPath, nullptr, &pidl, nullptr);
    desktop->Release();
  }
  if (SUCCEEDED(hr) && pidl != nullptr) {
    IShellFolder* parent = nullptr;
    LPCITEMIDLIST child = nullptr;
    // child points into pidl and is not a copy, so pidl has to live until GetUIObjectOf has
    // returned.
    hr = bindToParent(pidl, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child);
    if (SUCCEEDED(hr)) {
      hr =
          parent->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr, reinterpret_cast<void**>(ppContextMenu));
      parent->Release();
    }
  }
  ILFree(pidl);
  FreeLibrary(shell);
  return hr;
}

HRESULT InvokeShellVerb(LPCWSTR szPath, LPCWSTR szVerb, BOOL fInvoke, HWND hWndOwner) {
  if (szVerb == nullptr) return E_INVALIDARG;
  IContextMenu* menu = nullptr;
  HRESULT hr = GetShellUIObject(szPath, &menu);
  if (FAILED(hr)) return hr;
  HMENU popup = CreatePopupMenu();
  // With the first id at 0, a menu id equals the command offset that GetCommandString and
  // InvokeCommand expect.
  hr = popup != nullptr ? menu->QueryContextMenu(popup, 0, 0, kLastCommandId, CMF_NORMAL) : E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) {
    // QueryContextMenu's success code must not survive the search, or a missing verb would look
    // like success.
    hr = E_FAIL;
    for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i) {
      const UINT id = GetMenuItemID(popup, i);
      // GetMenuItemID gives this value for an entry that opens a submenu; commands inside submenus
      // are not searched.
      if (id == 0xFFFFFFFFu) continue;
      WCHAR verb[MAX_PATH] = {};
      if (FAILED(menu->GetCommandString(id, GCS_VERBW, nullptr, reinterpret_cast<LPSTR>(verb), MAX_PATH))) continue;
      if (!zel::text::EqualsNoCase(verb, szVerb)) continue;
      if (!fInvoke) {
        // A position is never negative, so it passes SUCCEEDED: a match in the fourth entry
        // returns 3.
        hr = i;
      } else {
        CMINVOKECOMMANDINFO invoke{};
        invoke.cbSize = sizeof invoke;
        invoke.hwnd = hWndOwner;
        // The command goes by number in place of a verb string, which needs an id that fits 16
        // bits; kLastCommandId keeps it there.
        invoke.lpVerb = MAKEINTRESOURCEA(id);
        invoke.nShow = SW_SHOWNORMAL;
        hr = menu->InvokeCommand(&invoke);
      }
      break;
    }
  }
  if (popup != nullptr) DestroyMenu(popup);
  menu->Release();
  return hr;
}

BOOL BrowseForFile(HWND hWndOwner, LPCWSTR szFilter, LPCWSTR szDefExt, LPWSTR szOutput, DWORD dwLength) {
  if (szOutput == nullptr || dwLength == 0) return FALSE;
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hWndOwner;
  ofn.Flags = OFN_FILEMUSTEXIST;
  WCHAR own[MAX_PATH] = {};
  std::unique_ptr<WCHAR[]> filters;
  const bool ownBuffer = DialogUsesOwnBuffer();
  if (ownBuffer) {
    ofn.lpstrFilter = szFilter;
    ofn.lpstrFile = own;
    ofn.nMaxFile = MAX_PATH;
  } else {
    if (szFilter != nullptr) {
      filters = DuplicateMultiString(szFilter);
      if (filters == nullptr) return FALSE;
    }
    ofn.lpstrFilter = filters.get();
    // The dialog takes its initial file name from this buffer, so the caller must pass a
    // terminated string, empty for no suggestion.
    ofn.lpstrFile = szOutput;
    ofn.nMaxFile = dwLength;
  }
  bool chosen = GetOpenFileNameW(&ofn) != FALSE;
  if (chosen && ownBuffer) {
    // A path cut to the caller's length would name another file.
    const size_t n = Length(own, MAX_PATH);
    chosen = n + 1 <= dwLength;
    if (chosen) {
      std::copy(own, own + n, szOutput);
      szOutput[n] = 0;
    }
  }
  if (chosen) chosen = AppendDefaultExtension(szOutput, dwLength, szDefExt);
  if (!chosen) szOutput[0] = 0;
  return chosen ? TRUE : FALSE;
}

}  // namespace orvapiM
