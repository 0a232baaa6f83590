// Open keys: an HKEY names either a predefined root or a handle-table entry that remembers
// the key row, the access granted, and the path it was opened by.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/handle_table.h"
#include "platform/registry/hive.h"
#include "platform/registry/key_store.h"
#include "platform/registry/registry_state.h"

namespace zel::registry {

class OpenKey : public zel::kernel::KernelObject {
 public:
  OpenKey(Hive hive, KeyId id, REGSAM access, std::u16string path, uint64_t generation)
      : hive(hive), id(id), access(access), path(std::move(path)), generation(generation) {}
  const Hive hive;
  const KeyId id;
  const REGSAM access;
  const std::u16string path;  // below the hive, as the caller spelled it
  const uint64_t generation;
};

// What a call works on: the key row, with the handle (null for a predefined root) kept alive.
struct KeyTarget {
  Hive hive = Hive::CurrentUser;
  KeyId id = 0;
  REGSAM access = 0;
  std::shared_ptr<const OpenKey> handle;

  std::u16string_view path() const { return handle ? std::u16string_view(handle->path) : std::u16string_view(); }
  bool Allows(REGSAM needed) const { return (access & needed) == needed; }
};

// ERROR_INVALID_HANDLE for anything that is not an open key of the current database.
DWORD ResolveKey(const Session& session, HKEY hKey, KeyTarget* target);
HKEY InsertKey(const Session& session, Hive hive, KeyId id, REGSAM access, std::u16string path);
// ERROR_INVALID_HANDLE when hKey is not an open key handle; predefined roots close as no-ops.
DWORD CloseKey(HKEY hKey);

// "HKEY_CURRENT_USER\\<path>\\<sub>", for the recorder.
std::u16string FullKeyName(const KeyTarget& base, std::u16string_view sub);

}  // namespace zel::registry
