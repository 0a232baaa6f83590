// Windows path syntax: parsing a path the system built into a drive and components, with
// "." and ".." applied against the current directory, and checking every name in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::file {

struct WindowsPath {
  char16_t drive = u'C';                     // upper case
  std::vector<std::u16string> components;
  bool trailingSeparator = false;            // "C:\dir\" names the folder itself
  std::u16string Format() const;             // "C:\a\b", "C:\" for the root
};

// Absolute ("C:\x", "\\?\C:\x"), rooted ("\x", on the current drive), drive-relative ("C:x")
// or relative ("x\y"); '/' separates as '\' does. Fails with ERROR_INVALID_NAME for a bad
// character, a lone surrogate or a ".." above the drive root, ERROR_BAD_NETPATH for network
// and device paths, ERROR_FILENAME_EXCED_RANGE past MAX_PATH (without "\\?\") or for a name
// longer than 255, and ERROR_PATH_NOT_FOUND for an empty path.
DWORD ParseWindowsPath(std::u16string_view path, const WindowsPath& currentDirectory, WindowsPath* out);

// "\\.\NAME" and a bare "COM1" to "COM9": the device name, or false for any other path.
bool ParseDevicePath(std::u16string_view path, std::u16string* deviceName);

// A name valid as one path component (no separators, wildcards or control characters).
bool IsValidComponent(std::u16string_view name);

// True when path is folder or below it (names compared case-insensitively).
bool IsWithin(const WindowsPath& folder, const WindowsPath& path);

inline bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace zel::file
