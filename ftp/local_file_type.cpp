// File type names, type icons and associated programs of local files.
#include "ftp/local_file_type.h"

#include <string_view>

#include "core/res_string.h"
#include "platform/file/crt_path.h"
#include "platform/file/file_types.h"
#include "platform/shell/find_executable.h"
#include "platform/shell/shell_file_info.h"
#include "platform/text/wide_string.h"

namespace {

// The text from the first "." of the name; empty without one.
WString ExtensionOf(LPCWSTR pszFileName) {
  const std::u16string_view name(pszFileName, zel::text::BoundedLength(pszFileName, MAX_PATH));
  // The first dot counts, not the last: "a.tar.gz" gives ".tar.gz".
  const size_t dot = name.find(u'.');
  return dot == std::u16string_view::npos ? WString() : WString(name.substr(dot));
}

}  // namespace

WString GetFileTypeName(LPCWSTR pszFileName, BOOL fIsFolder) {
  if (fIsFolder) return LoadResourceString(IDS_FILE_FOLDER_TYPE, u"File Folder");
  const WString suffix = LoadResourceString(IDS_FILE_TYPE_SUFFIX, u" File");
  const WString extension = pszFileName != nullptr ? ExtensionOf(pszFileName) : WString();
  // A suffix of blanks only makes the search return npos; the smaller value turns that into an
  // empty result, where substr would throw. " File" gives "File".
  if (extension.empty()) return suffix.substr(std::min(suffix.find_first_not_of(u' '), suffix.size()));
  SHFILEINFOW info{};
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the text and the given attributes and does not
  // need the file to exist, so the bare extension is enough.
  if (SHGetFileInfoW(extension.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                     SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) != 0 &&
      info.szTypeName[0] != 0)
    return info.szTypeName;
  // The extension holds at least its dot, so dropping one character is valid. ".txt" becomes "TXT"
  // and then "TXT File".
  WString upper = extension.substr(1);
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  return upper + suffix;
}

HICON GetFileTypeIcon(LPCWSTR pszFileName, BOOL fSmall, BOOL fRequireExtension) {
  if (pszFileName == nullptr) return nullptr;
  WString extension = ExtensionOf(pszFileName);
  if (extension.empty()) {
    if (fRequireExtension) return nullptr;
    // A name such as "README" is passed whole, so the shell can still pick an icon for it.
    extension = pszFileName;
  }
  SHFILEINFOW info{};
  const UINT flags = SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | (fSmall ? SHGFI_SMALLICON : SHGFI_LARGEICON);
  return SHGetFileInfoW(extension.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), flags) != 0 ? info.hIcon
                                                                                                  : nullptr;
}

BOOL FindAssociatedProgram(LPCWSTR pszFile, LPCWSTR pszFolder, WString& strProgram) {
  strProgram.clear();
  WCHAR found[MAX_PATH];
  // FindExecutableW reports success by a value above 32; smaller ones are error codes. The result
  // was emptied beforehand, so each FALSE leaves it empty.
  if (reinterpret_cast<INT_PTR>(FindExecutableW(pszFile, pszFolder, found)) <= 32) return FALSE;
  // The blank makes the cut below also end an extension that runs to the end.
  const WString path = WString(found) + u" ";
  WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  if (_wsplitpath_s(path.c_str(), drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT) != 0)
    return FALSE;
  WString folder = dir;
  WString drivePart = drive;
  const size_t colon = folder.find(u':');
  if (colon != WString::npos && colon > 0) {
    // For "C:\x\D:\y\" the folder part is "\x\D:\y\" with its colon at 4; erasing 3 characters
    // leaves "D:\y\". The test for a colon above 0 keeps a drive letter in front of it and the
    // count from wrapping.
    folder.erase(0, colon - 1);  // the folder carries its own drive
    drivePart.clear();
  }
  WString extension = ext;
  // ".exe -n " is cut to ".exe"; without a blank the full length is kept.
  extension.resize(std::min(extension.find(u' '), extension.size()));
  strProgram = drivePart + folder + fname + extension;
  return TRUE;
}
