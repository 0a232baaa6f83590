// The store's access rule and the width of its key fields, shared by the settings base and
// the store's routines.
#pragma once

#include "platform/base/win_types.h"
#include "platform/registry/registry.h"

// Width of every key path and key name buffer of the store.
inline constexpr size_t CFG_KEY_CHARS = 260;

// True when the process runs under WOW64; asked once, then answered from the cache.
bool IsWow64Cached();

// The access rule of the store: KEY_READ / KEY_WRITE, plus KEY_WOW64_64KEY under WOW64.
REGSAM CfgReadAccess();
REGSAM CfgWriteAccess();
