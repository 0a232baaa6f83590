// Applies parsed .reg text in one write transaction: any failure rolls all of it back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/win_error.h"
#include "platform/registry/change_watch.h"
#include "platform/registry/key_path.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/reg_file_parser.h"
#include "platform/registry/registry_error_text.h"
#include "platform/registry/registry_state.h"
#include "platform/registry/value_store.h"

namespace zel::registry {

namespace {

// Applies .reg statements to the registry, all or nothing. ImportRegFile reads the file into
// memory, ImportRegText parses all of it before the database is opened, and Apply runs ApplyKey on
// each key in file order within one write transaction. Changes collect in a ChangeList that is
// published only after the commit, when Apply has returned and its session is gone. Errors carry
// the line of the key or value at fault, or 0 when the failure belongs to no line.
std::string CodeMessage(const char* what, DWORD rc) { return std::string(what) + ": " + RegistryErrorText(rc); }

DWORD RemoveKeyStatement(Database& db, KeyId root, const RegFileKey& key, ChangeList& changes) {
  std::vector<std::u16string_view> parts;
  SplitKeyPath(key.path, &parts);  // checked by the parser, the root's own deletion by ApplyKey
  if (parts.empty()) return ERROR_ACCESS_DENIED;
  KeyId id = 0;
  DWORD rc = FindPath(db, root, parts, &id);
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // already absent, as asked
  // The parent is looked up before RemoveTree, while the key still exists to be asked.
  KeyId parent = 0;
  if (rc == ERROR_SUCCESS) rc = ParentOf(db, id, &parent);
  if (rc == ERROR_SUCCESS) rc = TouchKey(db, parent);
  if (rc == ERROR_SUCCESS) rc = RemoveTree(db, id, false);
  if (rc != ERROR_SUCCESS) return rc;
  changes.Add(key.hive, key.path, ChangeKind::Deleted);
  // The parent's path ends at the last backslash: "A\B" gives "A", and "A" gives the empty path,
  // which is the root.
  const size_t slash = key.path.rfind(u'\\');
  changes.Add(key.hive, std::u16string_view(key.path).substr(0, slash == std::u16string::npos ? 0 : slash),
              ChangeKind::Name);
  return ERROR_SUCCESS;
}

DWORD ApplyKey(Database& db, KeyId root, const RegFileKey& key, ChangeList& changes, RegFileError* error) {
  // Tested before anything else, so a deletion in a read-only hive gets this message too.
  if (HiveIsReadOnly(key.hive)) {
    *error = {key.line, "key: access denied (the root key is read-only)"};
    return ERROR_ACCESS_DENIED;
  }
  if (key.remove && key.path.empty()) {
    *error = {key.line, "key deletion: a root key cannot be deleted"};
    return ERROR_ACCESS_DENIED;
  }
  if (key.remove) {
    const DWORD rc = RemoveKeyStatement(db, root, key, changes);
    if (rc != ERROR_SUCCESS) *error = {key.line, CodeMessage("key deletion", rc)};
    return rc;
  }
  std::vector<std::u16string_view> parts;
  // The result can be ignored because the parser has already run the same check on this path.
  SplitKeyPath(key.path, &parts);
  KeyId id = 0;
  size_t firstAdded = 0;
  DWORD rc = CreatePath(db, root, parts, &id, &firstAdded);
  if (rc != ERROR_SUCCESS) {
    *error = {key.line, CodeMessage("key", rc)};
    return rc;
  }
  std::u16string parent;
  // Each added key is a name change in its parent. For A\B\C with only A present, firstAdded is 1:
  // i = 1 reports "A" and i = 2 reports "A\B".
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i >= firstAdded) changes.Add(key.hive, parent, ChangeKind::Name);
    parent = JoinKeyPath(parent, parts[i]);
  }
  for (const auto& value : key.values) {
    rc = value.remove ? RemoveValue(db, id, value.name) : PutValue(db, id, value.name, value.type, value.data);
    // Skips both TouchKey and the change report, so watchers hear nothing about a deletion that
    // had no effect.
    if (rc == ERROR_FILE_NOT_FOUND) continue;  // deleting an absent value is no change
    if (rc == ERROR_SUCCESS) rc = TouchKey(db, id);
    if (rc != ERROR_SUCCESS) {
      *error = {value.line, CodeMessage("value", rc)};
      return rc;
    }
    changes.Add(key.hive, key.path, ChangeKind::LastSet);
  }
  return ERROR_SUCCESS;
}

DWORD Apply(const std::vector<RegFileKey>& keys, ChangeList& changes, RegFileError* error) {
  Session session;
  if (session.status() != ERROR_SUCCESS) {
    *error = {0, CodeMessage("registry", session.status())};
    return session.status();
  }
  Database& db = session.db();
  // Each return before Commit leaves the transaction to be rolled back by its destructor, which
  // runs before the session's.
  Transaction txn(db, Transaction::Kind::Write);
  DWORD rc = txn.status();
  // Order in the file matters: a deletion of a key followed by the same key with values empties it
  // first and then fills it.
  for (size_t i = 0; rc == ERROR_SUCCESS && i < keys.size(); ++i)
    rc = ApplyKey(db, session.Root(keys[i].hive), keys[i], changes, error);
  if (rc == ERROR_SUCCESS) rc = txn.Commit();
  // ApplyKey sets a message with its line for each failure of its own, and that one is kept; this
  // covers the begin and the commit.
  if (rc != ERROR_SUCCESS && error->message.empty()) *error = {0, CodeMessage("registry", rc)};
  return rc;
}

}  // namespace

DWORD ImportRegText(std::string_view bytes, RegFileError* error) {
  std::vector<RegFileKey> keys;
  DWORD rc = ParseRegText(bytes, &keys, error);
  if (rc != ERROR_SUCCESS) return rc;
  ChangeList changes;
  rc = Apply(keys, changes, error);
  // After a failure the collected changes were rolled back, so they are dropped unpublished.
  if (rc == ERROR_SUCCESS) changes.Publish();
  return rc;
}

DWORD ImportRegFile(const std::string& path, RegFileError* error) {
  *error = {};
  // With an error code status() does not throw. A missing path passes the test below and is
  // reported by the failed open.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // Refuses pipes and devices before they are opened, since opening or reading one could block.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    *error = {0, std::filesystem::is_directory(status) ? "a folder, not a file" : "not a regular file"};
    return ERROR_DIRECTORY;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = {0, "cannot open the file"};
    return ERROR_FILE_NOT_FOUND;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    *error = {0, "cannot read the file"};
    return ERROR_CANTREAD;
  }
  // Checked before the buffer is allocated. Negative sizes have to be gone by now, because the
  // cast would turn -1 into a huge number.
  if (static_cast<unsigned long long>(size) > kMaxRegFileBytes) {
    *error = {0, "file larger than 64 MiB"};
    return ERROR_INVALID_PARAMETER;
  }
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  // A file that shrank since it was measured gives a short read, which sets the fail state and
  // ends up here.
  if (!in.read(bytes.data(), size)) {
    *error = {0, "cannot read the file"};
    return ERROR_CANTREAD;
  }
  return ImportRegText(bytes, error);
}

}  // namespace zel::registry
