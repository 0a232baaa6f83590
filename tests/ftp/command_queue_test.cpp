// The command queue against the simulated file-transfer server: a listing job end to end,
// the stale-response rule, the open time-out and abort watchdog on the manual clock, and the
// stack going down mid-job; a long run of steps that complete at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "platform/kernel/clock.h"
#include "platform/window/message_queue.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"
#include "tests/ftp/job_world_support.h"

namespace {
using sim::FtpOp;

// A step that completes at once (as a skipped file does), counting how deep Executes nest.
struct StepTally {
  // The tally lives in the test, not in the step, so it outlives the steps that the manager
  // deletes. depth counts the Executes now on the stack, maxDepth is the highest depth reached and
  // runs is the number of Executes.
  int depth = 0, maxDepth = 0, runs = 0;
};
// Asks the manager for the next step from inside its own Execute, before returning. If the manager
// ran that step on the spot, each step would sit on top of the one before it.
class InstantStep final : public CBtnFtpCommand {
 public:
  explicit InstantStep(StepTally* pTally) : CBtnFtpCommand(nullptr), m_pTally(pTally) {}
  bool Execute() override {
    StepTally& tally = *m_pTally;  // ExecuteNext deletes this step
    // The increment is part of the comparison: the first step takes depth from 0 to 1 and records
    // 1, while a step run inside another would record 2.
    tally.maxDepth = std::max(tally.maxDepth, ++tally.depth);
    ++tally.runs;
    const bool fResult = m_pMgr->ExecuteNext();
    // Only locals are touched after ExecuteNext: the tally through its reference, and the saved
    // result.
    --tally.depth;
    return fResult;
  }

 private:
  StepTally* m_pTally;
};

// Runs whole jobs on a small device tree. A test injects its faults first, then starts a job, lets
// it settle and compares the queue, the bridge and the server's call log with what it expects.
class CommandQueue : public zel::ftp_test::FtpJobWorld {
 protected:
  void SetUp() override {
    FtpJobWorld::SetUp();
    std::filesystem::create_directories(m_dir.Path() / "Photos" / "2024");
    // The three files hold 5, 7 and 2 bytes, all different, so a size or job total shows which
    // files were counted. The ampersand must come back from the listing as a plain character.
    m_dir.Write("Photos/a&b.jpg", "12345");
    m_dir.Write("Photos/2024/deep.txt", "1234567");
    m_dir.Write("notes.txt", "hi");
  }
  // open, change to the root, a listing of the given depth, close.
  bool StartListingJob(CBtnFolderListing::EDepth eDepth) {
    m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::eFolderListing);
    m_pMgr->AddCommand(new CBtnFtpOpen(Root()));
    m_pMgr->AddCommand(new CBtnChangeFolder(Root(), false));
    m_pMgr->AddCommand(new CBtnFolderListing(Root(), eDepth));
    m_pMgr->AddCommand(new CBtnFtpClose(nullptr, false));
    return m_pMgr->StartExecute();
  }
  // Empties this thread's message queue without waiting. Advancing the manual clock is not enough
  // by itself: the time-outs take effect when their messages are dispatched here.
  static void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // refreshes is the total since the fixture was set up, not the count of the last job, so a test
  // that runs two jobs passes 2 after the second.
  void ExpectCleanEnd(int refreshes) {
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
    EXPECT_EQ(m_bridge.refreshes.load(), refreshes);
  }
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
  // The files of all three levels add up: notes.txt 2, a&b.jpg 5 and deep.txt 7 make 14.
  EXPECT_EQ(m_pMgr->GetJobTotal(), 2u + 5u + 7u);
  // open, listing of /, into Photos, its listing, into 2024, its listing, back up twice, close.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::FolderListing, FtpOp::ChangeFolder, FtpOp::FolderListing,
                                      FtpOp::ChangeFolder, FtpOp::FolderListing, FtpOp::Parent, FtpOp::Parent,
                                      FtpOp::Close}));
  EXPECT_EQ(m_bridge.closedHooks.load(), 1);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(CommandQueue, AStaleListingResponseIsIgnored) {
  // Without an answer the listing stays the current command, so the job is still waiting when the
  // forged response arrives.
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::FolderListing, {.noAnswer = true});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  Settle();
  ASSERT_NE(dynamic_cast<CBtnFolderListing*>(m_pMgr->GetCurrentCommand()), nullptr);
  const WString doc = zel::ftp_test::ListingDocument(u"<file name=\"old.txt\" size=\"1\"/>");
  // The document is a proper listing with one file; only the handle, 7 off the open connection,
  // marks it as belonging elsewhere. Had it been accepted, the root would have one child.
  m_server->Fire({.kind = sim::StackEventKind::FtpFolderListing, .handle = m_pFolderMgr->GetFtpConnection() + 7,
                  .text = doc});
  Settle();
  EXPECT_EQ(Root()->GetChildCount(), 0u);
  EXPECT_NE(dynamic_cast<CBtnFolderListing*>(m_pMgr->GetCurrentCommand()), nullptr);
  EXPECT_EQ(m_bridge.refreshes.load(), 0);
  // The real answer never comes, so the test has to end the waiting job itself.
  m_pMgr->AbortAndCloseConnection();
}

