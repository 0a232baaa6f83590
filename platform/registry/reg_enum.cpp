// RegEnumKeyExW, RegEnumKeyW, RegEnumValueW and RegQueryInfoKeyW. Each index means the
// entry at that place now, so deleting entry 0 during a walk and asking for 0 again gives the
// next one; a walk in order continues from the handle's cursor while nothing has changed.
#include <cstring>

#include "platform/registry/database.h"
#include "platform/registry/key_access.h"
#include "platform/registry/registry.h"
#include "platform/registry/value_store.h"

using namespace zel::registry;

namespace {

// Keys carry no class here: the class is always the empty string.
LSTATUS EmptyClass(LPWSTR lpClass, LPDWORD lpcchClass) {
  if (lpClass == nullptr) {
    if (lpcchClass != nullptr) *lpcchClass = 0;
    return ERROR_SUCCESS;
  }
  if (lpcchClass == nullptr) return ERROR_INVALID_PARAMETER;
  // One character is enough, since only the NUL is written.
  if (*lpcchClass < 1) return ERROR_MORE_DATA;
  lpClass[0] = 0;
  *lpcchClass = 0;
  return ERROR_SUCCESS;
}

// name and its NUL into a buffer of *cch characters; *cch becomes the length without the NUL.
LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD cch) {
  // The size must include the NUL: a name of 7 characters needs *cch to be at least 8. When it is
  // too small, neither the buffer nor *cch is changed.
  if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = 0;
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Opens the session and resolves the handle with the right the call needs.
DWORD Prepare(const Session& session, HKEY hKey, REGSAM needed, KeyTarget* key) {
  // Each step runs only if the one before succeeded, so the first error is the one returned. The
  // key may already be filled in when the access check fails, so callers must go by the result.
  DWORD rc = session.status();
  if (rc == ERROR_SUCCESS) rc = ResolveKey(session, hKey, key);
  if (rc == ERROR_SUCCESS) rc = CheckAccess(*key, needed);
  return rc;
}

// Past the last entry of a key that has meanwhile been deleted, say so.
DWORD EndOrDeleted(Database& db, KeyId id) {
  const DWORD rc = KeyExists(db, id);
  return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
}

}  // namespace

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  Session session(TransactionOfKey(hKey));
  KeyTarget key;
  DWORD rc = Prepare(session, hKey, KEY_ENUMERATE_SUB_KEYS, &key);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  std::u16string name;
  FILETIME written{};
  Transaction snapshot(session.db(), Transaction::Kind::Read);  // the stamp and the row agree
  rc = snapshot.status();
  if (rc == ERROR_SUCCESS) rc = SubkeyAt(session.db(), key.id, dwIndex, key.SubkeyCursor(session), &name, &written);
  if (rc == ERROR_NO_MORE_ITEMS) rc = EndOrDeleted(session.db(), key.id);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  LSTATUS result = CopyName(name, lpName, lpcchName);
  if (result == ERROR_SUCCESS) result = EmptyClass(lpClass, lpcchClass);
  if (result == ERROR_SUCCESS && lpftLastWriteTime != nullptr) *lpftLastWriteTime = written;
  return result;
}

LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  // cchName is this function's own copy, so the length written back to it is lost to the caller,
  // who finds the end of the name by its NUL.
  return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
      (lpData != nullptr && lpcbData == nullptr))
    return ERROR_INVALID_PARAMETER;
  Session session(TransactionOfKey(hKey));
  KeyTarget key;
  DWORD rc = Prepare(session, hKey, KEY_QUERY_VALUE, &key);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  Transaction snapshot(session.db(), Transaction::Kind::Read);
  if (snapshot.status() != ERROR_SUCCESS) return static_cast<LSTATUS>(snapshot.status());
  ValueRow row(session.db(), key.id, dwIndex, key.ValueCursor(session));
  rc = row.status();
  if (rc == ERROR_NO_MORE_ITEMS) rc = EndOrDeleted(session.db(), key.id);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  const auto size = static_cast<DWORD>(row.data().size());
  if (lpData != nullptr && *lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  const LSTATUS named = CopyName(row.name(), lpValueName, lpcchValueName);
  if (named != ERROR_SUCCESS) return named;
  if (lpType != nullptr) *lpType = row.type();
  if (lpData != nullptr && size != 0) std::memcpy(lpData, row.data().data(), size);
  if (lpcbData != nullptr) *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  Session session(TransactionOfKey(hKey));
  KeyTarget key;
  DWORD rc = Prepare(session, hKey, KEY_QUERY_VALUE, &key);
  KeyCounts counts;
  if (rc == ERROR_SUCCESS) rc = CountKey(session.db(), key.id, &counts);
  if (rc != ERROR_SUCCESS) return static_cast<LSTATUS>(rc);
  const LSTATUS classRc = EmptyClass(lpClass, lpcchClass);
  if (classRc != ERROR_SUCCESS) return classRc;
  if (lpcSubKeys != nullptr) *lpcSubKeys = counts.subkeys;
  if (lpcbMaxSubKeyLen != nullptr) *lpcbMaxSubKeyLen = counts.maxSubkeyChars;
  if (lpcbMaxClassLen != nullptr) *lpcbMaxClassLen = 0;
  if (lpcValues != nullptr) *lpcValues = counts.values;
  if (lpcbMaxValueNameLen != nullptr) *lpcbMaxValueNameLen = counts.maxValueNameChars;
  if (lpcbMaxValueLen != nullptr) *lpcbMaxValueLen = counts.maxValueBytes;
  if (lpcbSecurityDescriptor != nullptr) *lpcbSecurityDescriptor = 0;  // no security descriptors here
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = counts.written;
  return ERROR_SUCCESS;
}
