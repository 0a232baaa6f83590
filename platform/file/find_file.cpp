// Folder listings: a snapshot of the matching entries taken by FindFirstFileW.
#include "platform/file/find_file.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_info.h"
#include "platform/file/path_map.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace zel::file {

namespace {

// Lists the folder entries that match a wildcard pattern. FindFirstFileW has List split the path,
// then either look up a single plain name or read, filter and sort the whole folder. The result
// goes into a FindObject behind a kernel handle, and FindNextFileW hands out one record at a time
// from it. Since the records are a snapshot, later changes in the folder do not show up in a
// running search.
constexpr size_t kMaxEntries = 100000;

// Holds the snapshot and a cursor; m_next is the index of the next record to hand out and does not
// go back. The lock lets threads share a handle without getting the same record twice. At the end,
// Next returns false and leaves *out untouched.
class FindObject : public kernel::KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : m_entries(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAW* out) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_next >= m_entries.size()) return false;
    *out = m_entries[m_next++];
    return true;
  }

 private:
  std::mutex m_lock;
  std::vector<WIN32_FIND_DATAW> m_entries;
  size_t m_next = 0;
};

// Matches without recursion, ignoring case, by remembering only the latest star. On a mismatch
// that star swallows one more unit and matching resumes after it. For "a*bc" and "abbc", the star
// first takes nothing, "c" fails against the second "b", then the star takes one "b" and the rest
// fits.
bool MatchFrom(std::u16string_view p, std::u16string_view n) {
  size_t pi = 0, ni = 0, starP = std::u16string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || text::UpcaseUnit(p[pi]) == text::UpcaseUnit(n[ni]))) {
      ++pi, ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::u16string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

// Wildcards are not legal in a name, so they are replaced by a harmless letter and the rest is
// judged as an ordinary component.
bool IsValidPattern(std::u16string_view pattern) {
  std::u16string plain(pattern);
  std::replace(plain.begin(), plain.end(), u'*', u'x');
  std::replace(plain.begin(), plain.end(), u'?', u'x');
  return IsValidComponent(plain);
}

WIN32_FIND_DATAW Entry(const std::u16string& name, const HostFileInfo& info) {
  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = info.attributes;
  data.ftCreationTime = info.creation;
  data.ftLastAccessTime = info.lastAccess;
  data.ftLastWriteTime = info.lastWrite;
  data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info.size);
  // Copies the terminator too. The name must be shorter than MAX_PATH, which List and
  // FindPlainName check before calling.
  std::memcpy(data.cFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  return data;
}

struct PatternSplit {
  std::u16string_view folder;   // the folder to list, "." for the current one
  std::u16string_view pattern;  // what the names in it must match
};

// Splits "dir\pattern" (or "C:pattern"). Views into the path, not copies: assigning a literal
// to a string here is what GCC 12 at -O2 with the sanitizers takes for an overlapping memcpy.
PatternSplit SplitPattern(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  // The separator stays with the folder: "C:\*.txt" gives "C:\" and "*.txt". Without it, the root
  // would turn into "C:", the drive's current folder.
  if (slash != std::u16string_view::npos) return {path.substr(0, slash + 1), path.substr(slash + 1)};
  if (path.size() >= 2 && path[1] == u':') return {path.substr(0, 2), path.substr(2)};
  return {u".", path};
}

// A plain name (no wildcard) is looked up on its own instead of reading the whole folder, so
// asking for one file in a large folder stays cheap. Anything it cannot answer goes the long way.
bool FindPlainName(std::u16string_view path, std::u16string_view pattern, std::vector<WIN32_FIND_DATAW>* entries) {
  if (pattern.find_first_of(u"*?") != std::u16string_view::npos || pattern == u"." || pattern == u"..") return false;
  MappedPath mapped;
  // False means only that this shortcut has no answer; List then scans the folder and finds the
  // proper error.
  if (MapPath(std::u16string(path).c_str(), &mapped) != ERROR_SUCCESS) return false;
  const size_t slash = mapped.host.find_last_of('/');
  const std::string host = slash == std::string::npos ? mapped.host : mapped.host.substr(slash + 1);
  const std::u16string name = text::Utf8ToUtf16(host);
  // The name must survive the trip to UTF-16 and back, or a caller using it could not reach the
  // same host file.
  if (!IsValidComponent(name) || text::Utf16ToUtf8(name) != host || name.size() >= MAX_PATH) return false;
  if (!MatchesPattern(pattern, name)) return false;
  HostFileInfo info;
  if (QueryHostFile(mapped.host, &info) != ERROR_SUCCESS) return false;
  entries->push_back(Entry(name, info));
  return true;
}

DWORD List(std::u16string_view path, std::vector<WIN32_FIND_DATAW>* entries) {
  const auto [folder, pattern] = SplitPattern(path);
  // A path ending in a separator, such as "C:\dir\", names no entry to look for.
  if (pattern.empty()) return ERROR_FILE_NOT_FOUND;
  if (!IsValidPattern(pattern)) return ERROR_INVALID_NAME;
  if (FindPlainName(path, pattern, entries)) return ERROR_SUCCESS;
  MappedPath mapped;
  if (const DWORD error = MapPath(std::u16string(folder).c_str(), &mapped); error != ERROR_SUCCESS) return error;
  DIR* dir = opendir(mapped.host.c_str());
  if (dir == nullptr) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
  std::vector<std::pair<std::u16string, std::string>> names;  // Windows name, host name
  const bool driveRoot = mapped.windows.components.empty();
  DWORD error = ERROR_SUCCESS;
  while (dirent* e = readdir(dir)) {
    const std::string host = e->d_name;
    const bool dots = host == "." || host == "..";
    // A drive root has no parent, so the dot entries are left out there.
    if (dots && driveRoot) continue;
    std::u16string name = text::Utf8ToUtf16(host);
    // Host names no Windows path can reach are not listed.
    if (!dots && (!IsValidComponent(name) || text::Utf16ToUtf8(name) != host || name.size() >= MAX_PATH)) continue;
    if (!MatchesPattern(pattern, name)) continue;
    // Too many matches fail the whole search instead of returning a list cut short without notice.
    if (names.size() == kMaxEntries) {
      error = ERROR_NOT_ENOUGH_MEMORY;
      break;
    }
    names.emplace_back(std::move(name), host);
  }
  closedir(dir);
  if (error != ERROR_SUCCESS) return error;
  // readdir gives no fixed order. The dot entries go first, "." before ".." as its prefix, and the
  // others follow by upper-cased name.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    const bool aDots = a.first == u"." || a.first == u"..";
    const bool bDots = b.first == u"." || b.first == u"..";
    if (aDots != bDots) return aDots;
    return text::Upcase(a.first) < text::Upcase(b.first);
  });
  const std::string base = mapped.host.empty() || mapped.host.back() == '/' ? mapped.host : mapped.host + "/";
  for (const auto& [name, host] : names) {
    HostFileInfo info;
    if (QueryHostFile(base + host, &info) != ERROR_SUCCESS) continue;  // gone meanwhile, or a broken link
    entries->push_back(Entry(name, info));
  }
  // Entries can vanish between the scan and the query, so emptiness is tested on the finished
  // records, not on names.
  return entries->empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

}  // namespace

