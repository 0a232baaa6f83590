// Access mapping for opens, and the checks every call makes against its handle.
#include "platform/registry/key_access.h"

#include "platform/base/win_error.h"

namespace zel::registry {

DWORD GrantAccess(Hive hive, REGSAM desired, REGSAM* granted) {
  const bool readOnly = HiveIsReadOnly(hive);
  REGSAM access = desired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY | MAXIMUM_ALLOWED | GENERIC_READ | GENERIC_WRITE |
                              GENERIC_EXECUTE | GENERIC_ALL);
  if (desired & (GENERIC_READ | GENERIC_EXECUTE)) access |= KEY_READ;
  if (desired & GENERIC_WRITE) access |= KEY_WRITE;
  if (desired & GENERIC_ALL) access |= KEY_ALL_ACCESS;
  if ((access & kWriteRights) != 0 && readOnly) return ERROR_ACCESS_DENIED;
  // MAXIMUM_ALLOWED takes whatever the caller may have: everything, or reading in a read-only hive.
  if (desired & MAXIMUM_ALLOWED) access |= readOnly ? KEY_READ : KEY_ALL_ACCESS;
  *granted = access;
  return ERROR_SUCCESS;
}

DWORD CheckAccess(const KeyTarget& key, REGSAM needed) {
  return key.Allows(needed) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD CheckWrite(const KeyTarget& key, REGSAM needed) {
  if (HiveIsReadOnly(key.hive)) return ERROR_ACCESS_DENIED;
  return CheckAccess(key, needed);
}

}  // namespace zel::registry
