// A fetch with no destination waits for the copy folder the shell names (BTNCopy): it looks
// again every 50 ms on the clock and closes the connection when none comes; a manager deleted
// as its waiter wakes waits for that waiter, and a wake that lost its fetch raises nothing.
#include <gtest/gtest.h>

#include "core/lock.h"
#include "ftp/file_get.h"
#include "platform/kernel/clock.h"
#include "platform/registry/registry.h"
#include <chrono>
#include <thread>

#include "tests/ftp/file_get_support.h"

namespace {
using sim::FtpOp;

// A waiter whose time ran out runs up to its manager's lock (real time, bounded; a waiter
// that clears its wait first is seen doing so).
void GiveTheWaiterItsMoment() {
  for (int i = 0; i < 10 && CBtnFileGet::GetCopyFolderLooks() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Queued ahead of a waiting fetch, so that it goes first when a manager's destructor clears
// the queue: there it lets the wait's time run out and gives the waiter (real time, bounded)
// its moment to run up to the manager.
class WakeWaiterOnDelete final : public CBtnFtpCommand {
 public:
  explicit WakeWaiterOnDelete(zel::clock::ScopedManualClock& clock) : CBtnFtpCommand(nullptr), m_clock(clock) {}
  ~WakeWaiterOnDelete() override {
    m_clock.Advance(FTP_GET_WAIT_POLL_MS);
    GiveTheWaiterItsMoment();
  }
  bool Execute() override {
    ADD_FAILURE() << "a command cleared with its queue never runs";
    return false;
  }

 private:
  zel::clock::ScopedManualClock& m_clock;
};

class FileGetWait : public zel::ftp_test::FileJobWorld {
 protected:
  void SetUp() override {
    Dir().Write("notes.txt", "hello");
    FileJobWorld::SetUp();
    ListTree(Root());
    sim::TheRemoteFileServer().Reset();  // the calls of the get job alone
    sim::TheRemoteFileServer().AddDevice(zel::ftp_test::kJobPhoneSim, Dir().Path());
  }
  // Open, a get without destination, close.
  void StartGet() {
    m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::eGet);
    m_pMgr->AddCommand(new CBtnFtpOpen(Root()));
    m_pMgr->AddCommand(new CBtnFileGet(Item(u"notes.txt"), WString(), false, false));
    m_pMgr->AddCommand(new CBtnFtpClose(nullptr, false));
    ASSERT_TRUE(m_pMgr->StartExecute());
    Settle();
  }
  // Once the fetch has looked nLooks times, the clock moves on by ms.
  void Tick(zel::clock::ScopedManualClock& clock, UINT nLooks, ULONGLONG ms) {
    for (int i = 0; i < 10000 && CBtnFileGet::GetCopyFolderLooks() != nLooks; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(CBtnFileGet::GetCopyFolderLooks(), nLooks);
    // The waiter reads the clock before it blocks: an advance in between would be lost.
    ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
    clock.Advance(ms);
  }
  // Until the job under way has ended (real time, bounded).
  void WaitForJobEnd() {
    for (int i = 0; i < 10000 && m_pMgr->GetCommandCount() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Settle();
  }
  static void SetCopyFolder(const WString& path) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\BTNCopy", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(hKey);
  }
};

TEST_F(FileGetWait, WithoutACopyFolderItLooksAHundredTimesThenCloses) {
  zel::clock::ScopedManualClock clock;
  StartGet();
  for (UINT nLooks = 1; nLooks < FTP_GET_WAIT_POLLS; ++nLooks) {
    Tick(clock, nLooks, FTP_GET_WAIT_POLL_MS);
    ASSERT_NE(m_pFolderMgr->GetFtpConnection(), 0u) << "look " << nLooks;
  }
  // The hundredth look found nothing either: the close follows after a short wait.
  Tick(clock, FTP_GET_WAIT_POLLS, FTP_GET_WAIT_CLOSE_MS - 1);
  EXPECT_NE(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Close).empty());
  clock.Advance(1);
  WaitForJobEnd();
  ExpectCleanEnd();
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 1u);
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Get).empty());
  EXPECT_EQ(CBtnFileGet::GetCopyFolderLooks(), 0u);
}

TEST_F(FileGetWait, ACopyFolderNamedWhileWaitingReceivesTheFile) {
  zel::clock::ScopedManualClock clock;
  StartGet();
  Tick(clock, 1, FTP_GET_WAIT_POLL_MS);
  Tick(clock, 2, FTP_GET_WAIT_POLL_MS - 1);
  SetCopyFolder(zel::ftp_test::kDownloads);
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Get).empty());
  clock.Advance(1);
  WaitForJobEnd();
  ExpectCleanEnd();
  EXPECT_EQ(ReadHost(Local("Downloads/notes.txt")), "hello");
  // A later wait starts its count afresh.
  SetCopyFolder(WString());
  StartGet();
  Tick(clock, 1, 0);
  m_pMgr->AbortAndCloseConnection();
}

TEST_F(FileGetWait, ADeletedWaitingCommandNeverRunsAgain) {
  zel::clock::ScopedManualClock clock;
  StartGet();
  Tick(clock, 1, 0);
  m_pMgr->AbortAndCloseConnection();  // clears the queue: the waiting get is deleted
  EXPECT_EQ(CBtnFileGet::GetCopyFolderLooks(), 0u);
  SetCopyFolder(zel::ftp_test::kDownloads);
  clock.Advance(FTP_GET_WAIT_POLL_MS * 4);
  Settle();
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Get).empty());
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/notes.txt")));
}

TEST_F(FileGetWait, AManagerDeletedAsItsWaiterWakesWaitsForIt) {
  zel::clock::ScopedManualClock clock;
  // The race is narrow: several rounds, each a fresh manager whose wait starts at one look.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    SetCopyFolder(WString());
    auto* pMgr = new CBtnCommandStateMgr(m_pFolderMgr);
    m_pFolderMgr->SetFtpConnection(1);  // the fetch asks for an open connection only
    pMgr->AddCommand(new CBtnFileGet(Item(u"notes.txt"), WString(), false, false));
    ASSERT_TRUE(pMgr->StartExecute());
    ASSERT_EQ(CBtnFileGet::GetCopyFolderLooks(), 1u);
    ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
    pMgr->AddCommand(new WakeWaiterOnDelete(clock), pMgr->GetCurrentCommand(), false);
    delete pMgr;  // under ASan: a waiter that outlived its manager fails here
    EXPECT_EQ(CBtnFileGet::GetCopyFolderLooks(), 0u);
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  }
  Settle();
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Get).empty());
  EXPECT_FALSE(std::filesystem::exists(Local("Downloads/notes.txt")));
}

TEST_F(FileGetWait, AWakeWhoseFetchWasDeletedMeanwhileRaisesNothing) {
  zel::clock::ScopedManualClock clock;
  StartGet();
  Tick(clock, 1, 0);
  {
    // Time runs out while the manager is busy: the queue is cleared and a later fetch heads it.
    cLock lock(m_pMgr->GetLock());
    lock.Lock();
    clock.Advance(FTP_GET_WAIT_POLL_MS);
    GiveTheWaiterItsMoment();
    m_pMgr->ClearCommands();
    m_pMgr->AddCommand(new CBtnFileGet(Item(u"notes.txt"), WString(), false, false));
  }
  // A stale wake would run the later fetch, which would start a wait of its own.
  for (int i = 0; i < 20 && CBtnFileGet::GetCopyFolderLooks() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(CBtnFileGet::GetCopyFolderLooks(), 0u);
  m_pMgr->AbortAndCloseConnection();
}

}  // namespace
