// Value rows: read by name or by creation order, write, remove. A row read back is checked
// (type a DWORD, data a BLOB of at most REG_MAX_DATA_BYTES, a well-formed name) before use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/database.h"
#include "platform/registry/enum_cursor.h"
#include "platform/registry/key_store.h"
#include "platform/registry/registry.h"

namespace zel::registry {

// One stored value, readable while the object lives (the data points into SQLite's row).
class ValueRow {
 public:
  ValueRow(Database& db, KeyId key, std::u16string_view name);  // ERROR_FILE_NOT_FOUND when missing
  // ERROR_NO_MORE_ITEMS past the end. Inside a read snapshot; the cursor as for SubkeyAt.
  ValueRow(Database& db, KeyId key, DWORD index, EnumCursor* cursor);
  ValueRow(const ValueRow&) = delete;
  ValueRow& operator=(const ValueRow&) = delete;

  DWORD status() const { return m_status; }
  DWORD type() const { return m_type; }
  std::string_view data() const { return m_data; }
  const std::u16string& name() const { return m_name; }  // by-index rows only

 private:
  std::string m_fold;
  ChangeStamp m_stamp;
  DWORD m_status = ERROR_SUCCESS;
  bool m_continues = false;
  Query m_query;
  DWORD m_type = REG_NONE;
  std::string_view m_data;
  std::u16string m_name;
};

struct NamedValue {
  std::u16string name;
  DWORD type;
  std::string data;
};
// Every value of the key in creation order, each checked as ValueRow checks it.
DWORD ValuesOf(Database& db, KeyId key, std::vector<NamedValue>* values);

DWORD PutValue(Database& db, KeyId key, std::u16string_view name, DWORD type, std::string_view data);
// ERROR_FILE_NOT_FOUND when there was no such value.
DWORD RemoveValue(Database& db, KeyId key, std::u16string_view name);

}  // namespace zel::registry
