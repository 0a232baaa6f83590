// The transaction gate: live transaction ids, the open one and its opener, and an event the
// waiting calls block on so that their time-out runs on the one clock.
#include "platform/registry/transaction_gate.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"

namespace zel::registry {

TransactionId TransactionGate::Create() {
  const TransactionId id = m_next++;
  m_live.insert(id);
  return id;
}

TransactionGate::Entry TransactionGate::Enter(TransactionId transaction) const {
  if (transaction != kNoTransaction && !IsLive(transaction)) return Entry::NotActive;
  if (m_open == kNoTransaction) return transaction == kNoTransaction ? Entry::Proceed : Entry::Begin;
  if (m_open == transaction) return Entry::Proceed;
  return m_opener == std::this_thread::get_id() ? Entry::Conflict : Entry::Wait;
}

void TransactionGate::Began(TransactionId transaction) {
  m_open = transaction;
  m_opener = std::this_thread::get_id();
  SignalIdle(false);
}

bool TransactionGate::WaitUntilIdle(std::unique_lock<std::mutex>& lock, ULONGLONG deadlineTicks) {
  const ULONGLONG now = GetTickCount64();
  if (now >= deadlineTicks) return false;
  if (m_idle == nullptr) m_idle = CreateEventW(nullptr, TRUE, m_open == kNoTransaction, nullptr);
  const HANDLE idle = m_idle;  // never closed: it lives as long as the process's registry
  const ULONGLONG left = deadlineTicks - now;
  lock.unlock();
  WaitForSingleObject(idle, static_cast<DWORD>(left < 0xFFFFFFFEull ? left : 0xFFFFFFFEull));
  lock.lock();
  return true;
}

ChangeList TransactionGate::End(TransactionId transaction) {
  m_live.erase(transaction);
  if (m_open != transaction) return ChangeList();
  m_open = kNoTransaction;
  m_opener = std::thread::id();
  SignalIdle(true);
  ChangeList changes = std::move(m_pending);
  m_pending = ChangeList();
  return changes;
}

void TransactionGate::Reset() {
  m_live.clear();
  m_open = kNoTransaction;
  m_opener = std::thread::id();
  m_pending = ChangeList();
  SignalIdle(true);
}

void TransactionGate::SignalIdle(bool idle) {
  if (m_idle == nullptr) return;  // made by the first wait, in the state of that moment
  if (idle)
    SetEvent(m_idle);
  else
    ResetEvent(m_idle);
}

}  // namespace zel::registry
