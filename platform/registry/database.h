// The registry's SQLite connection: schema, pragmas, cached prepared statements, statement
// scopes and transactions, with SQLite results mapped to Win32 codes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/base/win_types.h"

namespace zel::registry {

// Win32 code for a SQLite result code.
DWORD CodeFromSqlite(int rc);

// Changes to the database seen from one connection: those committed by other connections
// (data_version) and the rows this connection changed. Equal stamps: nothing changed between.
struct ChangeStamp {
  int64_t others = -1;
  int64_t own = -1;
  bool operator==(const ChangeStamp&) const = default;
};

class Database {
 public:
  // path ":memory:" gives a private in-memory database. A file this process may not write is
  // opened read-only (its writes answer ERROR_ACCESS_DENIED). ERROR_DIRECTORY for a path that
  // is no regular file, ERROR_NOT_REGISTRY_FILE for another program's database.
  static DWORD Open(const std::string& path, std::unique_ptr<Database>* out);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Prepared once per connection and kept; sql must be a string literal (cached by address).
  sqlite3_stmt* Prepared(const char* sql);
  sqlite3* Connection() const { return m_db; }
  DWORD Execute(const char* sql);  // a cached statement that returns no rows
  // Inside a read snapshot (or write transaction), the stamp of what the snapshot sees.
  DWORD Stamp(ChangeStamp* stamp);

 private:
  explicit Database(sqlite3* db) : m_db(db) {}
  DWORD Configure(bool inMemory, bool readOnly);

  sqlite3* m_db;
  std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

// One use of a cached statement: bind, step, read; reset and unbound when it goes.
class Query {
 public:
  Query(Database& db, const char* sql) : m_stmt(db.Prepared(sql)) {}
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int index, int64_t value);
  Query& Bind(int index, std::string_view blob);  // bound as a BLOB, copied by reference
  // SQLITE_ROW or SQLITE_DONE as true/false; a failure sets status() and returns false.
  bool Step();
  DWORD status() const { return m_status; }

  int ColumnType(int col) const { return sqlite3_column_type(m_stmt, col); }
  int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
  // BLOB or NULL columns only (callers check ColumnType first for untrusted rows).
  std::string_view Blob(int col) const;

 private:
  sqlite3_stmt* m_stmt;
  DWORD m_status = 0;
};

// BEGIN IMMEDIATE (write) or BEGIN (read snapshot); rolled back unless committed. Inside an
// open registry transaction (CreateTransaction) a write is a savepoint of it instead, so a
// call that fails half-way leaves the transaction as it was before the call.
class Transaction {
 public:
  enum class Kind { Read, Write };
  Transaction(Database& db, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  DWORD status() const { return m_status; }
  DWORD Commit();

 private:
  Database& m_db;
  bool m_nested;
  DWORD m_status;
  bool m_open;
};

}  // namespace zel::registry
