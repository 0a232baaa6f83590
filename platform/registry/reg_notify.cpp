// RegNotifyChangeKeyValue and RegFlushKey.
#include "platform/registry/change_watch.h"
#include "platform/registry/key_access.h"
#include "platform/registry/registry.h"

using namespace zel::registry;

namespace {
// Registers events for registry changes and flushes the store to disk. Both calls open a session
// in the key's own transaction and resolve the handle before doing their work. The notify call
// returns as soon as the watch is added and never waits for a change.
constexpr DWORD kChangeFilters =
    REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
}  // namespace

LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous) {
  // Unknown bits are refused, and so is a filter without a single kind of change:
  // REG_NOTIFY_THREAD_AGNOSTIC alone names nothing to watch for.
  if ((dwNotifyFilter & ~(kChangeFilters | REG_NOTIFY_THREAD_AGNOSTIC)) != 0 || (dwNotifyFilter & kChangeFilters) == 0)
    return ERROR_INVALID_PARAMETER;
  if (!fAsynchronous) return ERROR_NOT_SUPPORTED;
  if (hEvent == nullptr) return ERROR_INVALID_PARAMETER;
  Session session(TransactionOfKey(hKey));
  KeyTarget key;
  DWORD rc = session.status();
  if (rc == ERROR_SUCCESS) rc = ResolveKey(session, hKey, &key);
  if (rc == ERROR_SUCCESS) rc = CheckAccess(key, KEY_NOTIFY);
  // A handle can outlive its key, so the key itself is checked before a watch is added to it.
  if (rc == ERROR_SUCCESS) rc = KeyExists(session.db(), key.id);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  // Attribute and security changes never happen here, so those filters never fire.
  AddWatch(hKey, key.hive, key.path(), bWatchSubtree != FALSE, dwNotifyFilter, hEvent);
  return ERROR_SUCCESS;
}

// Needs no particular access right; a handle that resolves is enough. The passive checkpoint
// copies what it can without waiting for readers or writers, so another process's transaction does
// not hold up the call.
LSTATUS RegFlushKey(HKEY hKey) {
  Session session(TransactionOfKey(hKey));
  KeyTarget key;
  DWORD rc = session.status();
  if (rc == ERROR_SUCCESS) rc = ResolveKey(session, hKey, &key);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  // Commits are already safe from a killed process; a checkpoint syncs them to the disk.
  const int sqlite = sqlite3_wal_checkpoint_v2(session.db().Connection(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                               nullptr, nullptr);
  return static_cast<LSTATUS>(CodeFromSqlite(sqlite));
}
