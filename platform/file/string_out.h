// Internal to platform/file: copying a result string out the way the Win32 "get path" calls do.
#pragma once

#include <cstring>
#include <string>

#include "platform/base/win_types.h"

namespace zel::file {

// The length without the NUL when it fits; otherwise the size needed with the NUL, and the
// buffer is left alone.
inline DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(text.size());
}

}  // namespace zel::file
