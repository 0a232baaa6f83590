// CreateTransaction, CommitTransaction and RollbackTransaction over the registry's transaction
// gate. A transaction object never dies inside a registry call: handles hold it, keys its id.
#include "platform/base/last_error.h"
#include "platform/registry/registry_state.h"
#include "platform/registry/transaction.h"
#include "platform/registry/transaction_handle.h"

namespace zel::registry {

TransactionObject::~TransactionObject() { EndTransaction(id, false); }  // already ended: no-op

TransactionId TransactionOfHandle(HANDLE hTransaction) {
  const auto transaction = zel::kernel::LookupHandleAs<TransactionObject>(hTransaction);
  return transaction ? transaction->id : kNoTransaction;
}

}  // namespace zel::registry

using namespace zel::registry;

namespace {

BOOL End(HANDLE hTransaction, bool commit) {
  const TransactionId id = TransactionOfHandle(hTransaction);
  const DWORD rc = id == kNoTransaction ? ERROR_INVALID_HANDLE : EndTransaction(id, commit);
  if (rc == ERROR_SUCCESS) return TRUE;
  SetLastError(rc);
  return FALSE;
}

}  // namespace

HANDLE CreateTransaction(LPSECURITY_ATTRIBUTES /*lpTransactionAttributes*/, GUID* /*UOW*/, DWORD /*CreateOptions*/,
                         DWORD /*IsolationLevel*/, DWORD /*IsolationFlags*/, DWORD /*Timeout*/,
                         LPWSTR /*Description*/) {
  return zel::kernel::InsertHandle(std::make_shared<TransactionObject>(NewTransaction()));
}

BOOL CommitTransaction(HANDLE TransactionHandle) { return End(TransactionHandle, true); }

BOOL RollbackTransaction(HANDLE TransactionHandle) { return End(TransactionHandle, false); }
