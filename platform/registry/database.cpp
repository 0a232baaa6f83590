// SQLite setup for the registry: WAL so readers in other processes never block a writer,
// synchronous=NORMAL (a commit survives a killed process; RegFlushKey syncs to disk).
#include "platform/registry/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/win_error.h"
#include "platform/registry/registry.h"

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
template <class Attempt, class IsBusy>
auto RetryingBusy(Attempt attempt, IsBusy isBusy) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const auto rc = attempt();
    if (!isBusy(rc) || std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ExecRetryingBusy(sqlite3* db, const char* sql) {
  return RetryingBusy([&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); },
                      [](int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; });
}

// The database holds secrets of the package's settings: a new file is readable by its owner
// only (SQLite gives its -wal and -shm files the same mode).
void CreatePrivately(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// A file this process must not write: no write permission, or its owner took the write bit
// away (which a process of the owner, even a privileged one, respects).
bool IsReadOnlyFile(const std::string& path, const struct stat& st) {
  if (::access(path.c_str(), W_OK) != 0) return true;
  return st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0;
}

// Read-only, the connection must not create the -shm file: it would be made with this
// process's owner and the file's read-only mode, and the owner could not use it again.
// readonly_shm uses an existing one without writing it. Without one (and without a log to
// replay) no connection has the database open: it is read as a file nobody changes now.
std::string ReadOnlyUri(const std::string& path) {
  struct stat st {};
  const bool shm = ::stat((path + "-shm").c_str(), &st) == 0;
  const bool log = ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + (shm || log ? "?mode=ro&readonly_shm=1" : "?mode=ro&immutable=1");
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
    case SQLITE_BUSY:  // another connection held its lock past the time-out
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_NOTADB:
      return ERROR_NOT_REGISTRY_FILE;
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // a statement that does not fit the tables found
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
      return ERROR_REGISTRY_CORRUPT;
    default:  // I/O, full disk, ...
      return ERROR_REGISTRY_IO_FAILED;
  }
}

DWORD Database::Open(const std::string& path, std::unique_ptr<Database>* out) {
  out->reset();
  const bool inMemory = path == ":memory:";
  bool readOnly = false;
  if (!inMemory) {
    CreatePrivately(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ERROR_CANTOPEN;
    if (!S_ISREG(st.st_mode)) return ERROR_DIRECTORY;
    readOnly = IsReadOnlyFile(path, st);
  }
  sqlite3* raw = nullptr;
  const std::string name = readOnly ? ReadOnlyUri(path) : path;
  const int flags = (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  std::unique_ptr<Database> db(new Database(raw));
  if (rc != SQLITE_OK) return rc == SQLITE_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CANTOPEN;
  const DWORD configured = db->Configure(inMemory, readOnly);
  if (configured != ERROR_SUCCESS) return configured;
  *out = std::move(db);
  return ERROR_SUCCESS;
}

namespace {

// The schema version of a registry (0: a new, empty file); ERROR_NOT_REGISTRY_FILE for a file
// of another program (other tables, or a version this one does not know).
DWORD SchemaVersion(sqlite3* db, int* version) {
  // One statement, so both answers come from one snapshot: a registry made by another process
  // meanwhile never looks like tables without a version.
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT (SELECT user_version FROM pragma_user_version), "
                              "EXISTS(SELECT 1 FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%')",
                              -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const bool tables = rc == SQLITE_ROW && sqlite3_column_int(stmt, 1) != 0;
  if (rc == SQLITE_ROW) *version = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) return CodeFromSqlite(rc);
  if (*version == 0) return tables ? ERROR_NOT_REGISTRY_FILE : ERROR_SUCCESS;
  return *version == kSchemaVersion ? ERROR_SUCCESS : ERROR_NOT_REGISTRY_FILE;
}

// Makes a new file a registry; another process may have done so (or more) meanwhile.
DWORD CreateSchema(sqlite3* db) {
  int rc = ExecRetryingBusy(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return CodeFromSqlite(rc);
  int version = 0;
  DWORD result = SchemaVersion(db, &version);
  if (result == ERROR_SUCCESS && version == 0) {
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    result = CodeFromSqlite(rc);
  }
  if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return result;
}

}  // namespace

DWORD Database::Configure(bool inMemory, bool readOnly) {
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(m_db, 1);
  // Probing the header first tells a foreign file from a locked one. Like the steps below,
  // the probe can meet another process's first open and answer busy at once.
  int version = 0;
  const DWORD probed =
      RetryingBusy([&] { return SchemaVersion(m_db, &version); }, [](DWORD rc) { return rc == ERROR_BUSY; });
  if (probed != ERROR_SUCCESS) return probed;
  if (version == 0 && readOnly) return ERROR_ACCESS_DENIED;  // an empty file that cannot become a registry
  if (!inMemory && !readOnly) {
    const int rc = ExecRetryingBusy(m_db, "PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return CodeFromSqlite(rc);
  }
  const int rc = sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return CodeFromSqlite(rc);
  return version == 0 ? CreateSchema(m_db) : ERROR_SUCCESS;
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

DWORD Database::Stamp(ChangeStamp* stamp) {
  Query q(*this, "PRAGMA data_version");
  if (!q.Step()) return q.status() != ERROR_SUCCESS ? q.status() : ERROR_REGISTRY_CORRUPT;
  stamp->others = q.Int(0);
  stamp->own = sqlite3_total_changes64(m_db);
  return ERROR_SUCCESS;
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

namespace {
const char* BeginStatement(bool nested, Transaction::Kind kind) {
  if (nested) return kind == Transaction::Kind::Write ? "SAVEPOINT call" : nullptr;  // a read sees the open one
  return kind == Transaction::Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN";
}
}  // namespace

Transaction::Transaction(Database& db, Kind kind)
    : m_db(db), m_nested(sqlite3_get_autocommit(db.Connection()) == 0), m_status(ERROR_SUCCESS), m_open(false) {
  const char* begin = BeginStatement(m_nested, kind);
  if (begin == nullptr) return;
  m_status = db.Execute(begin);
  m_open = m_status == ERROR_SUCCESS;
}

Transaction::~Transaction() {
  if (!m_open) return;
  if (!m_nested) {
    m_db.Execute("ROLLBACK");
    return;
  }
  m_db.Execute("ROLLBACK TO call");
  m_db.Execute("RELEASE call");
}

DWORD Transaction::Commit() {
  if (!m_open) return m_status;  // a read inside an open transaction has nothing to end
  m_status = m_db.Execute(m_nested ? "RELEASE call" : "COMMIT");
  // A failed COMMIT (busy) leaves the transaction open; the destructor rolls it back.
  if (m_status == ERROR_SUCCESS) m_open = false;
  return m_status;
}

}  // namespace zel::registry
