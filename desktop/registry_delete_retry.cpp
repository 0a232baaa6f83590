// Key deletion with retries on the clock.
#include "desktop/registry_delete_retry.h"

#include "platform/kernel/clock.h"

LSTATUS MyRegDeleteKeyExW(HKEY hRoot, LPCWSTR szSubKey, ZelMyCompTrace trace) {
  LSTATUS rc = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kDeleteKeyAttempts; ++attempt) {
    if (attempt > 0) Sleep(kDeleteKeyRetryMs);
    rc = SHDeleteKeyW(hRoot, szSubKey);
    if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) {
      ods(trace, "MyRegDeleteKeyExW: SHDeleteKey failed. err=%d subkey=%ws\n", rc, szSubKey);
      continue;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(hRoot, szSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return rc;
    RegCloseKey(key);
    ods(trace, "MyRegDeleteKeyExW: Key still exists\n");
  }
  return rc;
}
