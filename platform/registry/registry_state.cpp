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
#include "platform/registry/change_watch.h"
#include "platform/registry/registry_setup.h"

namespace zel::registry {

namespace {

// Keeps the process's single registry database: which one is selected, when it is opened, and the
// lock that guards it. Selecting a database closes the old one, raises the generation and drops
// the watches; a Session takes the lock and opens the selected database if none is open yet. State
// may be touched only under that lock. The read-only switches stand apart as atomics, so they can
// be read without a Session and survive a change of database.
constexpr const char* kInMemory = ":memory:";

// While db is null the roots mean nothing; they are filled again at each opening. The generation
// only grows, so a handle from an earlier database never matches again.
struct State {
  std::mutex lock;
  std::unique_ptr<Database> db;
  KeyId roots[kHiveCount] = {};
  uint64_t generation = 1;
  bool useDefault = true;
  std::string path;  // when !useDefault
};

State& TheState() {
  static State* state = new State;  // outlives static destructors of callers
  return *state;
}

std::atomic<bool> g_readOnly[kHiveCount];

std::string HomeDirectory() {
  // A relative HOME is passed over for the account's directory from the user database, and /tmp is
  // the last resort.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  const passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
}

DWORD EnsureRoots(Database& db, KeyId* roots) {
  // One write transaction covers all the roots, so they are committed together.
  Transaction txn(db, Transaction::Kind::Write);
  if (txn.status() != ERROR_SUCCESS) return txn.status();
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
  // Held in a local until the roots exist. After a failure s.db stays null, and the next Session
  // tries the opening again.
  std::unique_ptr<Database> db;
  DWORD rc = Database::Open(path, &db);
  if (rc == ERROR_SUCCESS) rc = EnsureRoots(*db, s.roots);
  if (rc != ERROR_SUCCESS) return rc;
  s.db = std::move(db);
  return ERROR_SUCCESS;
}

DWORD Select(bool useDefault, const std::string& path, bool openNow) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // All of this happens under one lock, so no Session can see the new selection with the old
  // generation. If the opening below fails, the new selection still stands.
  s.db.reset();
  ++s.generation;
  s.useDefault = useDefault;
  s.path = path;
  // Runs with the registry lock held. The mutex is not recursive, so nothing called here may start
  // a Session.
  DropAllWatches();
  return openNow ? OpenSelected(s) : ERROR_SUCCESS;
}

}  // namespace

// m_lock is declared before m_status and so is initialised first; OpenSelected relies on that. A
// thread that already has a Session must not create a second one, or it would block on itself.
Session::Session() : m_lock(TheState().lock), m_status(OpenSelected(TheState())) {}

// Dereferences the database pointer, so call it only after status() gave ERROR_SUCCESS.
Database& Session::db() const { return *TheState().db; }

KeyId Session::Root(Hive hive) const { return TheState().roots[static_cast<size_t>(hive)]; }

uint64_t Session::generation() const { return TheState().generation; }

// Relaxed order is enough since the flag guards no other data.
bool HiveIsReadOnly(Hive hive) { return g_readOnly[static_cast<size_t>(hive)].load(std::memory_order_relaxed); }

std::string DefaultRegistryPath() {
  // A variable set to an empty string counts as unset.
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

// SQLite discards an in-memory database on closing, so each call starts with an empty one.
DWORD UseInMemoryRegistry() { return Select(false, kInMemory, true); }

// Nothing is opened here, so a problem with the default file shows up in the status of the next
// Session.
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
