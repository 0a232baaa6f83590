// Open keys: an HKEY names either a predefined root or a handle-table entry that remembers
// the key row, the access granted, and the path it was opened by.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/handle_table.h"
#include "platform/registry/enum_cursor.h"
#include "platform/registry/hive.h"
#include "platform/registry/key_store.h"
#include "platform/registry/registry_state.h"

namespace zel::registry {

class OpenKey : public zel::kernel::KernelObject {
 public:
  OpenKey(Hive hive, KeyId id, REGSAM access, std::u16string path, uint64_t generation, TransactionId transaction)
      : hive(hive), id(id), access(access), path(std::move(path)), generation(generation), transaction(transaction) {}
  const Hive hive;
  const KeyId id;
  const REGSAM access;
  const std::u16string path;  // below the hive, as the caller spelled it
  const uint64_t generation;
  const TransactionId transaction;  // the calls through the key belong to it (and keys opened below it)
  // Used only inside a Session, whose lock guards them.
  mutable EnumCursor subkeyCursor;
  mutable EnumCursor valueCursor;
};

// What a call works on: the key row, with the handle (null for a predefined root) kept alive.
struct KeyTarget {
  Hive hive = Hive::CurrentUser;
  KeyId id = 0;
  REGSAM access = 0;
  std::shared_ptr<const OpenKey> handle;

  std::u16string_view path() const { return handle ? std::u16string_view(handle->path) : std::u16string_view(); }
  // The enumeration cursors of the handle (a predefined root's are the session's).
  EnumCursor* SubkeyCursor(const Session& session) const;
  EnumCursor* ValueCursor(const Session& session) const;
  bool Allows(REGSAM needed) const { return (access & needed) == needed; }
};

// The transaction a call through hKey belongs to (none for a predefined root or a bad handle,
// which ResolveKey then refuses). Asked before the call's Session, which depends on it.
TransactionId TransactionOfKey(HKEY hKey);
// ERROR_INVALID_HANDLE for anything that is not an open key of the current database.
DWORD ResolveKey(const Session& session, HKEY hKey, KeyTarget* target);
HKEY InsertKey(const Session& session, Hive hive, KeyId id, REGSAM access, std::u16string path);
// ERROR_INVALID_HANDLE when hKey is not an open key handle; predefined roots close as no-ops.
DWORD CloseKey(HKEY hKey);

// "HKEY_CURRENT_USER\\<path>\\<sub>", for the recorder.
std::u16string FullKeyName(const KeyTarget& base, std::u16string_view sub);

}  // namespace zel::registry
