// Access rules: what an open grants, and what a read or a write through a handle needs.
#pragma once

#include "platform/registry/hive.h"
#include "platform/registry/key_handle.h"

namespace zel::registry {

// Rights that change the registry; a read-only hive grants none of them.
inline constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// GENERIC_* and MAXIMUM_ALLOWED become key rights; the WOW64 view bits are accepted and
// dropped (there is one view). ERROR_ACCESS_DENIED for write rights in a read-only hive.
DWORD GrantAccess(Hive hive, REGSAM desired, REGSAM* granted);

// ERROR_ACCESS_DENIED unless the handle was opened with `needed`.
DWORD CheckAccess(const KeyTarget& key, REGSAM needed);
// As CheckAccess, and the hive must be writable.
DWORD CheckWrite(const KeyTarget& key, REGSAM needed);

}  // namespace zel::registry
