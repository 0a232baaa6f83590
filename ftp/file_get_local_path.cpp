// IsSafeLocalName, MakeLocalItemPath and FindLocalFile.
#include "ftp/file_get_local_path.h"

#include "ftp/remote_name.h"
#include "platform/file/file_types.h"
#include "platform/file/find_file.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/wide_string.h"

namespace {
// Builds and checks the local path for a fetched item. MakeLocalItemPath and FindLocalFile both
// refuse a name that IsSafeLocalName rejects before they use the folder, and both join through
// WithSeparator, which leaves an empty folder empty.
WString WithSeparator(std::u16string_view folder) {
  WString path(folder);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  return path;
}
}  // namespace

BOOL IsSafeLocalName(std::u16string_view displayName) {
  return IsSafeRemoteName(displayName) && displayName.find(u':') == std::u16string_view::npos ? TRUE : FALSE;
}

BOOL MakeLocalItemPath(std::u16string_view folder, std::u16string_view name, WString* pOut) {
  if (!IsSafeLocalName(name)) return FALSE;
  WString path = WithSeparator(folder);
  path += name;
  // MAX_PATH counts the terminating null, so with its value of 260 the longest accepted path has
  // 259 units.
  if (path.size() >= MAX_PATH) return FALSE;
  *pOut = std::move(path);
  return TRUE;
}

BOOL FindLocalFile(std::u16string_view folder, std::u16string_view name, BOOL* pfIsFolder) {
  if (!IsSafeLocalName(name)) return FALSE;
  // Lists the whole folder and compares long names; searching for the name itself could also match
  // a short 8.3 alias.
  const WString pattern = WithSeparator(folder) + u"*";
  WIN32_FIND_DATAW data;
  HANDLE hFind = FindFirstFileW(pattern.c_str(), &data);
  if (hFind == INVALID_HANDLE_VALUE) return FALSE;
  const WString wanted(name);
  BOOL fFound = FALSE;
  do {
    if (lstrcmpiW(data.cFileName, wanted.c_str()) == 0) {
      fFound = TRUE;
      // Written only on a match, so the caller's value stays as it was when FALSE is returned.
      if (pfIsFolder) *pfIsFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
    }
  } while (!fFound && FindNextFileW(hFind, &data));
  FindClose(hFind);
  return fFound;
}
