// SQL for value rows. An update keeps the row (and so the value's place in the enumeration).
#include "platform/registry/value_store.h"

#include "platform/base/win_error.h"
#include "platform/registry/name_blob.h"
#include "platform/registry/registry.h"

namespace zel::registry {

namespace {

// Columns 0..2 of a row are type, data, name: checked, since another program may have written them.
DWORD ReadTypeAndData(const Query& q, DWORD* type, std::string_view* data) {
  if (q.ColumnType(0) != SQLITE_INTEGER) return ERROR_REGISTRY_CORRUPT;
  const int64_t stored = q.Int(0);
  // The type must fit a DWORD: 4294967295 passes, while -1 and 4294967296 are corrupt. Without the
  // check the cast below would silently wrap.
  if (stored < 0 || stored > 0xFFFFFFFFll) return ERROR_REGISTRY_CORRUPT;
  // NULL is accepted beside BLOB because SQLite stores NULL when a blob is bound with a null
  // pointer, a form empty data can take.
  if (q.ColumnType(1) != SQLITE_BLOB && q.ColumnType(1) != SQLITE_NULL) return ERROR_REGISTRY_CORRUPT;
  *data = q.Blob(1);
  if (data->size() > REG_MAX_DATA_BYTES) return ERROR_REGISTRY_CORRUPT;
  *type = static_cast<DWORD>(stored);
  return ERROR_SUCCESS;
}

// Needs a query that selects the name as its third column; the lookup by name selects only two.
DWORD ReadName(const Query& q, std::u16string* name) {
  if (q.ColumnType(2) != SQLITE_BLOB && q.ColumnType(2) != SQLITE_NULL) return ERROR_REGISTRY_CORRUPT;
  return NameFromBlob(q.Blob(2), REG_MAX_VALUE_NAME_CHARS, name) ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
}

}  // namespace

// m_fold is a member declared before m_query, so the bound bytes outlive the statement that uses
// them.
ValueRow::ValueRow(Database& db, KeyId key, std::u16string_view name)
    : m_fold(FoldBlob(name)), m_query(db, "SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2") {
  m_query.Bind(1, key).Bind(2, m_fold);
  // Step returns false both for no row and for an error; the query's status separates the two.
  // After a hit the query is not stepped again, which keeps m_data valid.
  if (!m_query.Step()) {
    m_status = m_query.status() != ERROR_SUCCESS ? m_query.status() : ERROR_FILE_NOT_FOUND;
    return;
  }
  m_status = ReadTypeAndData(m_query, &m_type, &m_data);
}

namespace {
const char* IndexQuery(bool continues) {
  return continues ? "SELECT type, data, name, id FROM reg_values WHERE key = ?1 AND id > ?2 ORDER BY id LIMIT 1"
                   : "SELECT type, data, name, id FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2";
}
}  // namespace

ValueRow::ValueRow(Database& db, KeyId key, DWORD index, EnumCursor* cursor)
    : m_status(db.Stamp(&m_stamp)),
      m_continues(m_status == ERROR_SUCCESS && cursor->Continues(key, index, m_stamp)),
      m_query(db, IndexQuery(m_continues)) {
  cursor->placed = false;
  if (m_status != ERROR_SUCCESS) return;
  m_query.Bind(1, key).Bind(2, m_continues ? cursor->afterId : static_cast<int64_t>(index));
  if (!m_query.Step()) {
    m_status = m_query.status() != ERROR_SUCCESS ? m_query.status() : ERROR_NO_MORE_ITEMS;
    return;
  }
  m_status = ReadTypeAndData(m_query, &m_type, &m_data);
  if (m_status == ERROR_SUCCESS) m_status = ReadName(m_query, &m_name);
  if (m_status == ERROR_SUCCESS) *cursor = {key, index + 1, std::string(), m_query.Int(3), m_stamp, true};
}

DWORD ValuesOf(Database& db, KeyId key, std::vector<NamedValue>* values) {
  values->clear();
  Query q(db, "SELECT type, data, name FROM reg_values WHERE key = ?1 ORDER BY id");
  q.Bind(1, key);
  while (q.Step()) {
    NamedValue value;
    std::string_view data;
    DWORD rc = ReadTypeAndData(q, &value.type, &data);
    if (rc == ERROR_SUCCESS) rc = ReadName(q, &value.name);
    // The vector keeps the rows read before the corrupt one, so callers must check the code before
    // using it.
    if (rc != ERROR_SUCCESS) return rc;
    // Copied because the next Step invalidates the view into the row.
    value.data.assign(data);
    values->push_back(std::move(value));
  }
  // The loop also ends when a step fails, and only this status shows it.
  return q.status();
}

DWORD PutValue(Database& db, KeyId key, std::u16string_view name, DWORD type, std::string_view data) {
  const std::string blob = NameBlob(name);
  const std::string fold = FoldBlob(name);
  // On a conflict only type and data change. The stored name stays as first written, even if this
  // call spells it differently with the same fold.
  Query q(db,
          "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  q.Bind(1, key).Bind(2, blob).Bind(3, fold).Bind(4, static_cast<int64_t>(type)).Bind(5, data);
  q.Step();
  return q.status();
}

DWORD RemoveValue(Database& db, KeyId key, std::u16string_view name) {
  const std::string fold = FoldBlob(name);
  Query q(db, "DELETE FROM reg_values WHERE key = ?1 AND fold = ?2");
  q.Bind(1, key).Bind(2, fold);
  q.Step();
  // Must come before sqlite3_changes, which after a failed statement still gives the count of an
  // earlier one.
  if (q.status() != ERROR_SUCCESS) return q.status();
  return sqlite3_changes(db.Connection()) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace zel::registry
