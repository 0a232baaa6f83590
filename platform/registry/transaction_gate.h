// Which registry transaction holds the one database connection, and how calls from outside
// it wait for its end: a call never runs inside another transaction's open SQLite transaction.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/base/win_types.h"
#include "platform/registry/change_watch.h"

namespace zel::registry {

using TransactionId = uint64_t;  // 0: a call outside every transaction
inline constexpr TransactionId kNoTransaction = 0;

// Every member is used with the registry's lock held.
class TransactionGate {
 public:
  enum class Entry {
    Proceed,    // no transaction is open, or the call belongs to the open one
    Begin,      // the call's transaction must open its SQLite transaction first
    Wait,       // another transaction is open
    Conflict,   // the thread that opened it would wait for itself
    NotActive,  // the call's transaction has ended
  };

  TransactionId Create();
  Entry Enter(TransactionId transaction) const;
  void Began(TransactionId transaction);
  // Waits (lock released meanwhile, on the one clock) until no transaction is open or
  // deadlineTicks (GetTickCount64) has passed; false when it passed.
  bool WaitUntilIdle(std::unique_lock<std::mutex>& lock, ULONGLONG deadlineTicks);
  bool IsOpen(TransactionId transaction) const { return transaction != kNoTransaction && m_open == transaction; }
  // Changes made inside the open transaction, published by its commit.
  ChangeList& pending() { return m_pending; }
  // Ends the transaction's life. Its SQLite transaction, if it was the open one, has been
  // committed or rolled back by the caller; waiting calls go on. Returns its pending changes.
  ChangeList End(TransactionId transaction);
  bool IsLive(TransactionId transaction) const { return m_live.count(transaction) != 0; }
  // The database was switched: every transaction is gone.
  void Reset();

 private:
  void SignalIdle(bool idle);

  TransactionId m_next = 1;
  std::unordered_set<TransactionId> m_live;
  TransactionId m_open = kNoTransaction;
  std::thread::id m_opener;
  ChangeList m_pending;
  HANDLE m_idle = nullptr;  // manual-reset event, set while no transaction is open
};

}  // namespace zel::registry