// "*.*" matches "Makefile" through the second test, where it shrinks to "*". The dot check keeps
// "a.b.*" from matching "a.b".
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
  if (MatchFrom(pattern, name)) return true;
  // "name.*" also matches "name", which has no extension at all.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
         MatchFrom(pattern.substr(0, pattern.size() - 2), name) && name.find(u'.') == std::u16string_view::npos;
}

}  // namespace zel::file

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  if (fileName == nullptr || findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<WIN32_FIND_DATAW> entries;
  if (const DWORD error = zel::file::List(std::u16string_view(fileName, zel::text::WideLength(fileName)), &entries);
      error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<zel::file::FindObject>(std::move(entries));
  // Cannot fail, because List succeeds only with at least one record. It uses up the first, so
  // FindNextFileW starts at the second.
  find->Next(findData);
  SetLastError(ERROR_SUCCESS);
  return zel::kernel::InsertHandle(std::move(find));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
  auto object = zel::kernel::LookupHandleAs<zel::file::FindObject>(find);
  if (!object || findData == nullptr) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->Next(findData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The type is checked first, so a handle of another kind, such as an open file, is refused and
  // stays open.
  if (!zel::kernel::LookupHandleAs<zel::file::FindObject>(find) || !zel::kernel::RemoveHandle(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
