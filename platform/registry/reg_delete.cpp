// RegDeleteKeyW, RegDeleteTreeW and SHDeleteKeyW: one transaction each.
#include <vector>

#include "platform/registry/call_args.h"
#include "platform/registry/change_watch.h"
#include "platform/registry/delete_faults.h"
#include "platform/registry/key_access.h"
#include "platform/registry/key_path.h"
#include "platform/registry/recorder_log.h"
#include "platform/registry/registry.h"

using namespace zel::registry;

namespace {

// Deletes a key, a whole tree or just a key's contents; the exported functions differ only in
// their argument checks and the mode they hand to DeleteKey. DeleteKey resolves the handle inside
// a Session, and DeleteIn does the removal in one write transaction. Changes are listed only after
// the commit, reported to the session, and published once the session has ended. The recorder, if
// on, then logs the outcome, failures included.
enum class DeleteMode {
  Leaf,      // the key, refused while it has subkeys
  Tree,      // the key and everything below it
  Contents,  // everything below the key and its values; the key stays
};

struct Deletion {
  std::u16string_view sub;
  DeleteMode mode;
};

LSTATUS DeleteIn(const Session& session, const Deletion& d, const KeyTarget& base, ChangeList& changes) {
  if (HiveIsReadOnly(base.hive)) return ERROR_ACCESS_DENIED;
  std::vector<std::u16string_view> parts;
  DWORD rc = SplitKeyPath(d.sub, &parts);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  // Emptying a key through a handle needs the rights to walk and read it.
  if (d.mode == DeleteMode::Contents && parts.empty())
    rc = CheckAccess(base, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);

  Database& db = session.db();
  Transaction txn(db, Transaction::Kind::Write);
  if (txn.status() != ERROR_SUCCESS) return static_cast<LSTATUS>(txn.status());
  KeyId id = 0;
  rc = FindPath(db, base.id, parts, &id);
  // Needed for an empty path, where FindPath returns base.id without checking that the row is
  // still there.
  if (rc == ERROR_SUCCESS) rc = KeyExists(db, id);
  if (rc == ERROR_FILE_NOT_FOUND) rc = MissingBelow(db, base.id);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  const bool keepKey = d.mode == DeleteMode::Contents;
  // A hive root can be emptied but not removed. Comparing row ids catches it however it was
  // reached.
  if (!keepKey && id == session.Root(base.hive)) return ERROR_ACCESS_DENIED;
  if (d.mode == DeleteMode::Leaf) {
    bool hasSubkeys = false;
    rc = HasSubkeys(db, id, &hasSubkeys);
    if (rc == ERROR_SUCCESS && hasSubkeys) rc = ERROR_ACCESS_DENIED;  // as the original answers
  }
  KeyId written = id;  // emptying writes the key itself; removing it writes its parent
  // The parent must be read before RemoveTree deletes the row that names it.
  if (rc == ERROR_SUCCESS && !keepKey) rc = ParentOf(db, id, &written);
  if (rc == ERROR_SUCCESS) rc = TouchKey(db, written);
  std::vector<std::pair<KeyId, std::u16string>> children;
  // Collected before the removal, since the Deleted changes below need names whose rows will be
  // gone by then.
  if (rc == ERROR_SUCCESS && keepKey) rc = Subkeys(db, id, &children);
  if (rc == ERROR_SUCCESS) rc = RemoveTree(db, id, keepKey);
  if (rc == ERROR_SUCCESS) rc = txn.Commit();
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);

  const std::u16string path = JoinKeyPath(base.path(), d.sub);
  if (keepKey) {
    changes.Add(base.hive, path, ChangeKind::LastSet);
    if (!children.empty()) changes.Add(base.hive, path, ChangeKind::Name);
    for (const auto& child : children) changes.Add(base.hive, JoinKeyPath(path, child.second), ChangeKind::Deleted);
  } else {
    changes.Add(base.hive, path, ChangeKind::Deleted);
    const size_t slash = path.rfind(u'\\');
    // For A\B\C the Name change goes to A\B; for plain A there is no backslash, so it goes to the
    // empty path, the hive itself.
    changes.Add(base.hive, std::u16string_view(path).substr(0, slash == path.npos ? 0 : slash), ChangeKind::Name);
  }
  session.Report(changes);
  return ERROR_SUCCESS;
}

LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, DeleteMode mode) {
  std::u16string_view sub;
  DWORD rc = SubkeyArg(lpSubKey, &sub);
  KeyTarget base;
  bool resolved = false;
  ChangeList changes;
  if (rc == ERROR_SUCCESS) {
    Session session(TransactionOfKey(hKey));
    rc = session.status();
    if (rc == ERROR_SUCCESS) rc = ResolveKey(session, hKey, &base);
    resolved = rc == ERROR_SUCCESS;
    // The injected failure is consumed only after the handle has resolved, so a bad handle does
    // not use it up.
    if (resolved && ConsumeDeleteFailure()) rc = ERROR_ACCESS_DENIED;
    else if (resolved) rc = static_cast<DWORD>(DeleteIn(session, {sub, mode}, base, changes));
  }
  // Runs after the block so that the Session and its lock are gone; a failed call has an empty
  // list here.
  changes.Publish();
  if (RecorderOn()) {
    // An unresolved base still holds its default hive, which would give a misleading full name, so
    // only the subkey is recorded.
    Record({mode == DeleteMode::Leaf ? RegCall::DeleteKey : RegCall::DeleteTree,
            resolved ? FullKeyName(base, sub) : std::u16string(sub), u"", 0, 0, static_cast<LSTATUS>(rc)});
  }
  return static_cast<LSTATUS>(rc);
}

}  // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  return DeleteKey(hKey, lpSubKey, DeleteMode::Leaf);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  // A null or empty subkey means the handle's own key, which is emptied but kept; a named subkey
  // is removed along with its tree.
  const bool whole = lpSubKey != nullptr && lpSubKey[0] != 0;
  return DeleteKey(hKey, lpSubKey, whole ? DeleteMode::Tree : DeleteMode::Contents);
}

// Here an empty subkey removes the handle's own key too, unless it is a hive root.
LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) { return DeleteKey(hkey, pszSubKey, DeleteMode::Tree); }
