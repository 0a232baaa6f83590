// GetTempFileNameW: a name from a prefix and a hexadecimal number, made unique by creating it.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/known_folders.h"
#include "platform/file/path_map.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"

namespace {

std::u16string TempName(std::u16string_view folder, const WCHAR* prefix, UINT unique) {
  std::u16string name(folder);
  if (!name.empty() && name.back() != u'\\' && name.back() != u'/') name += u'\\';
  return name + zel::text::FormatW(u"%.3s%X.TMP", prefix ? prefix : u"", unique);
}

// Where the search for a free number starts, different for each call and process.
UINT NextStart() {
  static std::atomic<UINT> counter{static_cast<UINT>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (static_cast<UINT>(getpid()) << 8))};
  return counter.fetch_add(1);
}

UINT Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (pathName == nullptr || tempFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string_view folder(pathName, zel::text::WideLength(pathName));
  auto store = [&](const std::u16string& name) {
    if (name.size() >= static_cast<size_t>(MAX_PATH)) return false;
    std::memcpy(tempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return true;
  };
  if (unique != 0) {
    unique &= 0xFFFF;
    return store(TempName(folder, prefix, unique)) ? unique : Fail(ERROR_FILENAME_EXCED_RANGE);
  }
  std::string host;
  struct stat st;
  if (zel::file::ToHostPath(folder, &host) != ERROR_SUCCESS || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Fail(ERROR_DIRECTORY);
  const UINT start = NextStart();
  for (UINT i = 0; i < 0xFFFF; ++i) {
    const UINT number = ((start + i) % 0xFFFF) + 1;  // 1..0xFFFF, never 0
    const std::u16string name = TempName(folder, prefix, number);
    if (name.size() >= static_cast<size_t>(MAX_PATH)) return Fail(ERROR_FILENAME_EXCED_RANGE);
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      store(name);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ACCESS_DENIED) return Fail(error);
  }
  return Fail(ERROR_FILE_EXISTS);
}
