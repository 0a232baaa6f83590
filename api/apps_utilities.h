// The apps bridge's small utilities: text copies in a code page, lists of strings, the local
// folders the file browser copies through, and the package's control-panel applet.
#pragma once

#include <memory>

#include "platform/base/win_types.h"

namespace orvapiM {

// The longest list of strings DuplicateMultiString copies, terminators included.
inline constexpr size_t APPS_MULTI_STRING_MAX_CHARS = 32768;
inline constexpr WCHAR APPS_COPY_FOLDER_1[] = u"BTN%Copy%1";
inline constexpr WCHAR APPS_COPY_FOLDER_2[] = u"BTN%Copy%2";

// Newly made converted copies; no input, or text that does not convert, gives none.
std::unique_ptr<WCHAR[]> AppsMbToWide(LPCSTR text, UINT codePage);
std::unique_ptr<char[]> AppsWideToMb(LPCWSTR text, UINT codePage);
// A copy of a list of strings ended by an empty string; none for no list or one that does
// not end within APPS_MULTI_STRING_MAX_CHARS.
std::unique_ptr<WCHAR[]> DuplicateMultiString(LPCWSTR list);

// The user's temporary folder (created when missing) with a trailing backslash, else the
// "Temp" folder of the user's local application data. Both are the user's own: the shared
// "C:\temp\" and the current directory are never used. False, with the buffer emptied, when
// neither can be had. szBuffer holds MAX_PATH characters.
bool GetTempBaseFolder(LPWSTR szBuffer);
WString GetLocalCopyFolder();
// "BTN%Copy%1\" in the temporary base folder, and "BTN%Copy%2\" in that, both created; the
// buffer ends up with the inner folder's path without its backslash. False when a folder
// cannot be made or the path would not fit MAX_PATH.
bool CreateCopyFolders(LPWSTR szBuffer);

// The package's control-panel applet, from the system folder, through the system's runner.
BOOL RunControlPanelApplet();

}  // namespace orvapiM
