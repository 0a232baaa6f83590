// SQLite setup for the registry: WAL so readers in other processes never block a writer,
// synchronous=NORMAL (a commit survives a killed process; RegFlushKey syncs to disk).
#include "platform/registry/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/win_error.h"

namespace zel::registry {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kSchemaVersion = 1;

// Names are UTF-16LE blobs as stored; fold is the upper-cased name as UTF-16BE, so that byte
// order is the case-insensitive order subkeys enumerate in. Hive roots have parent 0.
// AUTOINCREMENT keeps a deleted key's id from naming a later key through an old handle.
// written is the key's last write time as a FILETIME count. Value rowids give the creation
// order (an update keeps its row).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  written INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  id INTEGER PRIMARY KEY,"
    "  key INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, fold));"
    "CREATE INDEX IF NOT EXISTS reg_values_by_key ON reg_values(key);";

// Setting WAL mode and creating the tables can meet another process doing the same at its
// first open; some of those steps answer SQLITE_BUSY at once instead of calling the busy
// handler, so they are retried for as long as the busy time-out would have waited.
int ExecRetryingBusy(sqlite3* db, const char* sql) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return rc;
    if (std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The database holds secrets of the package's settings: a new file is readable by its owner
// only (SQLite gives its -wal and -shm files the same mode).
void CreatePrivately(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace

DWORD CodeFromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // a statement that does not fit the tables found
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
      return ERROR_REGISTRY_CORRUPT;
    default:  // busy past the time-out, I/O, full disk, ...
      return ERROR_REGISTRY_IO_FAILED;
  }
}

DWORD Database::Open(const std::string& path, std::unique_ptr<Database>* out) {
  out->reset();
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (path != ":memory:") CreatePrivately(path);
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  std::unique_ptr<Database> db(new Database(raw));
  if (rc != SQLITE_OK) return rc == SQLITE_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CANTOPEN;
  const DWORD configured = db->Configure(path == ":memory:");
  if (configured != ERROR_SUCCESS) return configured;
  *out = std::move(db);
  return ERROR_SUCCESS;
}

DWORD Database::Configure(bool inMemory) {
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(m_db, 1);
  // Probing the header first tells a foreign file (ERROR_REGISTRY_CORRUPT) from a locked one.
  int version = 0;
  {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return CodeFromSqlite(rc);
  }
  if (version != 0 && version != kSchemaVersion) return ERROR_REGISTRY_CORRUPT;
  if (!inMemory) {
    const int rc = ExecRetryingBusy(m_db, "PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return CodeFromSqlite(rc);
  }
  int rc = sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return CodeFromSqlite(rc);
  if (version == 0) {
    rc = ExecRetryingBusy(m_db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
      return CodeFromSqlite(rc);
    }
  }
  return ERROR_SUCCESS;
}

Database::~Database() {
  for (auto& entry : m_statements) sqlite3_finalize(entry.second);
  sqlite3_close_v2(m_db);
}

sqlite3_stmt* Database::Prepared(const char* sql) {
  auto it = m_statements.find(sql);
  if (it != m_statements.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;  // not cached: the tables may be repaired by another program later
  }
  m_statements.emplace(sql, stmt);
  return stmt;
}

DWORD Database::Execute(const char* sql) {
  Query q(*this, sql);
  q.Step();
  return q.status();
}

Query::~Query() {
  if (m_stmt == nullptr) return;
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
}

Query& Query::Bind(int index, int64_t value) {
  if (m_stmt != nullptr && m_status == ERROR_SUCCESS)
    m_status = CodeFromSqlite(sqlite3_bind_int64(m_stmt, index, value));
  return *this;
}

Query& Query::Bind(int index, std::string_view blob) {
  if (m_stmt != nullptr && m_status == ERROR_SUCCESS)
    m_status = CodeFromSqlite(
        sqlite3_bind_blob64(m_stmt, index, blob.empty() ? "" : blob.data(), blob.size(), SQLITE_STATIC));
  return *this;
}

bool Query::Step() {
  if (m_stmt == nullptr) m_status = ERROR_REGISTRY_CORRUPT;
  if (m_status != ERROR_SUCCESS) return false;
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) m_status = CodeFromSqlite(rc);
  return false;
}

std::string_view Query::Blob(int col) const {
  const void* p = sqlite3_column_blob(m_stmt, col);
  const int n = sqlite3_column_bytes(m_stmt, col);
  if (p == nullptr || n <= 0) return {};
  return {static_cast<const char*>(p), static_cast<size_t>(n)};
}

Transaction::Transaction(Database& db, Kind kind)
    : m_db(db), m_status(db.Execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN")), m_open(m_status == 0) {}

Transaction::~Transaction() {
  if (m_open) m_db.Execute("ROLLBACK");
}

DWORD Transaction::Commit() {
  if (!m_open) return m_status != ERROR_SUCCESS ? m_status : ERROR_INVALID_FUNCTION;
  m_status = m_db.Execute("COMMIT");
  // A failed COMMIT (busy) leaves the transaction open; the destructor rolls it back.
  if (m_status == ERROR_SUCCESS) m_open = false;
  return m_status;
}

}  // namespace zel::registry
