// SHGetFileInfoW over the file calls, the file classes of the registry and the icon records.
#include "platform/shell/shell_file_info.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/file/find_file.h"
#include "platform/file/path_string.h"
#include "platform/module/icon.h"
#include "platform/shell/file_class.h"
#include "platform/text/case_fold.h"
#include "platform/text/wide_string.h"

using zel::shell::FileClassText;

namespace {

// Fills the record block by block, one for each kind of information the flags request. The file
// attributes are settled first, from the caller or from the file system, and decide whether the
// path is treated as a folder, which steers both the shell attributes and the type name. The
// record is zeroed before that, so fields not asked for read as zero or empty.
constexpr int kSmallIconSize = 16;  // SM_CXSMICON
// Archives the shell's own folder handler opens as folders.
constexpr std::u16string_view kFolderArchiveExtensions[] = {u".zip", u".cab"};

bool IsFolderArchive(std::u16string_view extension) {
  for (const std::u16string_view archive : kFolderArchiveExtensions)
    if (zel::text::EqualsNoCase(extension, archive)) return true;
  return false;
}

bool HasSubfolder(const std::u16string& folder) {
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  // The "." and ".." entries are directories as well and would make an empty folder seem to have
  // subfolders. The search stops at the first real one.
  bool found = false;
  do {
    const std::u16string_view name(data.cFileName);
    found = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != u"." && name != u"..";
  } while (!found && FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

template <size_t N>
void CopyText(std::u16string_view text, WCHAR (&out)[N]) {
  // Longer text is cut to leave room for the terminator: szTypeName has 80 elements, so 80
  // characters or more keep the first 79.
  const size_t length = text.size() < N ? text.size() : N - 1;
  std::memcpy(out, text.data(), length * sizeof(WCHAR));
  out[length] = 0;
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD fileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags) {
  if (pszPath == nullptr || psfi == nullptr || cbFileInfo < sizeof(SHFILEINFOW)) return 0;
  const std::u16string path(pszPath, zel::text::BoundedLength(pszPath, 32767));
  if ((uFlags & SHGFI_USEFILEATTRIBUTES) == 0) {
    fileAttributes = GetFileAttributesW(path.c_str());
    if (fileAttributes == INVALID_FILE_ATTRIBUTES) return 0;
  }
  // Cleared only after the existence check, so a missing path leaves the caller's record
  // untouched.
  std::memset(psfi, 0, sizeof(SHFILEINFOW));
  const bool isFolder = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // This view points into path's buffer, so path must stay alive and unchanged while it is used.
  const std::u16string_view extension = PathFindExtensionW(path.c_str());
  if (uFlags & SHGFI_ATTRIBUTES) {
    if (isFolder) {
      psfi->dwAttributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
      if ((uFlags & SHGFI_USEFILEATTRIBUTES) == 0 && HasSubfolder(path)) psfi->dwAttributes |= SFGAO_HASSUBFOLDER;
    } else {
      psfi->dwAttributes = SFGAO_FILESYSTEM | SFGAO_STREAM;
      if (IsFolderArchive(extension)) psfi->dwAttributes |= SFGAO_FOLDER;
    }
  }
  if (uFlags & SHGFI_DISPLAYNAME) CopyText(PathFindFileNameW(path.c_str()), psfi->szDisplayName);
  // The inner lookup turns the extension into a class name and the outer one reads that class's
  // text. An empty inner result makes the outer return empty without reading the registry.
  if (uFlags & SHGFI_TYPENAME)
    CopyText(isFolder ? std::u16string(u"File folder") : FileClassText(FileClassText(std::u16string(extension))),
             psfi->szTypeName);
  if (uFlags & SHGFI_ICON) {
    // SHGFI_LARGEICON is 0 and cannot be tested for, so large is what remains when the small flag
    // is absent.
    const int size = (uFlags & SHGFI_SMALLICON) ? kSmallIconSize : kSystemIconSize;
    psfi->hIcon =
        reinterpret_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    // Fields filled in above keep their values even though the call reports failure.
    if (psfi->hIcon == nullptr) return 0;
  }
  return 1;
}
