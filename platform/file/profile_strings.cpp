// INI files read whole (bounded), parsed into sections in file order.
#include "platform/file/profile_strings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/file/path_map.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"

namespace {

struct Entry {
  std::string key;
  std::string value;
};
struct Section {
  std::string name;
  std::vector<Entry> entries;
};

// INI names compare in ASCII case, as the system's INI reader does for them.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return zel::text::CompareFolded(
             a, b, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }) == 0;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string ReadWhole(LPCSTR fileName) {
  std::string host;
  if (fileName == nullptr ||
      zel::file::ToHostPath(zel::text::AnsiToWide(std::string_view(fileName, std::strlen(fileName))), &host) !=
          ERROR_SUCCESS)
    return {};
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(host.c_str(), "rb"), &std::fclose);
  if (!file) return {};
  std::string text;
  char chunk[16 * 1024];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    text.append(chunk, got);
    if (text.size() > kMaxProfileFileBytes) return {};
  }
  return text;
}

std::vector<Section> Parse(std::string_view text) {
  std::vector<Section> sections;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      sections.push_back({std::string(Trim(line.substr(1, close == std::string_view::npos ? close : close - 1))), {}});
      continue;
    }
    const size_t equals = line.find('=');
    if (sections.empty() || equals == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    sections.back().entries.push_back({std::string(Trim(line.substr(0, equals))), std::string(value)});
  }
  return sections;
}

// Names each followed by a NUL, then a NUL; cut to fit as the API cuts lists.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (out == nullptr || size == 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  for (const std::string& n : names) {
    if (used + n.size() + 1 > size - 1) {  // does not fit with the final NUL
      const DWORD room = size - 2 - used;
      std::memcpy(out + used, n.data(), room);
      out[size - 2] = '\0';
      out[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(out + used, n.c_str(), n.size() + 1);
    used += static_cast<DWORD>(n.size() + 1);
  }
  out[used] = '\0';
  return used;
}

DWORD CopyValue(std::string_view value, LPSTR out, DWORD size) {
  if (out == nullptr || size == 0) return 0;
  const size_t n = std::min<size_t>(value.size(), size - 1);
  if (n > 0) std::memcpy(out, value.data(), n);  // an empty view may have no data
  out[n] = '\0';
  return static_cast<DWORD>(n);
}

}  // namespace

DWORD GetPrivateProfileSectionNamesA(LPSTR returnedString, DWORD size, LPCSTR fileName) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, returnedString, size, fileName);
}

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returnedString, DWORD size,
                               LPCSTR fileName) {
  const std::vector<Section> sections = Parse(ReadWhole(fileName));
  std::vector<std::string> names;
  if (appName == nullptr) {
    for (const Section& s : sections) names.push_back(s.name);
    return CopyList(names, returnedString, size);
  }
  for (const Section& s : sections) {
    if (!EqualNoCase(s.name, appName)) continue;
    if (keyName == nullptr) {
      for (const Entry& e : s.entries) names.push_back(e.key);
      return CopyList(names, returnedString, size);
    }
    for (const Entry& e : s.entries)
      if (EqualNoCase(e.key, keyName)) return CopyValue(e.value, returnedString, size);
  }
  if (keyName == nullptr) return CopyList(names, returnedString, size);
  std::string_view fallback = defaultValue != nullptr ? std::string_view(defaultValue) : std::string_view();
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  return CopyValue(fallback, returnedString, size);
}
