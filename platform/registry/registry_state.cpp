// Selection and lazy opening of the registry database, and the per-hive read-only switch.
#include "platform/registry/registry_state.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/registry/change_watch.h"
#include "platform/registry/registry_setup.h"
#include "platform/registry/transaction.h"

namespace zel::registry {

namespace {

// Holds the process's single registry state behind one mutex and opens the selected database at
// the first call that needs it. A Session locks that mutex, opens the database if necessary,
// passes the transaction gate and keeps the lock until it is destroyed. Selecting another database
// closes the current one, resets the gate and raises the generation. The read-only switches are
// atomics outside the mutex.
constexpr const char* kInMemory = ":memory:";

constexpr ULONGLONG kBusyWaitMs = 5000;  // as long as SQLite waits for another process

struct State {
  std::mutex lock;
  std::unique_ptr<Database> db;
  KeyId roots[kHiveCount] = {};
  EnumCursor rootCursors[kHiveCount][2];  // subkeys, values
  uint64_t generation = 1;
  bool useDefault = true;
  std::string path;  // when !useDefault
  TransactionGate transactions;
};

State& TheState() {
  static State* state = new State;  // outlives static destructors of callers
  return *state;
}

// Static storage starts these as false, so hives are writable by default. Select leaves them
// alone, so a switch outlives a change of database.
std::atomic<bool> g_readOnly[kHiveCount];

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  const passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
}

// Looked up in a read snapshot, so that opening never waits for another process's writer;
// created (in a write transaction) only when one is missing, as in a new database.
DWORD EnsureRoots(Database& db, KeyId* roots) {
  bool missing = false;
  {
    // The block ends this snapshot before the write transaction starts, because SQLite cannot
    // begin a transaction inside another on the same connection.
    Transaction snapshot(db, Transaction::Kind::Read);
    if (snapshot.status() != ERROR_SUCCESS) return snapshot.status();
    for (size_t i = 0; i < kHiveCount; ++i) {
      const DWORD rc = FindHiveRoot(db, static_cast<Hive>(i), &roots[i]);
      if (rc == ERROR_FILE_NOT_FOUND) missing = true;
      else if (rc != ERROR_SUCCESS) return rc;
    }
  }
  if (!missing) return ERROR_SUCCESS;
  Transaction txn(db, Transaction::Kind::Write);
  if (txn.status() != ERROR_SUCCESS) return txn.status();
  // Goes over every hive again, not just the missing ones, since another process may have written
  // between the snapshot and this transaction.
  for (size_t i = 0; i < kHiveCount; ++i) {
    const DWORD rc = HiveRoot(db, static_cast<Hive>(i), &roots[i]);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return txn.Commit();
}

// Called with the lock held.
DWORD OpenSelected(State& s) {
  if (s.db) return ERROR_SUCCESS;
  std::string path = s.path;
  if (s.useDefault) {
    path = DefaultRegistryPath();
    std::error_code ignored;  // a failure shows up as ERROR_CANTOPEN just below
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  // Kept local until the roots are known, so a failure leaves s.db null and the next call starts
  // the opening afresh.
  std::unique_ptr<Database> db;
  DWORD rc = Database::Open(path, &db);
  if (rc == ERROR_SUCCESS) rc = EnsureRoots(*db, s.roots);
  if (rc != ERROR_SUCCESS) return rc;
  s.db = std::move(db);
  return ERROR_SUCCESS;
}

// Opens the database and lets the call in once the transaction rules allow it.
DWORD Enter(State& s, std::unique_lock<std::mutex>& lock, TransactionId transaction) {
  // One deadline covers all rounds: a call that wakes after 2000 ms and finds another transaction
  // open has 3000 ms left.
  const ULONGLONG deadline = GetTickCount64() + kBusyWaitMs;
  for (;;) {
    // Repeated in each round because the wait releases the lock, and Select may have closed the
    // database meanwhile.
    const DWORD opened = OpenSelected(s);
    if (opened != ERROR_SUCCESS) return opened;
    switch (s.transactions.Enter(transaction)) {
      case TransactionGate::Entry::Proceed:
        return ERROR_SUCCESS;
      case TransactionGate::Entry::Begin: {
        // IMMEDIATE takes SQLite's write lock now instead of at the first write. Began follows
        // only on success, so after a failure the transaction's next call tries again.
        const DWORD rc = s.db->Execute("BEGIN IMMEDIATE");
        if (rc == ERROR_SUCCESS) s.transactions.Began(transaction);
        return rc;
      }
      case TransactionGate::Entry::Conflict:
        return ERROR_TRANSACTIONAL_CONFLICT;
      case TransactionGate::Entry::NotActive:
        return ERROR_TRANSACTION_NOT_ACTIVE;
      case TransactionGate::Entry::Wait:
        if (!s.transactions.WaitUntilIdle(lock, deadline)) return ERROR_BUSY;
        break;
    }
  }
}

DWORD Select(bool useDefault, const std::string& path, bool openNow) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.db.reset();  // closing it rolls back an open transaction
  s.transactions.Reset();
  for (auto& cursors : s.rootCursors) cursors[0] = cursors[1] = EnumCursor();
  ++s.generation;
  s.useDefault = useDefault;
  s.path = path;
  DropAllWatches();
  // A failed open does not restore the earlier selection; later calls retry the new one.
  return openNow ? OpenSelected(s) : ERROR_SUCCESS;
}

}  // namespace

// Relies on the members' declaration order: m_lock must own the mutex before Enter reads the state
// or hands the lock to a wait.
Session::Session(TransactionId transaction)
    : m_lock(TheState().lock), m_transaction(transaction), m_status(Enter(TheState(), m_lock, transaction)) {}

void Session::Report(ChangeList& changes) const {
  if (m_transaction != kNoTransaction) TheState().transactions.pending().Absorb(changes);
}

TransactionId NewTransaction() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.transactions.Create();
}

