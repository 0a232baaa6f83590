// The process's one registry: its database, chosen by registry_setup.h, opened on first use,
// and the lock every call holds while it talks to SQLite.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/registry/database.h"
#include "platform/registry/enum_cursor.h"
#include "platform/registry/hive.h"
#include "platform/registry/key_store.h"
#include "platform/registry/transaction_gate.h"

namespace zel::registry {

// One call's hold on the registry. A call of a transaction runs inside its SQLite
// transaction (opened by the transaction's first call); any other call waits, for up to the
// busy time-out, while a transaction is open.
class Session {
 public:
  explicit Session(TransactionId transaction = kNoTransaction);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ERROR_SUCCESS, or why the database cannot be used now (then nothing else may be used):
  // it could not be opened, ERROR_BUSY after waiting for another transaction,
  // ERROR_TRANSACTIONAL_CONFLICT when this thread's own transaction is open and the call is
  // not part of it, ERROR_TRANSACTION_NOT_ACTIVE when the call's transaction has ended.
  DWORD status() const { return m_status; }
  TransactionId transaction() const { return m_transaction; }
  // The changes of a successful call: kept for the commit inside a transaction, else left
  // to the caller to publish once the session has ended.
  void Report(ChangeList& changes) const;
  Database& db() const;
  KeyId Root(Hive hive) const;
  // Changes whenever another database is selected; handles remember the one they came from.
  uint64_t generation() const;
  // The enumeration cursors of a predefined root, shared by every caller.
  EnumCursor* RootCursor(Hive hive, bool values) const;

 private:
  std::unique_lock<std::mutex> m_lock;
  TransactionId m_transaction;
  DWORD m_status;
};

bool HiveIsReadOnly(Hive hive);

// The transaction gate's life cycle, for transaction.h: a new live transaction, and its end
// (commit or rollback of its SQLite transaction when it had one open). End answers
// ERROR_TRANSACTION_NOT_ACTIVE when the transaction had already ended.
TransactionId NewTransaction();
DWORD EndTransaction(TransactionId transaction, bool commit);

}  // namespace zel::registry
