// RegCreateKey(Ex)W, RegOpenKey(Ex)W and RegCloseKey.
#include <vector>

#include "platform/registry/call_args.h"
#include "platform/registry/change_watch.h"
#include "platform/registry/key_access.h"
#include "platform/registry/key_path.h"
#include "platform/registry/recorder_log.h"
#include "platform/registry/registry.h"
#include "platform/registry/transaction_handle.h"

using namespace zel::registry;

namespace {

// Carries the arguments of the create and open calls into one shared path. Each entry point checks
// what is special to it, fills a request and calls OpenOrCreateRecorded, which clears the result,
// runs OpenOrCreate, publishes the changes and records the outcome. The session lives only inside
// OpenOrCreate, so publishing and recording happen after it has ended. The short forms without a
// subkey bypass all this and return the handle they were given.
struct OpenRequest {
  HKEY hKey;
  LPCWSTR subKey;
  REGSAM desired;
  PHKEY result;
  LPDWORD disposition;  // create only
  TransactionId transaction;  // the transacted forms' own; else that of hKey
};

// A null `base` means hKey could not be resolved; the entry then holds the subkey text alone
// instead of the full key name.
void RecordOpen(RegCall call, const OpenRequest& r, const KeyTarget* base, LSTATUS rc) {
  if (!RecorderOn()) return;
  std::u16string_view sub;
  SubkeyArg(r.subKey, &sub);
  Record({call, base != nullptr ? FullKeyName(*base, sub) : std::u16string(sub), u"", r.desired, 0, rc});
}

// Walks to the key; with `create`, adds what is missing. Changes go to `changes`, published
// by the caller once the session's lock is released.
LSTATUS OpenOrCreate(const OpenRequest& r, bool create, ChangeList& changes, KeyTarget* base, bool* resolved) {
  // A transaction given by the caller wins over the one hKey belongs to.
  Session session(r.transaction != kNoTransaction ? r.transaction : TransactionOfKey(r.hKey));
  if (session.status() != ERROR_SUCCESS) return static_cast<LSTATUS>(session.status());
  // Once this succeeds *resolved is set, so that later failures are still recorded under the full
  // key name.
  DWORD rc = ResolveKey(session, r.hKey, base);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  *resolved = true;
  std::u16string_view sub;
  std::vector<std::u16string_view> parts;
  rc = SubkeyArg(r.subKey, &sub);
  if (rc == ERROR_SUCCESS) rc = SplitKeyPath(sub, &parts);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);

  Database& db = session.db();
  KeyId id = 0;
  rc = FindPath(db, base->id, parts, &id);
  // With no parts there was nothing to look up, so the base key is checked itself; otherwise a
  // handle to a deleted key would open again.
  if (rc == ERROR_SUCCESS && parts.empty()) rc = KeyExists(db, id);
  // MissingBelow picks the code for a path that was not found. Creation goes on only if that is
  // still ERROR_FILE_NOT_FOUND, so a deleted base key ends the call.
  if (rc == ERROR_FILE_NOT_FOUND) rc = MissingBelow(db, base->id);
  const bool missing = rc == ERROR_FILE_NOT_FOUND && create;
  if (rc != ERROR_SUCCESS && !missing) return static_cast<LSTATUS>(rc);
  REGSAM granted = 0;
  // Decided before anything is created, so a refused access request leaves no new key behind.
  rc = GrantAccess(base->hive, r.desired, &granted);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  if (missing) {
    // The right to create is needed only when something is missing; a create call on an existing
    // key works without it.
    rc = CheckWrite(*base, KEY_CREATE_SUB_KEY);
    if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
    // The lookup above ran outside this transaction, so CreatePath walks the path again and
    // reports in firstAdded where its own additions begin.
    Transaction txn(db, Transaction::Kind::Write);
    size_t firstAdded = 0;
    rc = txn.status();
    if (rc == ERROR_SUCCESS) rc = CreatePath(db, base->id, parts, &id, &firstAdded);
    if (rc == ERROR_SUCCESS) rc = txn.Commit();
    if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
    // Another process may have added the path between the lookup and the transaction.
    if (firstAdded < parts.size()) disposition = REG_CREATED_NEW_KEY;
    // Reports a name change in the parent of each added key. With base path "S", subkey "A\B" and
    // A present, firstAdded is 1, so only "S\A" is reported.
    std::u16string parent(base->path());
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i >= firstAdded) changes.Add(base->hive, parent, ChangeKind::Name);
      parent = JoinKeyPath(parent, parts[i]);
    }
    session.Report(changes);
  }
  *r.result = InsertKey(session, base->hive, id, granted, JoinKeyPath(base->path(), sub));
  // Written on success only, and optional for the caller.
  if (r.disposition != nullptr) *r.disposition = disposition;
  return ERROR_SUCCESS;
}

