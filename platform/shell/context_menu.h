// A file's context menu: the commands for its type, named by language-neutral verbs ("open",
// "print", "properties"); invoking one records a shell action and runs nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr UINT CMF_NORMAL = 0x00000000;
inline constexpr UINT CMF_DEFAULTONLY = 0x00000001;
inline constexpr UINT GCS_VERBA = 0x00000000;
inline constexpr UINT GCS_VALIDATEA = 0x00000002;
inline constexpr UINT GCS_VERBW = 0x00000004;
inline constexpr UINT GCS_VALIDATEW = 0x00000006;
inline constexpr UINT GCS_UNICODE = 0x00000004;

constexpr HRESULT MAKE_HRESULT(ULONG severity, ULONG facility, ULONG code) {
  return static_cast<HRESULT>((severity << 31) | (facility << 16) | (code & 0xFFFFu));
}
inline LPCSTR MAKEINTRESOURCEA(UINT id) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id & 0xFFFFu)); }

struct CMINVOKECOMMANDINFO {
  DWORD cbSize;
  DWORD fMask;
  HWND hwnd;
  LPCSTR lpVerb;  // a verb, or MAKEINTRESOURCEA(command offset)
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  DWORD dwHotKey;
  HANDLE hIcon;
};

struct IContextMenu {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Inserts the commands from position indexMenu with ids idCmdFirst + offset, leaving out
  // those past idCmdLast; the result's code is the largest offset used plus 1.
  virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) = 0;
  // E_INVALIDARG for an unknown command or verb or a bad block; else S_OK.
  virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
  // The verb of command offset idCmd (GCS_VERBA/W, NUL-terminated within cchMax, else
  // ERROR_INSUFFICIENT_BUFFER as an HRESULT), or S_OK/S_FALSE for GCS_VALIDATEA/W.
  virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT* reserved, LPSTR name, UINT cchMax) = 0;

 protected:
  ~IContextMenu() = default;
};

namespace zel::shell {

// One command; an empty verb is a separator.
struct ContextMenuVerb {
  std::string verb;
  std::u16string text;
};

// The commands for files whose extension is `extension` (".txt", compared ignoring case);
// "" sets those of files of any other type, "\\" those of folders. Replaces earlier settings.
void SetContextMenuVerbs(std::u16string_view extension, std::vector<ContextMenuVerb> verbs);
// Back to the built-in table: open and print for documents and pictures, open for other
// files, open and explore for folders, each followed by properties.
void ResetContextMenuVerbs();

// The context menu of one existing file or folder, with one reference.
IContextMenu* CreateItemContextMenu(std::u16string path, bool isFolder);

}  // namespace zel::shell
