// Local file and folder tests, sizes and listings for the file browser, and the BTNCopy path.
#include "ftp/local_files.h"

#include <string_view>

#include "ftp/bt_file_find.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/file/find_file.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_file_info.h"

namespace {

// Folders deeper than this are not entered, so that a link back up cannot recurse forever.
constexpr UINT kMaxLocalFolderDepth = 64;

// Both walks below depend on leaving these two out: entering "." or ".." would count the same
// folder again or climb out of it.
bool IsDotsName(std::u16string_view name) { return name == u"." || name == u".."; }

ULONGLONG FolderSizeAt(const WString& folder, UINT depth) {
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  // A subfolder that cannot be searched adds nothing, and the total of the others still stands.
  if (find == INVALID_HANDLE_VALUE) return 0;
  ULONGLONG total = 0;
  do {
    const std::u16string_view name(data.cFileName);
    if (IsDotsName(name)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The starting folder has depth 0, so folders down to depth 64 are searched and anything
      // below them is left out of the total.
      if (depth < kMaxLocalFolderDepth) total += FolderSizeAt(folder + u"\\" + data.cFileName, depth + 1);
    } else {
      // The high half is widened before the shift, which would otherwise lose it: high 1 and low 5
      // make 4294967301.
      total += (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return total;
}

void ListEntriesAt(const WString& folder, std::vector<WString>& paths, BOOL fRecursive, UINT* pnFileCount, UINT depth) {
  BtFileFindW finder;
  BOOL more = finder.FindFile((folder + u"\\*").c_str());
  while (more) {
    // The finder moves on before the entry is read, and the answer tells whether another follows.
    // The last entry is therefore still handled after more turns false.
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    const WString path = finder.GetFilePath();
    // A folder is added before its contents, so a parent precedes its children in the list. Paths
    // already in the vector stay.
    paths.push_back(path);
    if (finder.IsDirectory()) {
      if (fRecursive && depth < kMaxLocalFolderDepth) ListEntriesAt(path, paths, fRecursive, pnFileCount, depth + 1);
    } else if (pnFileCount != nullptr) {
      // The same counter goes down through the recursion and is not reset, so the caller sets its
      // starting value.
      ++*pnFileCount;
    }
  }
}

}  // namespace

BOOL IsFolderPath(LPCWSTR pszPath, BOOL* pfHasSubfolders) {
  SHFILEINFOW info;
  const bool shown = pszPath != nullptr && SHGetFileInfoW(pszPath, 0, &info, sizeof(info), SHGFI_ATTRIBUTES) != 0;
  // The attributes are read only after the shell call succeeded, since info is not filled before
  // that.
  const bool isFolder = shown && (info.dwAttributes & SFGAO_FOLDER) != 0 && PathIsDirectoryW(pszPath);
  if (pfHasSubfolders != nullptr) *pfHasSubfolders = isFolder && (info.dwAttributes & SFGAO_HASSUBFOLDER) != 0;
  return isFolder ? TRUE : FALSE;
}

ULONGLONG GetLocalFileSize(LPCWSTR pszPath) {
  if (pszPath == nullptr) return 0;
  // Sharing both reading and writing lets a file be measured while another program has it open for
  // writing.
  const HANDLE file =
      CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER end{};
  // Moving 0 bytes from the end yields the end position, which is the size.
  const BOOL sought = SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END);
  CloseHandle(file);
  return sought && end.QuadPart > 0 ? static_cast<ULONGLONG>(end.QuadPart) : 0;
}

ULONGLONG GetFolderSize(LPCWSTR pszFolder) { return pszFolder != nullptr ? FolderSizeAt(pszFolder, 0) : 0; }

BOOL GetFindFileSize(LPCWSTR pszPath, ULONGLONG* pullSize) {
  if (pszPath == nullptr || pullSize == nullptr) return FALSE;
  WIN32_FIND_DATAW data;
  // The size comes from the directory entry, so the file itself is not opened.
  const HANDLE find = FindFirstFileW(pszPath, &data);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  *pullSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return TRUE;
}

void ListFolderFiles(LPCWSTR pszFolder, std::vector<WString>& arrPaths, BOOL fRecursive, UINT* pnFileCount) {
  // Both listing functions give the same result, so a change to the walk reaches both.
  ListFolderEntries(pszFolder, arrPaths, fRecursive, pnFileCount);
}

void ListFolderEntries(LPCWSTR pszFolder, std::vector<WString>& lstPaths, BOOL fRecursive, UINT* pnFileCount) {
  if (pszFolder != nullptr) ListEntriesAt(pszFolder, lstPaths, fRecursive, pnFileCount, 0);
}

WString GetBtnCopyPath() {
  WCHAR path[MAX_PATH + 1];
  // The registry call counts bytes, not characters, and the size must include room for the
  // terminator.
  DWORD bytes = sizeof(path);
  // A null value name selects the key's default value. The type flag makes other types fail, and
  // each failure gives an empty path.
  if (RegGetValueW(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\BTNCopy", nullptr, RRF_RT_REG_SZ, nullptr, path,
                   &bytes) != 0)
    return WString();
  return path;
}
