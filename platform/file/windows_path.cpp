// Windows path parsing and normalisation; no file-system access.
#include "platform/file/windows_path.h"

#include "platform/base/win_error.h"
#include "platform/text/case_fold.h"

namespace zel::file {

namespace {

constexpr size_t kMaxComponent = 255;
constexpr size_t kMaxLongPath = 32767;
constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool HasLoneSurrogate(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
      ++i;
    } else if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Applies the components of `rest` to `out`.
DWORD AppendComponents(std::u16string_view rest, WindowsPath* out) {
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view name = rest.substr(i, end - i);
    i = end;
    if (name.empty() || name == u".") continue;
    if (name == u"..") {
      if (out->components.empty()) return ERROR_INVALID_NAME;  // would climb above the drive root
      out->components.pop_back();
      continue;
    }
    if (name.size() > kMaxComponent) return ERROR_FILENAME_EXCED_RANGE;
    if (!IsValidComponent(name)) return ERROR_INVALID_NAME;
    out->components.emplace_back(name);
  }
  out->trailingSeparator = !rest.empty() && IsSeparator(rest.back()) && !out->components.empty();
  return ERROR_SUCCESS;
}

}  // namespace

std::u16string WindowsPath::Format() const {
  std::u16string s{drive, u':', u'\\'};
  for (size_t i = 0; i < components.size(); ++i) {
    if (i) s += u'\\';
    s += components[i];
  }
  if (trailingSeparator && !components.empty()) s += u'\\';
  return s;
}

bool IsWithin(const WindowsPath& folder, const WindowsPath& path) {
  if (folder.drive != path.drive || folder.components.size() > path.components.size()) return false;
  for (size_t i = 0; i < folder.components.size(); ++i)
    if (!text::EqualsNoCase(folder.components[i], path.components[i])) return false;
  return true;
}

bool IsValidComponent(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case u'<': case u'>': case u':': case u'"': case u'/': case u'\\': case u'|': case u'?': case u'*':
        return false;
      default:
        break;
    }
  }
  return true;
}

bool ParseDevicePath(std::u16string_view path, std::u16string* deviceName) {
  // COM1 to COM9 are device names wherever they appear alone, as the system reserves them.
  if (path.size() == 4 && (path[0] | 0x20) == u'c' && (path[1] | 0x20) == u'o' && (path[2] | 0x20) == u'm' &&
      path[3] >= u'1' && path[3] <= u'9') {
    *deviceName = std::u16string(path);
    return true;
  }
  if (path.substr(0, kDevicePrefix.size()) != kDevicePrefix) return false;
  *deviceName = std::u16string(path.substr(kDevicePrefix.size()));
  return true;
}

DWORD ParseWindowsPath(std::u16string_view path, const WindowsPath& currentDirectory, WindowsPath* out) {
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (HasLoneSurrogate(path)) return ERROR_INVALID_NAME;
  bool longForm = false;
  if (path.substr(0, kLongPrefix.size()) == kLongPrefix) {
    path.remove_prefix(kLongPrefix.size());
    longForm = true;
    if (path.size() < 3 || !IsLetter(path[0]) || path[1] != u':' || !IsSeparator(path[2])) return ERROR_BAD_NETPATH;
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return ERROR_BAD_NETPATH;  // \\server\share and \\.\device are not files here
  }
  WindowsPath result;
  std::u16string_view rest;
  if (path.size() >= 2 && path[1] == u':') {
    if (!IsLetter(path[0])) return ERROR_INVALID_NAME;
    result.drive = Upper(path[0]);
    rest = path.substr(2);
    // "C:x" is relative to the current directory when it is on that drive.
    if ((rest.empty() || !IsSeparator(rest[0])) && result.drive == currentDirectory.drive)
      result.components = currentDirectory.components;
  } else if (IsSeparator(path[0])) {
    result.drive = currentDirectory.drive;
    rest = path;
  } else {
    result = currentDirectory;
    result.trailingSeparator = false;
    rest = path;
  }
  if (const DWORD error = AppendComponents(rest, &result); error != ERROR_SUCCESS) return error;
  const size_t length = result.Format().size();
  if (length >= (longForm ? kMaxLongPath : static_cast<size_t>(MAX_PATH))) return ERROR_FILENAME_EXCED_RANGE;
  *out = std::move(result);
  return ERROR_SUCCESS;
}

}  // namespace zel::file
