// CBtnFileGet without a destination: it waits for the copy folder the shell names (BTNCopy),
// looking again every 50 ms, and closes the connection when none comes. One wait at a time,
// process-wide, as there is one such folder. The command runs on the SDK's threads, which
// have no message loop for a timer, so each wait is a waiter thread on the one clock that a
// deleted command cancels; a manager's destructor waits for its waiters to finish.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/lock.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_get.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait_codes.h"

namespace {
struct WaitTicket {
  explicit WaitTicket(HANDLE hEvent) : hCancel(hEvent) {}
  ~WaitTicket() { CloseHandle(hCancel); }
  WaitTicket(const WaitTicket&) = delete;
  WaitTicket& operator=(const WaitTicket&) = delete;

  HANDLE hCancel;
  CBtnCommandStateMgr* pMgr = nullptr;
  UINT nEvent = 0;
  DWORD dwDelayMs = 0;
  ULONGLONG ullArmedTick = 0;  // the delay runs from here, however late the thread starts
};

struct WaitSlot {
  std::mutex mutex;
  UINT nPolls = 0;  // since a copy folder was last found
  const CBtnFileGet* pCommand = nullptr;  // the waiting command, with its ticket
  std::shared_ptr<WaitTicket> pTicket;
  // Every waiter thread still running, armed or not; waitersDone is signalled as one ends.
  std::vector<std::shared_ptr<WaitTicket>> running;
  std::condition_variable waitersDone;
};

WaitSlot& TheWaitSlot() {
  static WaitSlot slot;
  return slot;
}

void CancelLocked(WaitSlot& slot) {
  if (slot.pTicket) SetEvent(slot.pTicket->hCancel);
  slot.pTicket.reset();
  slot.pCommand = nullptr;
}

// A waiter whose time ran out: raises its event unless it was cancelled meanwhile. The manager
// lock comes first (the order every command keeps) and is held from the check to the event,
// so a manager being deleted either cancels the ticket first or waits for the event.
void RaiseIfStillArmed(const std::shared_ptr<WaitTicket>& pTicket) {
  cLock lock(pTicket->pMgr->GetLock());
  lock.Lock();
  {
    WaitSlot& slot = TheWaitSlot();
    std::lock_guard<std::mutex> guard(slot.mutex);
    if (slot.pTicket != pTicket) return;  // cancelled meanwhile
    slot.pTicket.reset();
    slot.pCommand = nullptr;
    if (pTicket->nEvent == FTP_EVENT_CLOSE_ON_ERROR) slot.nPolls = 0;  // the next job waits its own full time
  }
  CBtnFileGet::OnEvent(pTicket->pMgr, pTicket->nEvent);
}

// The waiter's last step: it touches its manager no more.
void ForgetWaiter(const std::shared_ptr<WaitTicket>& pTicket) {
  WaitSlot& slot = TheWaitSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  std::erase(slot.running, pTicket);
  slot.waitersDone.notify_all();
}
}  // namespace

void CBtnFileGet::AwaitCopyFolderWaiters(const CBtnCommandStateMgr* pMgr) {
  WaitSlot& slot = TheWaitSlot();
  std::unique_lock<std::mutex> guard(slot.mutex);
  slot.waitersDone.wait(guard, [&] {
    return std::none_of(slot.running.begin(), slot.running.end(), [&](const auto& p) { return p->pMgr == pMgr; });
  });
}

void CBtnFileGet::CancelCopyFolderWait() {
  WaitSlot& slot = TheWaitSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  if (slot.pCommand != this) return;
  CancelLocked(slot);
  slot.nPolls = 0;  // the next job's wait starts afresh
}

void CBtnFileGet::ResetCopyFolderWait() {
  WaitSlot& slot = TheWaitSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  slot.nPolls = 0;
}

UINT CBtnFileGet::GetCopyFolderLooks() {
  WaitSlot& slot = TheWaitSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  return slot.pCommand ? slot.nPolls : 0;
}

bool CBtnFileGet::WaitForCopyFolder() {
  WaitSlot& slot = TheWaitSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  CancelLocked(slot);
  HANDLE hCancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!hCancel) return false;
  auto pTicket = std::make_shared<WaitTicket>(hCancel);
  ++slot.nPolls;
  const bool fPoll = slot.nPolls < FTP_GET_WAIT_POLLS;
  pTicket->pMgr = m_pMgr;
  pTicket->nEvent = fPoll ? FTP_EVENT_GET_RETRY : FTP_EVENT_CLOSE_ON_ERROR;
  pTicket->dwDelayMs = fPoll ? FTP_GET_WAIT_POLL_MS : FTP_GET_WAIT_CLOSE_MS;
  pTicket->ullArmedTick = GetTickCount64();
  auto* pParam = new std::shared_ptr<WaitTicket>(pTicket);
  slot.running.push_back(pTicket);
  HANDLE hThread = CreateThread(nullptr, 0, &WaitThread, pParam, 0, nullptr);
  if (!hThread) {
    slot.running.pop_back();
    delete pParam;
    return false;
  }
  CloseHandle(hThread);
  slot.pCommand = this;
  slot.pTicket = std::move(pTicket);
  return true;
}

DWORD CBtnFileGet::WaitThread(LPVOID pParam) {
  const std::shared_ptr<WaitTicket> pTicket = *std::unique_ptr<std::shared_ptr<WaitTicket>>(
      static_cast<std::shared_ptr<WaitTicket>*>(pParam));
  const ULONGLONG ullElapsed = GetTickCount64() - pTicket->ullArmedTick;
  const DWORD dwLeft = ullElapsed >= pTicket->dwDelayMs ? 0 : static_cast<DWORD>(pTicket->dwDelayMs - ullElapsed);
  if (WaitForSingleObject(pTicket->hCancel, dwLeft) == WAIT_TIMEOUT) RaiseIfStillArmed(pTicket);
  ForgetWaiter(pTicket);
  return 0;
}
