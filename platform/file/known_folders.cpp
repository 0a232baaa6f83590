// Known folders, the temp, Windows and system folders from the folder layout.
#include "platform/file/known_folders.h"

#include <sys/stat.h>

#include <cstring>
#include <optional>

#include "platform/base/win_error.h"
#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/file/string_out.h"
#include "platform/file/task_memory.h"

using namespace zel::file;

namespace {

// Answers the Windows folder queries from the current layout. The CSIDL is the common key: the
// table turns a FOLDERID into one, FolderOf looks it up, and the two shell calls let Verify check
// or create the host directory before the path goes out. The temp, Windows and system folder calls
// skip that check, so they can name a folder the host does not have.
struct KnownFolderId {
  const KNOWNFOLDERID* id;
  int csidl;
};
constexpr KnownFolderId kKnownFolderIds[] = {
    {&FOLDERID_Documents, CSIDL_PERSONAL},          {&FOLDERID_Desktop, CSIDL_DESKTOPDIRECTORY},
    {&FOLDERID_RoamingAppData, CSIDL_APPDATA},      {&FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA},
    {&FOLDERID_ProgramData, CSIDL_COMMON_APPDATA},  {&FOLDERID_Windows, CSIDL_WINDOWS},
    {&FOLDERID_System, CSIDL_SYSTEM},               {&FOLDERID_ProgramFiles, CSIDL_PROGRAM_FILES},
};

std::optional<std::u16string> FolderOf(int csidl) {
  auto layout = CurrentLayout();
  auto it = layout->knownFolders.find(csidl);
  if (it == layout->knownFolders.end()) return std::nullopt;
  // Returns a copy, because the snapshot that owns the string may be freed once this function
  // ends.
  return it->second;
}

// S_OK when the folder is there (made now when create), otherwise the error for a missing one.
HRESULT Verify(const std::u16string& folder, bool create, HRESULT missing) {
  std::string host;
  if (ToHostPath(folder, &host) != ERROR_SUCCESS) return missing;
  struct stat st;
  // stat follows links, so a link to a directory passes, while a plain file of that name does not.
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return S_OK;
  if (create && MakeHostDirectories(host) == ERROR_SUCCESS) return S_OK;
  return missing;
}

UINT FolderTo(int csidl, LPWSTR buffer, UINT size) {
  const auto folder = FolderOf(csidl);
  return folder ? CopyOut(*folder, buffer, size) : 0;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD flags, LPWSTR path) {
  if (path == nullptr || flags > SHGFP_TYPE_DEFAULT) return E_INVALIDARG;
  // Emptied before the lookup, so each later failure leaves an empty string in the buffer.
  path[0] = 0;
  // Flags share the number with the folder: 0x8005 & ~0xFF00 is 0x0005, CSIDL_PERSONAL.
  const auto folder = FolderOf(csidl & ~CSIDL_FLAG_MASK);
  if (!folder) return E_INVALIDARG;
  if (!(csidl & CSIDL_FLAG_DONT_VERIFY)) {
    if (const HRESULT hr = Verify(*folder, (csidl & CSIDL_FLAG_CREATE) != 0, E_FAIL); FAILED(hr)) return hr;
  }
  CopyOut(*folder, path, MAX_PATH);
  return S_OK;
}

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE, PWSTR* path) {
  if (path == nullptr) return E_INVALIDARG;
  *path = nullptr;
  std::optional<std::u16string> folder;
  for (const auto& known : kKnownFolderIds)
    if (*known.id == id) folder = FolderOf(known.csidl);
  if (!folder) return E_INVALIDARG;
  if (!(flags & KF_FLAG_DONT_VERIFY)) {
    const HRESULT missing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (const HRESULT hr = Verify(*folder, (flags & KF_FLAG_CREATE) != 0, missing); FAILED(hr)) return hr;
  }
  // Counts the terminating NUL: "C:\Windows" has 10 characters, so 11 * 2 = 22 bytes. The caller
  // owns the block and frees it with CoTaskMemFree.
  const size_t bytes = (folder->size() + 1) * sizeof(WCHAR);
  *path = static_cast<PWSTR>(CoTaskMemAlloc(bytes));
  if (*path == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*path, folder->c_str(), bytes);
  return S_OK;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  return CopyOut(CurrentLayout()->tempFolder + u"\\", buffer, bufferLength);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return FolderTo(CSIDL_WINDOWS, buffer, size); }
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return FolderTo(CSIDL_SYSTEM, buffer, size); }
