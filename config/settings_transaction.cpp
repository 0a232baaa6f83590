// The record transaction: a transacted key for the writes, committed only when all succeeded.
#include "config/settings_transaction.h"

#include "config/settings_access.h"
#include "platform/base/last_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/transaction.h"

DWORD WriteCfgRecord(HKEY hRoot, LPCWSTR szPath, bool fCreate, const std::function<DWORD(HKEY)>& write) {
  const HANDLE hTransaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
  if (hTransaction == INVALID_HANDLE_VALUE) return GetLastError();
  HKEY hKey = nullptr;
  DWORD rc = static_cast<DWORD>(
      fCreate ? RegCreateKeyTransactedW(hRoot, szPath, 0, nullptr, REG_OPTION_NON_VOLATILE, CfgWriteAccess(), nullptr,
                                        &hKey, nullptr, hTransaction, nullptr)
              : RegOpenKeyTransactedW(hRoot, szPath, 0, CfgWriteAccess(), &hKey, hTransaction, nullptr));
  if (rc == ERROR_SUCCESS) {
    rc = write(hKey);
    RegCloseKey(hKey);
  }
  if (rc == ERROR_SUCCESS && !CommitTransaction(hTransaction)) rc = GetLastError();
  CloseHandle(hTransaction);  // rolls back whatever was not committed
  return rc;
}
