// The path string helpers.
#include "platform/file/path_string.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/file/windows_path.h"
#include "platform/text/utf.h"

namespace {

using zel::file::IsSeparator;
using zel::text::WideLength;

bool IsDriveRoot(std::u16string_view p) { return p.size() == 3 && p[1] == u':' && IsSeparator(p[2]); }

// The part that ".." never climbs above: "C:\", "C:", "\" or nothing.
size_t RootLength(std::u16string_view p) {
  if (p.size() >= 2 && p[1] == u':') return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
  return !p.empty() && IsSeparator(p[0]) ? 1 : 0;
}

// Removes "." and ".." components, keeping the root and a trailing backslash.
std::u16string Canonical(std::u16string_view p) {
  const size_t rootLength = RootLength(p);
  std::vector<std::u16string_view> parts;
  size_t i = rootLength;
  while (i < p.size()) {
    size_t end = i;
    while (end < p.size() && !IsSeparator(p[end])) ++end;
    const std::u16string_view part = p.substr(i, end - i);
    i = end + 1;
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
  }
  std::u16string out(p.substr(0, rootLength));
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += u'\\';
    out += parts[k];
  }
  if (!parts.empty() && !p.empty() && IsSeparator(p.back())) out += u'\\';
  return out;
}

bool Store(LPWSTR dest, const std::u16string& value) {
  if (value.size() >= static_cast<size_t>(MAX_PATH)) return false;
  std::memcpy(dest, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
  return true;
}

std::u16string Join(std::u16string_view dir, std::u16string_view file) {
  while (!file.empty() && IsSeparator(file[0])) file.remove_prefix(1);
  std::u16string joined(dir);
  if (!joined.empty() && !IsSeparator(joined.back()) && !file.empty()) joined += u'\\';
  joined += file;
  return joined;
}

}  // namespace

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (path == nullptr || more == nullptr) return FALSE;
  const std::u16string_view base(path, WideLength(path));
  return Store(path, Canonical(Join(base, std::u16string_view(more, WideLength(more))))) ? TRUE : FALSE;
}

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file) {
  if (dest == nullptr) return nullptr;
  if (dir == nullptr && file == nullptr) {
    dest[0] = 0;
    return nullptr;
  }
  const std::u16string_view d = dir ? std::u16string_view(dir, WideLength(dir)) : std::u16string_view();
  const std::u16string_view f = file ? std::u16string_view(file, WideLength(file)) : std::u16string_view();
  std::u16string combined;
  if (f.size() >= 2 && f[1] == u':')
    combined = std::u16string(f);
  else if (!f.empty() && IsSeparator(f[0]))
    combined = std::u16string(d.substr(0, RootLength(d) >= 2 ? 2 : 0)) + std::u16string(f);
  else
    combined = Join(d, f);
  if (!Store(dest, Canonical(combined))) {
    dest[0] = 0;
    return nullptr;
  }
  return dest;
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (path == nullptr) return FALSE;
  const std::u16string_view p(path, WideLength(path));
  const size_t rootLength = RootLength(p);
  const size_t slash = p.find_last_of(u"\\/");
  size_t cut;
  if (slash == std::u16string_view::npos || slash < rootLength)
    cut = rootLength;  // "C:\a" -> "C:\", "a" -> ""
  else
    cut = slash;
  if (cut >= p.size()) return FALSE;
  path[cut] = 0;
  return TRUE;
}

LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  const WCHAR* name = path;
  for (const WCHAR* c = path; *c; ++c) {
    if ((IsSeparator(*c) || *c == u':') && c[1] != 0 && !IsSeparator(c[1])) name = c + 1;
  }
  return const_cast<LPWSTR>(name);
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  const WCHAR* dot = nullptr;
  const WCHAR* c = path;
  for (; *c; ++c) {
    if (IsSeparator(*c)) dot = nullptr;
    else if (*c == u'.') dot = c;
  }
  return const_cast<LPWSTR>(dot ? dot : c);
}

LPWSTR PathAddBackslashW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  const size_t n = WideLength(path);
  if (n == 0 || IsSeparator(path[n - 1])) return path + n;
  if (n + 1 >= static_cast<size_t>(MAX_PATH)) return nullptr;
  path[n] = u'\\';
  path[n + 1] = 0;
  return path + n + 1;
}

LPWSTR PathRemoveBackslashW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  const size_t n = WideLength(path);
  if (n == 0) return path;
  const std::u16string_view p(path, n);
  if (path[n - 1] == u'\\' && !IsDriveRoot(p) && n > 1) {
    path[n - 1] = 0;
    return path + n - 1;
  }
  return path + n - 1;
}