LSTATUS OpenOrCreateRecorded(const OpenRequest& r, bool create) {
  // The one failure here that is not recorded, as it returns before RecordOpen.
  if (r.result == nullptr) return ERROR_INVALID_PARAMETER;
  *r.result = nullptr;
  ChangeList changes;
  KeyTarget base;
  bool resolved = false;
  const LSTATUS rc = OpenOrCreate(r, create, changes, &base, &resolved);
  // Needs no check of rc: changes are added only after a commit, so the list is empty when the
  // call failed.
  changes.Publish();
  RecordOpen(create ? RegCall::CreateKey : RegCall::OpenKey, r, resolved ? &base : nullptr, rc);
  return rc;
}

// Volatile keys would only differ across a restart of the machine, which never happens here.
LSTATUS CheckCreateOptions(DWORD dwOptions) {
  if (dwOptions & ~(REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK))
    return ERROR_INVALID_PARAMETER;
  // Known options that have no support get their own code, apart from the unknown bits refused
  // above. REG_OPTION_VOLATILE passes both tests.
  if (dwOptions & (REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK))
    return ERROR_NOT_SUPPORTED;
  return ERROR_SUCCESS;
}

LSTATUS TransactionArg(HANDLE hTransaction, PVOID pExtendedParameter, TransactionId* transaction) {
  if (pExtendedParameter != nullptr) return ERROR_INVALID_PARAMETER;
  *transaction = TransactionOfHandle(hTransaction);
  // A bad handle must stop here. In an OpenRequest kNoTransaction means "use the one of hKey", so
  // the call would otherwise run outside the transaction the caller asked for.
  return *transaction == kNoTransaction ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass: not kept*/,
                        DWORD dwOptions, REGSAM samDesired, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                        PHKEY phkResult, LPDWORD lpdwDisposition) {
  // Only null is refused; an empty subkey goes on and can give a second handle to hKey's own key.
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  const LSTATUS options = CheckCreateOptions(dwOptions);
  if (options != ERROR_SUCCESS) return options;
  return OpenOrCreateRecorded({hKey, lpSubKey, samDesired, phkResult, lpdwDisposition, kNoTransaction}, true);
}

LSTATUS RegCreateKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass: not kept*/,
                                DWORD dwOptions, REGSAM samDesired, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                                PHKEY phkResult, LPDWORD lpdwDisposition, HANDLE hTransaction,
                                PVOID pExtendedParemeter) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  TransactionId transaction = kNoTransaction;
  LSTATUS rc = CheckCreateOptions(dwOptions);
  if (rc == ERROR_SUCCESS) rc = TransactionArg(hTransaction, pExtendedParemeter, &transaction);
  if (rc != ERROR_SUCCESS) return rc;
  return OpenOrCreateRecorded({hKey, lpSubKey, samDesired, phkResult, lpdwDisposition, transaction}, true);
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  // The caller gets hKey itself, unchecked and unrecorded, not a new handle, so closing the result
  // closes hKey as well. A null phkResult falls through and is refused further down.
  if (phkResult != nullptr && (lpSubKey == nullptr || lpSubKey[0] == 0)) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult,
                         nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  // There are no links, so opening a link itself is opening the key.
  if (ulOptions & ~REG_OPTION_OPEN_LINK) return ERROR_INVALID_PARAMETER;
  // Passing false makes a missing key an error. Unlike the create calls, a null subkey is not
  // refused here but left to SubkeyArg.
  return OpenOrCreateRecorded({hKey, lpSubKey, samDesired, phkResult, nullptr, kNoTransaction}, false);
}

LSTATUS RegOpenKeyTransactedW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult,
                              HANDLE hTransaction, PVOID pExtendedParemeter) {
  if (ulOptions & ~REG_OPTION_OPEN_LINK) return ERROR_INVALID_PARAMETER;
  TransactionId transaction = kNoTransaction;
  const LSTATUS rc = TransactionArg(hTransaction, pExtendedParemeter, &transaction);
  if (rc != ERROR_SUCCESS) return rc;
  return OpenOrCreateRecorded({hKey, lpSubKey, samDesired, phkResult, nullptr, transaction}, false);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (phkResult != nullptr && (lpSubKey == nullptr || lpSubKey[0] == 0)) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  // Asks for MAXIMUM_ALLOWED because this form has no access argument; GrantAccess turns it into
  // the rights the handle gets.
  return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
  const DWORD rc = CloseKey(hKey);
  // Watches go only with a handle that was really closed; after a failed close they stay.
  if (rc == ERROR_SUCCESS) DropWatches(hKey);
  return static_cast<LSTATUS>(rc);
}
