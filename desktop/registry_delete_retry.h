// Deleting a key with its subkeys, tried again while the registry refuses or the key is
// still there afterwards (another program may hold it open for a moment).
#pragma once

#include "desktop/desktop_trace.h"
#include "platform/registry/registry.h"

inline constexpr int kDeleteKeyAttempts = 10;
inline constexpr DWORD kDeleteKeyRetryMs = 200;

// The last SHDeleteKeyW result; a key already gone counts as deleted.
LSTATUS MyRegDeleteKeyExW(HKEY hRoot, LPCWSTR szSubKey, ZelMyCompTrace trace);
