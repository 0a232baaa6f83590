// CreatePartFile, CommitPartFile and DiscardPartFile over the platform's file calls.
#include "ftp/part_file.h"

#include "core/trace.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_ops.h"
#include "platform/file/known_folders.h"

DWORD CreatePartFile(const WString& target, WString* pPart) {
  const size_t nSlash = target.find_last_of(u"\\/");
  const WString folder = nSlash == WString::npos ? WString(u".") : target.substr(0, nSlash);
  WCHAR szPart[MAX_PATH] = {};
  if (GetTempFileNameW(folder.c_str(), u"zel", 0, szPart) == 0) return GetLastError();
  *pPart = szPart;
  return ERROR_SUCCESS;
}

DWORD CommitPartFile(const WString& part, const WString& target) {
  if (MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return ERROR_SUCCESS;
  const DWORD dwError = GetLastError();
  DiscardPartFile(part);
  return dwError;
}

void DiscardPartFile(const WString& part) {
  if (!DeleteFileW(part.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    ZelTrace("DiscardPartFile DeleteFile(%ls) is failed 0x%x", part.c_str(), GetLastError());
}