DWORD EndTransaction(TransactionId transaction, bool commit) {
  State& s = TheState();
  ChangeList committed;
  DWORD rc = ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.transactions.IsLive(transaction)) return ERROR_TRANSACTION_NOT_ACTIVE;
    // A transaction that made no registry call never began in SQLite, so ending it succeeds
    // without using s.db, which may be null.
    if (s.transactions.IsOpen(transaction)) {
      rc = s.db->Execute(commit ? "COMMIT" : "ROLLBACK");
      if (rc != ERROR_SUCCESS && commit) s.db->Execute("ROLLBACK");  // a failed commit keeps nothing
    }
    // Runs even when the commit failed: the id is dead either way, and waiting calls can go on.
    ChangeList pending = s.transactions.End(transaction);
    if (commit && rc == ERROR_SUCCESS) committed.Absorb(pending);
  }
  // Published after the guard's block, so the registry mutex is not held while watches are
  // notified.
  committed.Publish();
  return rc;
}

Database& Session::db() const { return *TheState().db; }

KeyId Session::Root(Hive hive) const { return TheState().roots[static_cast<size_t>(hive)]; }

uint64_t Session::generation() const { return TheState().generation; }

// Points into the shared state, so use it only while this session holds the lock.
EnumCursor* Session::RootCursor(Hive hive, bool values) const {
  return &TheState().rootCursors[static_cast<size_t>(hive)][values ? 1 : 0];
}

bool HiveIsReadOnly(Hive hive) { return g_readOnly[static_cast<size_t>(hive)].load(std::memory_order_relaxed); }

// An empty variable counts as unset. With neither variable set and HOME=/home/u, the result is
// /home/u/.local/state/veltrix/registry.db.
std::string DefaultRegistryPath() {
  if (const char* explicitPath = std::getenv("VELTRIX_REGISTRY"); explicitPath != nullptr && explicitPath[0] != 0)
    return explicitPath;
  std::string state;
  // XDG asks for an absolute path; a relative one is to be ignored.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
    state = xdg;
  else
    state = HomeDirectory() + "/.local/state";
  return state + "/veltrix/registry.db";
}

DWORD UseRegistryFile(const std::string& path) { return Select(false, path, true); }

DWORD UseInMemoryRegistry() { return Select(false, kInMemory, true); }

void UseDefaultRegistry() { Select(true, std::string(), false); }

void SetHiveReadOnly(HKEY hive, bool readOnly) {
  Hive h;
  if (HiveFromHandle(hive, &h)) g_readOnly[static_cast<size_t>(h)].store(readOnly, std::memory_order_relaxed);
}

bool IsHiveReadOnly(HKEY hive) {
  Hive h;
  return HiveFromHandle(hive, &h) && HiveIsReadOnly(h);
}

}  // namespace zel::registry
