// The kernel transaction calls the registry takes part in: a transaction handle groups the
// changes made through keys opened with it (RegCreateKeyTransactedW, RegOpenKeyTransactedW).
#pragma once

#include "platform/registry/registry.h"

inline constexpr DWORD ERROR_TRANSACTION_NOT_ACTIVE = 6701;
inline constexpr DWORD ERROR_TRANSACTIONAL_CONFLICT = 6800;

// All arguments but the handle's are accepted and ignored: there is one kind of transaction,
// isolated as SQLite isolates a write transaction, without a time-out of its own.
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateTransaction(LPSECURITY_ATTRIBUTES lpTransactionAttributes, GUID* UOW, DWORD CreateOptions,
                         DWORD IsolationLevel, DWORD IsolationFlags, DWORD Timeout, LPWSTR Description);
// FALSE with the last error set: ERROR_TRANSACTION_NOT_ACTIVE once the transaction has ended,
// or the commit's own failure (then nothing of it is kept).
BOOL CommitTransaction(HANDLE TransactionHandle);
BOOL RollbackTransaction(HANDLE TransactionHandle);
// Closing the last handle of a transaction that was not committed rolls it back.