TEST_F(CommandQueue, OpenWithoutAnswerEndsAtTheTimeOut) {
  // The manual clock is in place before the job starts, so that the open's timer runs on it and
  // not on real time.
  zel::clock::ScopedManualClock clock;
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::Open, {.noAnswer = true});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  clock.Advance(FTP_OPEN_TIMEOUT_MS - 1);
  PumpMessages();
  // One millisecond short of the limit nothing has happened. All four commands are counted,
  // including the open that is running.
  EXPECT_EQ(m_pMgr->GetCommandCount(), 4u);
  clock.Advance(1);
  PumpMessages();
  Settle();
  ExpectCleanEnd(1);
  // A close goes to the server although the open was never answered.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 1u);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"string 11053"}));
  // The timer does not fire again.
  clock.Advance(FTP_OPEN_TIMEOUT_MS);
  PumpMessages();
  // A repeating timer would have added a second box after another full period.
  EXPECT_EQ(m_bridge.Boxes().size(), 1u);
}

TEST_F(CommandQueue, AnAbortTheServerNeverAnswersIsEndedByTheWatchdog) {
  zel::clock::ScopedManualClock clock;
  auto& fs = sim::TheRemoteFileServer();
  fs.InjectFault("/", FtpOp::FolderListing, {.noAnswer = true});
  // Two faults are needed: the silent listing keeps a command running that can be aborted, and the
  // silent abort leaves the watchdog as the only way out.
  fs.InjectFault("/", FtpOp::Abort, {.noAnswer = true});
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  Settle();
  EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());
  EXPECT_TRUE(m_pMgr->ExecuteAbortFTPCmd());  // already aborting: no second abort
  // The second request still returns true, but the server has seen a single abort.
  EXPECT_EQ(fs.Calls(FtpOp::Abort).size(), 1u);
  EXPECT_EQ(m_pMgr->GetCurrentAppState(), CBtnCommandStateMgr::eAborting);
  clock.Advance(FTP_ABORT_WATCHDOG_MS);
  PumpMessages();
  Settle();
  ExpectCleanEnd(1);
  EXPECT_EQ(fs.Calls(FtpOp::Close).size(), 1u);
  // The close after the watchdog really reached the server, so no connection stays open there.
  EXPECT_EQ(fs.OpenConnections(), 0u);
}

// With no connection there is nothing to abort: the call returns false and leaves the manager
// idle, with no abort or close waiting in the queue.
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
  // The fault is cleared before the stack resumes; otherwise the new job's listing would bring it
  // down again.
  m_server->Resume();
  ASSERT_TRUE(StartListingJob(CBtnFolderListing::eThisFolder));
  Settle();
  ExpectCleanEnd(2);
  // Photos and notes.txt: this depth lists the root alone.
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
    // Drops the previous case's fault. The failing open would otherwise end the second case before
    // it got to its listing.
    fs.ClearFaults();
    fs.InjectFault(c.path, c.op, {.answerResult = ORV_ERROR_GENERAL});
    // Refreshes, closes and boxes keep counting over both cases, so each case is measured against
    // the values it started with.
    const int before = m_bridge.refreshes.load();
    const size_t closes = fs.Calls(FtpOp::Close).size();
    const size_t boxes = m_bridge.Boxes().size();
    StartListingJob(CBtnFolderListing::eThisFolder);
    Settle();
    ExpectCleanEnd(before + 1);
    // One close per job, even where the open itself was refused.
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
  // One refresh for each of the two jobs; the refused folder adds none and does not stop the
  // second job.
  ExpectCleanEnd(2);
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  ASSERT_NE(pPhotos, nullptr);
  EXPECT_TRUE(pPhotos->IsNoRecurse());
  // The first job had put a&b.jpg here, so the refusal also clears the children known from before.
  EXPECT_EQ(pPhotos->GetChildCount(), 0u);
  EXPECT_EQ(pPhotos->GetState(), CFolderItem::eListedNotCached);
}

TEST_F(CommandQueue, QueueInsertsAroundAQueuedCommandAndDropsOrphans) {
  auto* pFirst = new CBtnFtpClose(nullptr, true);
  m_pMgr->AddCommand(pFirst);
  auto* pBefore = new CBtnFolderListing(nullptr, CBtnFolderListing::eThisFolder);
  // The last argument chooses the side of the anchor: false puts the listing ahead of the close,
  // which makes it the current command.
  m_pMgr->AddCommand(pBefore, pFirst, false);
  CBtnFtpClose notQueued(nullptr, true);
  // The anchor was never added to the queue, so there is no place for the new command and the
  // count stays at 2.
  m_pMgr->AddCommand(new CBtnFtpClose(nullptr, true), &notQueued, true);
  EXPECT_EQ(m_pMgr->GetCommandCount(), 2u);
  EXPECT_EQ(m_pMgr->GetCurrentCommand(), pBefore);
  EXPECT_EQ(m_pMgr->GetNextCommand(), pFirst);
  // Skipping to the close runs it; without a connection it resets and the queue empties.
  EXPECT_FALSE(m_pMgr->SkipToClose());
  ExpectCleanEnd(1);
}

TEST_F(CommandQueue, ARunOfStepsThatCompleteAtOnceKeepsOneStackFrame) {
  StepTally tally;
  constexpr int kSteps = 5000;
  for (int i = 0; i < kSteps; ++i) m_pMgr->AddCommand(new InstantStep(&tally));
  EXPECT_FALSE(m_pMgr->StartExecute());  // the queue ran empty
  EXPECT_EQ(tally.runs, kSteps);
  // Every step asked for its successor from inside Execute, yet none ran inside another. Plain
  // recursion would have reached 5000 here.
  EXPECT_EQ(tally.maxDepth, 1);
  ExpectCleanEnd(1);
}
}  // namespace
