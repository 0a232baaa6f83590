// RegQueryValueExW, RegSetValueExW and RegDeleteValueW.
#include <cstring>

#include "platform/registry/call_args.h"
#include "platform/registry/change_watch.h"
#include "platform/registry/key_access.h"
#include "platform/registry/recorder_log.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_store.h"

using namespace zel::registry;

namespace {

// Applies a value change (set or delete) in its own transaction.
template <class Change>
LSTATUS ChangeValue(HKEY hKey, ChangeList& changes, KeyTarget* key, bool* resolved, Change&& change) {
  // Shared by set and delete: `change` does the actual work inside the write transaction, and if
  // it returns an error the function leaves before Commit, so no part of the change is kept.
  Session session(TransactionOfKey(hKey));
  if (session.status() != ERROR_SUCCESS) return static_cast<LSTATUS>(session.status());
  // Fills the caller's `key`, and *resolved then tells that it is usable, so that even a call that
  // fails later is recorded with its key name.
  DWORD rc = ResolveKey(session, hKey, key);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  *resolved = true;
  // Comes before the transaction, so a refused call never begins a write.
  rc = CheckWrite(*key, KEY_SET_VALUE);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  Database& db = session.db();
  Transaction txn(db, Transaction::Kind::Write);
  rc = txn.status();
  if (rc == ERROR_SUCCESS) rc = change(db, key->id);
  if (rc == ERROR_SUCCESS) rc = txn.Commit();
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  // Added only after the commit, so a change that was rolled back is never announced.
  changes.Add(key->hive, key->path(), ChangeKind::LastSet);
  session.Report(changes);
  return ERROR_SUCCESS;
}

// A null key, from a handle that did not resolve or arguments refused earlier, is recorded with an
// empty key name.
void RecordValueCall(RegCall call, const KeyTarget* key, std::u16string_view name, DWORD type, LSTATUS rc) {
  if (!RecorderOn()) return;
  Record({call, key != nullptr ? FullKeyName(*key, u"") : std::u16string(), std::u16string(name), 0, type, rc});
}

}  // namespace

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  // A buffer without a size could not be bounded. Both may be null, which asks only for the type
  // or whether the value exists.
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  std::u16string_view name;
  DWORD rc = ValueNameArg(lpValueName, &name);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  Session session(TransactionOfKey(hKey));
  if (session.status() != ERROR_SUCCESS) return static_cast<LSTATUS>(session.status());
  KeyTarget key;
  rc = ResolveKey(session, hKey, &key);
  if (rc == ERROR_SUCCESS) rc = CheckAccess(key, KEY_QUERY_VALUE);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  ValueRow row(session.db(), key.id, name);
  // The value is absent, but the key may be gone as well; MissingBelow decides which of the two
  // the caller is told.
  if (row.status() == ERROR_FILE_NOT_FOUND) return static_cast<LSTATUS>(MissingBelow(session.db(), key.id));
  if (row.status() != ERROR_SUCCESS) return static_cast<LSTATUS>(row.status());
  const auto size = static_cast<DWORD>(row.data().size());
  // Set before the buffer is tested, so the caller learns the type even with ERROR_MORE_DATA.
  if (lpType != nullptr) *lpType = row.type();
  if (lpData != nullptr) {
    // Nothing is copied into a buffer that is too small: a 10-byte value with *lpcbData at 4
    // returns ERROR_MORE_DATA and sets it to 10. Without a buffer the same size comes back with
    // ERROR_SUCCESS.
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size != 0) std::memcpy(lpData, row.data().data(), size);
  }
  if (lpcbData != nullptr) *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  std::u16string_view name;
  DWORD rc = ValueNameArg(lpValueName, &name);
  // A null pointer is accepted only with a size of zero, which stores an empty value.
  if (rc == ERROR_SUCCESS && (cbData > REG_MAX_DATA_BYTES || (lpData == nullptr && cbData != 0)))
    rc = ERROR_INVALID_PARAMETER;
  KeyTarget key;
  bool resolved = false;
  ChangeList changes;
  if (rc == ERROR_SUCCESS) {
    const std::string_view data(reinterpret_cast<const char*>(lpData), lpData != nullptr ? cbData : 0);
    rc = static_cast<DWORD>(ChangeValue(hKey, changes, &key, &resolved, [&](Database& db, KeyId id) {
      const DWORD touched = TouchKey(db, id);  // ERROR_KEY_DELETED when the key is gone
      // PutValue runs only after TouchKey has found the key, so no value is written for a deleted
      // one.
      return touched != ERROR_SUCCESS ? touched : PutValue(db, id, name, dwType, data);
    }));
  }
  // Runs on failure too, when the list is empty. By now ChangeValue has returned and its session
  // has ended.
  changes.Publish();
  RecordValueCall(RegCall::SetValue, resolved ? &key : nullptr, name, dwType, static_cast<LSTATUS>(rc));
  return static_cast<LSTATUS>(rc);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  std::u16string_view name;
  DWORD rc = ValueNameArg(lpValueName, &name);
  KeyTarget key;
  bool resolved = false;
  ChangeList changes;
  if (rc == ERROR_SUCCESS) {
    rc = static_cast<DWORD>(ChangeValue(hKey, changes, &key, &resolved, [&](Database& db, KeyId id) {
      const DWORD removed = RemoveValue(db, id, name);
      // An absent value is an error here, unlike in a .reg import. The code from MissingBelow ends
      // ChangeValue before its commit, so the key is not touched and no change is reported.
      if (removed == ERROR_FILE_NOT_FOUND) return MissingBelow(db, id);
      return removed != ERROR_SUCCESS ? removed : TouchKey(db, id);
    }));
  }
  changes.Publish();
  // Refused names are recorded as well; a deletion has no value type, so 0 stands in its place.
  RecordValueCall(RegCall::DeleteValue, resolved ? &key : nullptr, name, 0, static_cast<LSTATUS>(rc));
  return static_cast<LSTATUS>(rc);
}
