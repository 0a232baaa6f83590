// FILETIME as the 64-bit count of 100 ns units since 1601-01-01 UTC that it stands for.
#pragma once

#include "platform/base/win_types.h"

namespace zel::kernel {

inline constexpr ULONGLONG kFileTimeUnitsPerMs = 10'000;
inline constexpr ULONGLONG kFileTimeUnitsPerMinute = 60'000 * kFileTimeUnitsPerMs;
inline constexpr ULONGLONG kUnixEpochAsFileTime = 116'444'736'000'000'000ull;

constexpr ULONGLONG FileTimeValue(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME ToFileTime(ULONGLONG v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

}  // namespace zel::kernel
