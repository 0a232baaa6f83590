// SQL for key rows. The (parent, fold) index serves lookups and the sorted enumeration.
#include "platform/registry/key_store.h"

#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"
#include "platform/registry/name_blob.h"
#include "platform/registry/registry.h"

namespace zel::registry {

namespace {

// Reads and writes the reg_keys rows, where each row holds its parent's id and hive roots sit
// under parent 0, so a path is walked one name at a time. Names are matched and sorted by their
// fold, while the name column keeps the spelling. When a query yields no row, its status tells a
// database error from a missing row. Nothing here opens a transaction, so steps that must agree
// need one held by the caller.
DWORD FindSubkey(Database& db, KeyId parent, std::u16string_view name, KeyId* id) {
  const std::string fold = FoldBlob(name);
  Query q(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2");
  q.Bind(1, parent).Bind(2, fold);
  if (q.Step()) {
    *id = q.Int(0);
    return ERROR_SUCCESS;
  }
  return q.status() != ERROR_SUCCESS ? q.status() : ERROR_FILE_NOT_FOUND;
}

int64_t Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<int64_t>(zel::kernel::FileTimeValue(now));
}

// A column that is not an integer, or is negative, gives a zero FILETIME instead of an error, so a
// bad time does not make the key unreadable.
FILETIME WrittenColumn(const Query& q, int col) {
  if (q.ColumnType(col) != SQLITE_INTEGER || q.Int(col) < 0) return FILETIME{};
  return zel::kernel::ToFileTime(static_cast<ULONGLONG>(q.Int(col)));
}

DWORD AddSubkey(Database& db, KeyId parent, std::u16string_view name, KeyId* id) {
  const std::string blob = NameBlob(name);
  const std::string fold = FoldBlob(name);
  Query q(db, "INSERT INTO reg_keys(parent, name, fold, written) VALUES(?1, ?2, ?3, ?4)");
  q.Bind(1, parent).Bind(2, blob).Bind(3, fold).Bind(4, Now());
  q.Step();
  // Read only after a successful insert; after a failed one the connection would still report the
  // id of an earlier row.
  if (q.status() == ERROR_SUCCESS) *id = sqlite3_last_insert_rowid(db.Connection());
  return q.status();
}

// Saturates instead of wrapping: -1 gives 0, and 0x100000000 gives 0xFFFFFFFF where a plain cast
// would give 0.
DWORD Clamp(int64_t v) { return v < 0 ? 0 : v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

}  // namespace

DWORD FindHiveRoot(Database& db, Hive hive, KeyId* id) { return FindSubkey(db, 0, HiveName(hive), id); }

DWORD HiveRoot(Database& db, Hive hive, KeyId* id) {
  const DWORD found = FindHiveRoot(db, hive, id);
  if (found != ERROR_FILE_NOT_FOUND) return found;
  return AddSubkey(db, 0, HiveName(hive), id);
}

DWORD KeyExists(Database& db, KeyId id) {
  Query q(db, "SELECT 1 FROM reg_keys WHERE id = ?1");
  q.Bind(1, id);
  if (q.Step()) return ERROR_SUCCESS;
  return q.status() != ERROR_SUCCESS ? q.status() : ERROR_KEY_DELETED;
}

DWORD TouchKey(Database& db, KeyId id) {
  Query q(db, "UPDATE reg_keys SET written = ?2 WHERE id = ?1");
  q.Bind(1, id).Bind(2, Now());
  q.Step();
  if (q.status() != ERROR_SUCCESS) return q.status();
  // An UPDATE that matches no row still succeeds, so the change count is what reveals a deleted
  // key.
  return sqlite3_changes(db.Connection()) > 0 ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

DWORD ParentOf(Database& db, KeyId id, KeyId* parent) {
  Query q(db, "SELECT parent FROM reg_keys WHERE id = ?1");
  q.Bind(1, id);
  if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_KEY_DELETED;
  *parent = q.Int(0);
  return ERROR_SUCCESS;
}

DWORD KeyName(Database& db, KeyId id, std::u16string* name) {
  Query q(db, "SELECT name FROM reg_keys WHERE id = ?1");
  q.Bind(1, id);
  if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_KEY_DELETED;
  if (q.ColumnType(0) != SQLITE_BLOB || !NameFromBlob(q.Blob(0), REG_MAX_KEY_NAME_CHARS, name) || name->empty())
    return ERROR_REGISTRY_CORRUPT;
  return ERROR_SUCCESS;
}

// With no parts, start comes back without a look at the table, so a caller that needs the row to
// exist must also ask KeyExists.
DWORD FindPath(Database& db, KeyId start, const std::vector<std::u16string_view>& parts, KeyId* id) {
  KeyId current = start;
  for (const auto& name : parts) {
    const DWORD rc = FindSubkey(db, current, name, &current);
    if (rc != ERROR_SUCCESS) return rc;
  }
  *id = current;
  return ERROR_SUCCESS;
}


DWORD CreatePath(Database& db, KeyId start, const std::vector<std::u16string_view>& parts, KeyId* id,
                 size_t* firstAdded) {
  *firstAdded = parts.size();
  const DWORD exists = KeyExists(db, start);  // never add rows below a deleted key
  if (exists != ERROR_SUCCESS) return exists;
  KeyId current = start;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Nothing can exist below a key that was just added, so later parts skip the lookup. For A\B\C
    // with only A present, i = 1 finds nothing, sets *firstAdded to 1, touches A and adds B; i = 2
    // goes straight to adding C.
    DWORD rc = *firstAdded < i ? ERROR_FILE_NOT_FOUND : FindSubkey(db, current, parts[i], &current);
    if (rc == ERROR_FILE_NOT_FOUND) {
      rc = ERROR_SUCCESS;
      if (*firstAdded > i) {
        *firstAdded = i;
        rc = TouchKey(db, current);  // a new subkey is a write of its parent
      }
      if (rc == ERROR_SUCCESS) rc = AddSubkey(db, current, parts[i], &current);
    }
    if (rc != ERROR_SUCCESS) return rc;
  }
  *id = current;
  return ERROR_SUCCESS;
}

DWORD MissingBelow(Database& db, KeyId base) {
  const DWORD rc = KeyExists(db, base);
  return rc == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : rc;
}

DWORD SubkeyAt(Database& db, KeyId parent, DWORD index, EnumCursor* cursor, std::u16string* name, FILETIME* written) {
  ChangeStamp stamp;
  const DWORD stamped = db.Stamp(&stamp);
  if (stamped != ERROR_SUCCESS) return stamped;
  const bool continues = cursor->Continues(parent, index, stamp);
  // Cleared before the query, so an error or the end of the list leaves the cursor unplaced; only
  // a valid row places it again.
  cursor->placed = false;
  // Both forms must give the same row. After index 4 the cursor holds 5 and that row's fold, so a
  // call for 5 takes the first greater fold, while OFFSET has to step over the five rows before
  // it.
  Query q(db, continues
                  ? "SELECT name, written, fold FROM reg_keys WHERE parent = ?1 AND fold > ?2 ORDER BY fold LIMIT 1"
                  : "SELECT name, written, fold FROM reg_keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
  q.Bind(1, parent);
  if (continues)
    q.Bind(2, std::string_view(cursor->after));
  else
    q.Bind(2, static_cast<int64_t>(index));
  if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_NO_MORE_ITEMS;
  if (q.ColumnType(0) != SQLITE_BLOB || !NameFromBlob(q.Blob(0), REG_MAX_KEY_NAME_CHARS, name) || name->empty())
    return ERROR_REGISTRY_CORRUPT;
  *written = WrittenColumn(q, 1);
  *cursor = {parent, index + 1, std::string(q.Blob(2)), 0, stamp, true};
  return ERROR_SUCCESS;
}

DWORD Subkeys(Database& db, KeyId parent, std::vector<std::pair<KeyId, std::u16string>>* subkeys) {
  subkeys->clear();
  Query q(db, "SELECT id, name FROM reg_keys WHERE parent = ?1 ORDER BY fold");
  q.Bind(1, parent);
  while (q.Step()) {
    std::u16string name;
    // The list already holds the earlier rows here, so callers may use it only on ERROR_SUCCESS.
    if (q.ColumnType(1) != SQLITE_BLOB || !NameFromBlob(q.Blob(1), REG_MAX_KEY_NAME_CHARS, &name) || name.empty())
      return ERROR_REGISTRY_CORRUPT;
    subkeys->emplace_back(q.Int(0), std::move(name));
  }
  return q.status();
}

DWORD HasSubkeys(Database& db, KeyId id, bool* any) {
  Query q(db, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
  q.Bind(1, id);
  *any = q.Step();
  return q.status();
}

DWORD RemoveTree(Database& db, KeyId id, bool keepKey) {
  // UNION (not UNION ALL) ends the walk even if rows written by others form a cycle.
  {
    // Values go first because the tree is found through reg_keys; once the second statement has
    // run, the keys below id could no longer be traced.
    Query q(db,
            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id) "
            "DELETE FROM reg_values WHERE key IN tree");
    q.Bind(1, id);
    q.Step();
    if (q.status() != ERROR_SUCCESS) return q.status();
  }
  Query q(db,
          "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id) "
          "DELETE FROM reg_keys WHERE id IN tree AND (?2 = 0 OR id <> ?1)");
  q.Bind(1, id).Bind(2, keepKey ? 1 : 0);
  q.Step();
  return q.status();
}

DWORD CountKey(Database& db, KeyId id, KeyCounts* counts) {
  {
    Query q(db, "SELECT written FROM reg_keys WHERE id = ?1");
    q.Bind(1, id);
    // The key's own row is read first, so a deleted key is reported as such and not as an empty
    // key with zero counts.
    if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_KEY_DELETED;
    counts->written = WrittenColumn(q, 0);
  }
  {
    // MAX over no rows is NULL, which COALESCE turns into 0 for a key without subkeys.
    Query q(db, "SELECT COUNT(*), COALESCE(MAX(length(name)), 0) FROM reg_keys WHERE parent = ?1");
    q.Bind(1, id);
    if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_REGISTRY_CORRUPT;
    counts->subkeys = Clamp(q.Int(0));
    // Names are stored as UTF-16LE blobs, so length() counts bytes: 10 bytes are 5 characters. The
    // data maximum below stays in bytes.
    counts->maxSubkeyChars = Clamp(q.Int(1) / 2);
  }
  Query q(db,
          "SELECT COUNT(*), COALESCE(MAX(length(name)), 0), COALESCE(MAX(length(data)), 0) "
          "FROM reg_values WHERE key = ?1");
  q.Bind(1, id);
  if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_REGISTRY_CORRUPT;
  counts->values = Clamp(q.Int(0));
  counts->maxValueNameChars = Clamp(q.Int(1) / 2);
  counts->maxValueBytes = Clamp(q.Int(2));
  return ERROR_SUCCESS;
}

}  // namespace zel::registry
