// Where the registry lives (a database file, or a private in-memory one for tests) and the
// per-hive read-only switch that makes the process act as a non-administrator.
#pragma once

#include <string>

#include "platform/registry/registry.h"

namespace zel::registry {

// $VELTRIX_REGISTRY, else $XDG_STATE_HOME/veltrix/registry.db (XDG default ~/.local/state).
std::string DefaultRegistryPath();

// Each switch closes the current database; keys opened before it answer ERROR_INVALID_HANDLE
// and pending change watches are dropped. ERROR_CANTOPEN or ERROR_REGISTRY_CORRUPT when the
// new database cannot be used.
DWORD UseRegistryFile(const std::string& path);
DWORD UseInMemoryRegistry();
// Back to the default file, opened (with its directories created) at the next call.
void UseDefaultRegistry();

// Under a read-only hive, creating keys, opening them for writing, setting and deleting
// answer ERROR_ACCESS_DENIED. hive is one of the predefined HKEY_ values; others are ignored.
void SetHiveReadOnly(HKEY hive, bool readOnly);
bool IsHiveReadOnly(HKEY hive);

}  // namespace zel::registry
