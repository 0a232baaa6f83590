// The command queue against the simulated file-transfer server: a listing job end to end,
// the stale-response rule, the open time-out and abort watchdog on the manual clock, and the
// stack going down mid-job.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/bt_utils.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/ftp_apps_link.h"
#include "platform/kernel/clock.h"
#include "platform/registry/test_registry.h"
#include "platform/window/message_queue.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"
#include "tests/ftp/ftp_test_support.h"
#include "tests/sim/scratch_dir.h"

namespace {
constexpr BYTE kPhone[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr sim::Address kPhoneSim = 0x001122334455ull;
using sim::FtpOp;

// The apps bridge's side: hooks and message boxes recorded, the device offering file transfer.
class FakeFtpBridge final : public IFtpAppsBridge {
 public:
  FakeFtpBridge() { SetFtpAppsBridge(this); }
  ~FakeFtpBridge() { SetFtpAppsBridge(nullptr); }
  void CallRefreshHook() override { ++refreshes; }
  void CallCloseHook() override { ++closeHooks; }
  void CallClosedHook(const BYTE*) override { ++closedHooks; }
  void CallBrowseHook(LPCITEMIDLIST) override {}
  WString GetAppsErrorText(DWORD dwCode) override { return u"error " + zel::text::FormatW(u"%x", dwCode); }
  WString LoadResString(UINT nId) override { return u"string " + zel::text::FormatW(u"%u", nId); }
  void BtMessageBox(HWND, const WString& text) override {
    std::lock_guard<std::mutex> guard(mutex);
    boxes.push_back(text);
  }
  OrvRc GapGetAvailableServices(const BYTE*, DWORD* pdwCount, DWORD dwMax, tBT_SERVICE_INFO* pServices) override {
    ++lookups;
    if (lookupResults > 0) {
      --lookupResults;
      return ORV_ERROR_NOT_CONNECTED;
    }
    *pdwCount = 1;
    if (dwMax > 0) {
      pServices[0] = tBT_SERVICE_INFO();
      GUID guid;  // the record is packed: the field is not aligned for a GUID
      CBtUtils::MapUuidToGuid(ORV_FTP_SERVICE_UUID16, &guid);
      std::memcpy(&pServices[0].guidServiceClass, &guid, sizeof guid);
      std::strcpy(pServices[0].szServiceName, "OBEX File Transfer");
    }
    return ORV_SUCCESS;
  }
  void CloseOrvApi() override { ++apiDrops; }
  std::vector<WString> Boxes() {
    std::lock_guard<std::mutex> guard(mutex);
    return boxes;
  }

  std::atomic<int> refreshes{0}, closeHooks{0}, closedHooks{0}, lookups{0}, apiDrops{0};
  int lookupResults = 0;  // lookups that fail with a broken SDK connection first
  std::mutex mutex;
  std::vector<WString> boxes;
};

class CommandQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    CBtnCommandStateMgr::InstallFactory();
    sim::TheRemoteFileServer().Reset();
    std::filesystem::create_directories(m_dir.Path() / "Photos" / "2024");
    m_dir.Write("Photos/a&b.jpg", "12345");
    m_dir.Write("Photos/2024/deep.txt", "1234567");
    m_dir.Write("notes.txt", "hi");
    sim::TheRemoteFileServer().AddDevice(kPhoneSim, m_dir.Path());
    m_pFolderMgr = m_folders.AddFolderMgr(kPhone, u"Phone");
    m_pMgr = static_cast<CBtnCommandStateMgr*>(m_pFolderMgr->GetFtpCommandMgr());
    ASSERT_NE(m_pMgr, nullptr);
  }
  void TearDown() override {
    Settle();
    sim::TheRemoteFileServer().Reset();
    SetCommandStateMgrFactory(nullptr);
  }
  void Settle() { sim::TheRemoteFileServer().WaitIdle(); }
  CFolderItem* Root() { return m_pFolderMgr->GetRootItem(); }
  // open, change to the root, a listing of the given depth, close.
  bool StartListingJob(CBtnFolderListing::EDepth eDepth) {
    m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::eFolderListing);
    m_pMgr->AddCommand(new CBtnFtpOpen(Root()));
    m_pMgr->AddCommand(new CBtnChangeFolder(Root(), false));
    m_pMgr->AddCommand(new CBtnFolderListing(Root(), eDepth));
    m_pMgr->AddCommand(new CBtnFtpClose(nullptr, false));
    return m_pMgr->StartExecute();
  }
  static void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  void ExpectCleanEnd(int refreshes) {
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
    EXPECT_EQ(m_bridge.refreshes.load(), refreshes);
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedStackServer m_server;
  sim_test::ScratchDir m_dir;
  FakeFtpBridge m_bridge;
  zel::ftp_test::ScopedFolderBridge m_folders;
  CDeviceFolderMgr* m_pFolderMgr = nullptr;
  CBtnCommandStateMgr* m_pMgr = nullptr;
};

