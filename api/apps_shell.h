// The apps bridge's shell utilities: a file's context menu, running one of its commands by
// verb (the file browser's print), and the open-file dialog.
#pragma once

#include "platform/base/win_types.h"
#include "platform/shell/context_menu.h"

namespace orvapiM {

// The context menu of the file at szPath, through its parent folder (SHBindToParent of
// "shell32.dll"); the shell's result (the library's error as an HRESULT when it is missing).
HRESULT GetShellUIObject(LPCWSTR szPath, IContextMenu** ppContextMenu);
// Looks for the command of the file's context menu whose verb is szVerb (ignoring case), from
// the last command to the first. E_FAIL (0x80004005) when there is none; with fInvoke false
// the command's position in the menu; else the result of running it for hWndOwner.
HRESULT InvokeShellVerb(LPCWSTR szPath, LPCWSTR szVerb, BOOL fInvoke, HWND hWndOwner);
// The open-file dialog (the file must exist) with the filter list; a chosen name without
// extension gets szDefExt. 1 with the path in szOutput (dwLength characters, terminator
// included); 0, with szOutput emptied, when nothing was chosen or the path does not fit.
BOOL BrowseForFile(HWND hWndOwner, LPCWSTR szFilter, LPCWSTR szDefExt, LPWSTR szOutput, DWORD dwLength);

}  // namespace orvapiM
