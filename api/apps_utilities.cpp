// The utilities over the platform's code pages, folders and program runner.
#include "api/apps_utilities.h"

#include "core/bt_utils.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/directory_ops.h"
#include "platform/file/known_folders.h"
#include "platform/text/code_page.h"
#include "platform/text/string_safe.h"

namespace orvapiM {
namespace {

// Made, or there already.
bool EnsureFolder(LPCWSTR path) { return CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS; }

bool UserTempFolder(LPWSTR szBuffer) {
  const DWORD n = GetTempPathW(MAX_PATH, szBuffer);
  // GetTempPathW returns the length without terminator on success, but the size it needs when the
  // buffer is too small, so MAX_PATH or more means no path was written.
  return n > 0 && n < static_cast<DWORD>(MAX_PATH) && EnsureFolder(szBuffer);
}

bool LocalAppDataTempFolder(LPWSTR szBuffer) {
  WCHAR folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
    return false;
  // A path that would be cut short fails here, before any folder is created under the wrong name.
  return StringCchPrintfW(szBuffer, MAX_PATH, u"%s\\Temp\\", folder) == S_OK && EnsureFolder(szBuffer);
}

}  // namespace

std::unique_ptr<WCHAR[]> AppsMbToWide(LPCSTR text, UINT codePage) {
  if (text == nullptr) return nullptr;
  // The length of -1 makes the count include the terminator, so empty text gives n = 1 and a valid
  // empty copy, while 0 means failure.
  const int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  auto copy = std::make_unique<WCHAR[]>(static_cast<size_t>(n));
  if (MultiByteToWideChar(codePage, 0, text, -1, copy.get(), n) != n) return nullptr;
  return copy;
}

std::unique_ptr<char[]> AppsWideToMb(LPCWSTR text, UINT codePage) {
  if (text == nullptr) return nullptr;
  // Measured first and converted second, as in AppsMbToWide; n counts bytes, terminator included.
  const int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return nullptr;
  auto copy = std::make_unique<char[]>(static_cast<size_t>(n));
  if (WideCharToMultiByte(codePage, 0, text, -1, copy.get(), n, nullptr, nullptr) != n) return nullptr;
  return copy;
}

std::unique_ptr<WCHAR[]> DuplicateMultiString(LPCWSTR list) {
  if (list == nullptr) return nullptr;
  size_t length = 0;
  // The list ends at the first empty string: two NULs in a row, or a NUL at the start.
  while (length < APPS_MULTI_STRING_MAX_CHARS && !(list[length] == u'\0' && (length == 0 || list[length - 1] == u'\0')))
    ++length;
  if (length == APPS_MULTI_STRING_MAX_CHARS) return nullptr;
  // length is the index of the closing NUL, hence the extra one: for "a", "b" and the end mark it
  // is 4, and 5 characters are copied.
  auto copy = std::make_unique<WCHAR[]>(length + 1);
  std::copy(list, list + length + 1, copy.get());
  return copy;
}

bool GetTempBaseFolder(LPWSTR szBuffer) {
  if (szBuffer == nullptr) return false;
  // The second folder is tried only when the first fails, and overwrites whatever that attempt
  // left in the buffer.
  if (UserTempFolder(szBuffer) || LocalAppDataTempFolder(szBuffer)) return true;
  szBuffer[0] = u'\0';
  return false;
}

WString GetLocalCopyFolder() {
  WCHAR folder[MAX_PATH] = {};
  // The result can be ignored because a failure empties the buffer, so the caller gets an empty
  // string.
  GetTempBaseFolder(folder);
  return folder;
}

bool CreateCopyFolders(LPWSTR szBuffer) {
  WCHAR path[MAX_PATH] = {};
  if (szBuffer == nullptr || !GetTempBaseFolder(path)) return false;
  // The base already ends in a backslash. The names contain "%", so they are appended and not used
  // as a format. CreateDirectoryW makes one level at a time, so the outer folder must come first.
  if (StringCchCatW(path, MAX_PATH, APPS_COPY_FOLDER_1) != S_OK || StringCchCatW(path, MAX_PATH, u"\\") != S_OK ||
      !EnsureFolder(path))
    return false;
  if (StringCchCatW(path, MAX_PATH, APPS_COPY_FOLDER_2) != S_OK || StringCchCatW(path, MAX_PATH, u"\\") != S_OK ||
      !EnsureFolder(path))
    return false;
  const size_t length = std::char_traits<char16_t>::length(path);
  path[length - 1] = u'\0';
  // szBuffer must hold MAX_PATH characters; it is written only once both folders exist.
  StringCchCopyW(szBuffer, MAX_PATH, path);
  return true;
}

BOOL RunControlPanelApplet() {
  WCHAR system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  // A value of MAX_PATH or more is the size needed, not a length, and the buffer then holds no
  // usable path.
  if (n == 0 || n >= static_cast<UINT>(MAX_PATH)) return FALSE;
  const WString folder(system, n);
  // The applet by its full path in the system folder, never found through a search.
  const WString command = u"Control_RunDLL \"" + folder + u"\\ZELCPL.cpl\"";
  return CBtUtils::RunDLLCommandAndWait(command.c_str(), (folder + u"\\shell32.dll").c_str(), 0, FALSE);
}

}  // namespace orvapiM
