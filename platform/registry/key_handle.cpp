// Key handles live in the kernel handle table, so they share its numbering and lifetime rules.
#include "platform/registry/key_handle.h"

#include "platform/base/win_error.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"

namespace zel::registry {

// Turns an HKEY into the key row, access and cursors a call works with, and puts opened keys into
// the kernel handle table. Predefined roots are recognised first and never reach the table; any
// other handle must look up as an OpenKey. TransactionOfKey needs no Session, so a call can ask it
// first, build its Session from the answer, and then resolve the handle.
DWORD ResolveKey(const Session& session, HKEY hKey, KeyTarget* target) {
  Hive hive;
  if (HiveFromHandle(hKey, &hive)) {
    target->hive = hive;
    target->id = session.Root(hive);
    target->access = KEY_ALL_ACCESS;
    target->handle.reset();
    return ERROR_SUCCESS;
  }
  auto key = zel::kernel::LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(hKey));
  // A key opened under generation 1 is refused once the session reports 2, because its row id
  // belongs to the earlier generation's database.
  if (!key || key->generation != session.generation()) return ERROR_INVALID_HANDLE;
  target->hive = key->hive;
  target->id = key->id;
  target->access = key->access;
  target->handle = std::move(key);
  return ERROR_SUCCESS;
}

EnumCursor* KeyTarget::SubkeyCursor(const Session& session) const {
  return handle ? &handle->subkeyCursor : session.RootCursor(hive, false);
}

EnumCursor* KeyTarget::ValueCursor(const Session& session) const {
  return handle ? &handle->valueCursor : session.RootCursor(hive, true);
}

TransactionId TransactionOfKey(HKEY hKey) {
  Hive hive;
  if (HiveFromHandle(hKey, &hive)) return kNoTransaction;
  auto key = zel::kernel::LookupHandleAs<OpenKey>(reinterpret_cast<HANDLE>(hKey));
  return key ? key->transaction : kNoTransaction;
}

HKEY InsertKey(const Session& session, Hive hive, KeyId id, REGSAM access, std::u16string path) {
  auto key = std::make_shared<OpenKey>(hive, id, access, std::move(path), session.generation(), session.transaction());
  return reinterpret_cast<HKEY>(zel::kernel::InsertHandle(std::move(key)));
}

DWORD CloseKey(HKEY hKey) {
  Hive hive;
  if (HiveFromHandle(hKey, &hive)) return ERROR_SUCCESS;
  const HANDLE handle = reinterpret_cast<HANDLE>(hKey);
  // The typed lookup comes first, so a handle to another kind of kernel object is refused and
  // stays in the table.
  if (!zel::kernel::LookupHandleAs<OpenKey>(handle) || !zel::kernel::RemoveHandle(handle)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

std::u16string FullKeyName(const KeyTarget& base, std::u16string_view sub) {
  return JoinKeyPath(JoinKeyPath(HiveName(base.hive), base.path()), sub);
}

}  // namespace zel::registry