TEST_F(CommandQueue, RecursiveListingJobBuildsTheTreeAndEndsWithOneRefresh) {
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eRecursive));
  Settle();
  ExpectCleanEnd(1);
  EXPECT_EQ(zel::ftp_test::ChildNames(*Root()), (std::vector<WString>{u"Photos", u"notes.txt"}));
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  ASSERT_NE(pPhotos, nullptr);
  EXPECT_EQ(zel::ftp_test::ChildNames(*pPhotos), (std::vector<WString>{u"2024", u"a&b.jpg"}));
  CFolderItem* pDeep = pPhotos->FindChildByName(u"2024")->FindChildByName(u"deep.txt");
  ASSERT_NE(pDeep, nullptr);
  EXPECT_EQ(pDeep->GetSize(), 7u);
  EXPECT_EQ(m_pMgr->GetJobTotal(), 2u + 5u + 7u);
  // open, listing of /, into Photos, its listing, into 2024, its listing, back up twice, close.
  std::vector<FtpOp> ops;
  for (const auto& call : sim::TheRemoteFileServer().Calls()) ops.push_back(call.op);
  EXPECT_EQ(ops, (std::vector<FtpOp>{FtpOp::Open, FtpOp::FolderListing, FtpOp::ChangeFolder, FtpOp::FolderListing,
                                     FtpOp::ChangeFolder, FtpOp::FolderListing, FtpOp::Parent, FtpOp::Parent,
                                     FtpOp::Close}));
  EXPECT_EQ(m_bridge.closedHooks.load(), 1);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(CommandQueue, AStaleListingResponseIsIgnored) {
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::FolderListing, {.noAnswer = true});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  Settle();
  ASSERT_NE(dynamic_cast<CBtnFolderListing*>(m_pMgr->GetCurrentCommand()), nullptr);
  const WString doc = zel::ftp_test::ListingDocument(u"<file name=\"old.txt\" size=\"1\"/>");
  m_server->Fire({.kind = sim::StackEventKind::FtpFolderListing, .handle = m_pFolderMgr->GetFtpConnection() + 7,
                  .text = doc});
  Settle();
  EXPECT_EQ(Root()->GetChildCount(), 0u);
  EXPECT_NE(dynamic_cast<CBtnFolderListing*>(m_pMgr->GetCurrentCommand()), nullptr);
  EXPECT_EQ(m_bridge.refreshes.load(), 0);
  m_pMgr->AbortAndCloseConnection();
}

TEST_F(CommandQueue, OpenWithoutAnswerEndsAtTheTimeOut) {
  zel::clock::ScopedManualClock clock;
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::Open, {.noAnswer = true});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  clock.Advance(FTP_OPEN_TIMEOUT_MS - 1);
  PumpMessages();
  EXPECT_EQ(m_pMgr->GetCommandCount(), 4u);
  clock.Advance(1);
  PumpMessages();
  Settle();
  ExpectCleanEnd(1);
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 1u);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"string 11053"}));
  // The timer does not fire again.
  clock.Advance(FTP_OPEN_TIMEOUT_MS);
  PumpMessages();
  EXPECT_EQ(m_bridge.Boxes().size(), 1u);
}

