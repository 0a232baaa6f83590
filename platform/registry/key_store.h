// Key rows: lookup by name, creation, enumeration, counts and removal. Each call is a step of
// the caller's transaction (or a single read statement); names are checked as untrusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/database.h"
#include "platform/registry/enum_cursor.h"
#include "platform/registry/hive.h"

namespace zel::registry {

using KeyId = int64_t;

// The hive's root row: ERROR_FILE_NOT_FOUND when missing, or created then.
DWORD FindHiveRoot(Database& db, Hive hive, KeyId* id);
DWORD HiveRoot(Database& db, Hive hive, KeyId* id);
// ERROR_SUCCESS, or ERROR_KEY_DELETED when no row has that id any more.
DWORD KeyExists(Database& db, KeyId id);
// Marks the key written now (by the one clock); ERROR_KEY_DELETED when it is gone.
DWORD TouchKey(Database& db, KeyId id);
DWORD ParentOf(Database& db, KeyId id, KeyId* parent);
// The key's name in its stored letter case.
DWORD KeyName(Database& db, KeyId id, std::u16string* name);
// ERROR_FILE_NOT_FOUND when one of the names is missing below start.
DWORD FindPath(Database& db, KeyId start, const std::vector<std::u16string_view>& parts, KeyId* id);
// Walks parts below start, adding the missing keys; *firstAdded is the index of the first
// part that had to be added (parts.size() when the whole path existed). ERROR_KEY_DELETED
// when start is gone.
DWORD CreatePath(Database& db, KeyId start, const std::vector<std::u16string_view>& parts, KeyId* id,
                 size_t* firstAdded);
// The code for a path missing below base: ERROR_KEY_DELETED when base itself is gone.
DWORD MissingBelow(Database& db, KeyId base);
// The index-th subkey in case-insensitive order: its stored name and last write time;
// ERROR_NO_MORE_ITEMS past the end. Run inside a read snapshot: the cursor continues from the
// previous index when nothing changed since, and is placed at the entry found.
DWORD SubkeyAt(Database& db, KeyId parent, DWORD index, EnumCursor* cursor, std::u16string* name, FILETIME* written);
// All subkeys in enumeration order, with their ids (export walks whole trees).
DWORD Subkeys(Database& db, KeyId parent, std::vector<std::pair<KeyId, std::u16string>>* subkeys);
DWORD HasSubkeys(Database& db, KeyId id, bool* any);
// The key's values and everything below it; the key's own row too unless keepKey.
DWORD RemoveTree(Database& db, KeyId id, bool keepKey);

struct KeyCounts {
  DWORD subkeys = 0;
  DWORD maxSubkeyChars = 0;
  DWORD values = 0;
  DWORD maxValueNameChars = 0;
  DWORD maxValueBytes = 0;
  FILETIME written = {};
};
DWORD CountKey(Database& db, KeyId id, KeyCounts* counts);

}  // namespace zel::registry