TEST_F(CommandQueue, AnAbortTheServerNeverAnswersIsEndedByTheWatchdog) {
  zel::clock::ScopedManualClock clock;
  auto& fs = sim::TheRemoteFileServer();
  fs.InjectFault("/", FtpOp::FolderListing, {.noAnswer = true});
  fs.InjectFault("/", FtpOp::Abort, {.noAnswer = true});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  Settle();
  EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());
  EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());  // already aborting: no second abort
  EXPECT_EQ(fs.Calls(FtpOp::Abort).size(), 1u);
  EXPECT_EQ(m_pMgr->GetCurrentAppState(), CBtnCommandStateMgr::eAborting);
  clock.Advance(FTP_ABORT_WATCHDOG_MS);
  PumpMessages();
  Settle();
  ExpectCleanEnd(1);
  EXPECT_EQ(fs.Calls(FtpOp::Close).size(), 1u);
  EXPECT_EQ(fs.OpenConnections(), 0u);
}

TEST_F(CommandQueue, AbortWithoutConnectionQueuesNothing) {
  EXPECT_FALSE(m_pMgr->ExecuteAbortFTPCmd());
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
}

TEST_F(CommandQueue, StackDownMidJobEmptiesTheQueueAndReportsOnce) {
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::FolderListing, {.stackDown = true});
  StartListingJob(CBtnFolderListing::eThisFolder);
  Settle();
  ExpectCleanEnd(1);
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
  // A new job after the stack came back makes a new SDK object and works.
  sim::TheRemoteFileServer().ClearFaults();
  m_server->Resume();
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  Settle();
  ExpectCleanEnd(2);
  EXPECT_EQ(Root()->GetChildCount(), 2u);
}

TEST_F(CommandQueue, FailedAnswersCloseTheConnectionAndEndTheJob) {
  struct Case {
    const char* path;
    FtpOp op;
    size_t boxes;
  };
  // The open's own error box; a listing's error box. Each ends with one refresh, closed once.
  for (const Case& c : {Case{"/", FtpOp::Open, 1}, Case{"/", FtpOp::FolderListing, 1}}) {
    SCOPED_TRACE(sim::FtpOpName(c.op));
    auto& fs = sim::TheRemoteFileServer();
    fs.ClearFaults();
    fs.InjectFault(c.path, c.op, {.answerResult = ORV_ERROR_GENERAL});
    const int before = m_bridge.refreshes.load();
    const size_t closes = fs.Calls(FtpOp::Close).size();
    const size_t boxes = m_bridge.Boxes().size();
    StartListingJob(CBtnFolderListing::eThisFolder);
    Settle();
    ExpectCleanEnd(before + 1);
    EXPECT_EQ(fs.Calls(FtpOp::Close).size(), closes + 1);
    EXPECT_EQ(m_bridge.Boxes().size(), boxes + c.boxes);
  }
}

TEST_F(CommandQueue, AFolderThatCannotBeEnteredIsSkippedAndTheJobGoesOn) {
  std::filesystem::remove_all(m_dir.Path() / "Photos" / "2024");
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eRecursive));
  Settle();
  // Listed once; then a change into Photos refused as not found.
  sim::TheRemoteFileServer().InjectFault("/Photos", FtpOp::ChangeFolder, {.answerResult = sim::kFtpNotFound});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eRecursive));
  Settle();
  ExpectCleanEnd(2);
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  ASSERT_NE(pPhotos, nullptr);
  EXPECT_TRUE(pPhotos->IsNoRecurse());
  EXPECT_EQ(pPhotos->GetChildCount(), 0u);
  EXPECT_EQ(pPhotos->GetState(), CFolderItem::eListedNotCached);
}

TEST_F(CommandQueue, QueueInsertsAroundAQueuedCommandAndDropsOrphans) {
  auto* pFirst = new CBtnFtpClose(nullptr, true);
  m_pMgr->AddCommand(pFirst);
  auto* pBefore = new CBtnFolderListing(nullptr, CBtnFolderListing::eThisFolder);
  m_pMgr->AddCommand(pBefore, pFirst, false);
  CBtnFtpClose notQueued(nullptr, true);
  m_pMgr->AddCommand(new CBtnFtpClose(nullptr, true), &notQueued, true);
  EXPECT_EQ(m_pMgr->GetCommandCount(), 2u);
  EXPECT_EQ(m_pMgr->GetCurrentCommand(), pBefore);
  EXPECT_EQ(m_pMgr->GetNextCommand(), pFirst);
  // Skipping to the close runs it; without a connection it resets and the queue empties.
  EXPECT_FALSE(m_pMgr->SkipToClose());
  ExpectCleanEnd(1);
}
}  // namespace
