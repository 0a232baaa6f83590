// The folder-listing job against the simulated file-transfer server: folder by folder down a
// three-level tree, the listing state it leaves, and the stack going down mid-job.
#include <gtest/gtest.h>

#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/folder_item.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/ftp/job_world_support.h"

namespace {
using sim::FtpOp;
using zel::ftp_test::ChildNames;

// Runs folder-listing jobs against a simulated phone whose tree is a scratch directory, then
// checks the folder items, the command queue, the connection and the job result. List is the path
// for a job that should succeed; tests that inject a fault or expect a refusal start the job
// themselves, since List insists on a clean, idle end. The server's call log and the bridge's
// counters add up over the jobs of one test, so an expected count includes the earlier listings
// unless something resets it.
class JobListing : public zel::ftp_test::FtpJobWorld {
 protected:
  // The text lengths matter: 5, 7 and 2 bytes are the sizes the tests later expect for a&b.jpg,
  // deep.txt and notes.txt.
  void SetUp() override {
    std::filesystem::create_directories(Dir().Path() / "Photos" / "2024");
    Dir().Write("Photos/a&b.jpg", "12345");
    Dir().Write("Photos/2024/deep.txt", "1234567");
    Dir().Write("notes.txt", "hi");
    FtpJobWorld::SetUp();
  }
  // Lists the folder (depth 0) and waits for the job to end.
  void List(CFolderItem* pFolder) {
    // A failed ASSERT here returns from List alone; the calling test goes on with its next line.
    ASSERT_NE(pFolder, nullptr);
    ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(pFolder, CBtnFolderListing::eThisFolder, false));
    Settle();
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  }
};

TEST_F(JobListing, ListingFolderByFolderYieldsTheThreeLevelTree) {
  List(Root());
  // The vectors compare in order, so this fixes the order of the children as well as their names.
  EXPECT_EQ(ChildNames(*Root()), (std::vector<WString>{u"Photos", u"notes.txt"}));
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  ASSERT_NE(pPhotos, nullptr);
  EXPECT_EQ(pPhotos->GetChildCount(), 0u);  // depth 0 lists this folder only
  List(pPhotos);
  EXPECT_EQ(ChildNames(*pPhotos), (std::vector<WString>{u"2024", u"a&b.jpg"}));
  EXPECT_EQ(pPhotos->FindChildByName(u"a&b.jpg")->GetSize(), 5u);
  sim::TheRemoteFileServer().Reset();  // keep only the calls of the deepest job
  // The phone is registered again straight after the reset, so that the next job finds a device to
  // open.
  sim::TheRemoteFileServer().AddDevice(zel::ftp_test::kJobPhoneSim, Dir().Path());
  List(pPhotos->FindChildByName(u"2024"));
  CFolderItem* pDeep = pPhotos->FindChildByName(u"2024")->FindChildByName(u"deep.txt");
  ASSERT_NE(pDeep, nullptr);
  EXPECT_EQ(pDeep->GetDisplayName(), u"deep.txt");
  EXPECT_EQ(pDeep->GetSize(), 7u);
  EXPECT_FALSE(pDeep->IsFolder());
  EXPECT_EQ(Root()->FindChildByName(u"notes.txt")->GetSize(), 2u);
  // Each job opens, walks down from the root, lists, and closes what it opened.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::ChangeFolder, FtpOp::ChangeFolder, FtpOp::FolderListing,
                                       FtpOp::Close}));
  // Calls are logged in order, so index 1 is the second step down: the first enters Photos, and
  // this one carries the full path rather than the bare name 2024.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::ChangeFolder)[1].path, "/Photos/2024");
  // Three List calls give three refreshes and three closed hooks; the server reset above does not
  // touch the bridge's counters.
  EXPECT_EQ(m_bridge.refreshes.load(), 3);
  EXPECT_EQ(m_bridge.closedHooks.load(), 3);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(JobListing, TheFolderIsMarkedListedNotCachedBeforeTheAnswer) {
  List(Root());
  ASSERT_EQ(Root()->GetState(), CFolderItem::eListedCached);
  // Without an answer the listing command stays outstanding, which freezes the job at the point
  // between asking and receiving. The earlier List is needed so that the state has a cached value
  // to fall back from.
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::FolderListing, {.noAnswer = true});
  ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(Root(), CBtnFolderListing::eThisFolder, false));
  Settle();
  EXPECT_EQ(Root()->GetState(), CFolderItem::eListedNotCached);
  EXPECT_EQ(m_pMgr->GetCurrentAppState(), CBtnCommandStateMgr::eFolderListing);
  // The unanswered job is still the current one, so the test ends it itself before TearDown.
  m_pMgr->AbortAndCloseConnection();
}

TEST_F(JobListing, ANewJobReplacesWhatWasQueued) {
  // An Open that gets no answer keeps the first job's commands in the queue while the second job
  // is started.
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::Open, {.noAnswer = true});
  ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(Root(), CBtnFolderListing::eThisFolder, false));
  EXPECT_EQ(m_pMgr->GetCommandCount(), 4u);
  ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(Root(), CBtnFolderListing::eThisFolder, false));
  // Appending would give 8 here; a count that stays at 4 shows that the second job took the place
  // of the first.
  EXPECT_EQ(m_pMgr->GetCommandCount(), 4u);
  m_pMgr->ClearCommands();
  m_pMgr->ResetConnection();
}

TEST_F(JobListing, AProgressWindowShowsTheFolderOnlyWhenAskedFor) {
  auto presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter scoped(presenter);
  List(Root());
  // List passes false for the progress argument, so the presenter must have recorded nothing up to
  // this point.
  EXPECT_TRUE(presenter->ProgressUpdates().empty());
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(pPhotos, CBtnFolderListing::eThisFolder, true));
  Settle();
  const std::vector<zel::ui::ProgressState> updates = presenter->ProgressUpdates();
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.front().phase, zel::ui::ProgressState::Phase::Opened);
  bool fPathShown = false;
  // The path may stand on any line of any update, so one match anywhere is enough. Phone is the
  // display name the fixture gave the folder manager.
  for (const auto& update : updates)
    for (const auto& line : update.lines) fPathShown = fPathShown || line.find(u"Phone\\") != std::u16string::npos;
  EXPECT_TRUE(fPathShown);
  EXPECT_EQ(ChildNames(*pPhotos), (std::vector<WString>{u"2024", u"a&b.jpg"}));
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
}

TEST_F(JobListing, RefusedArgumentsQueueNothing) {
  EXPECT_FALSE(m_pMgr->ExecuteFolderListingCmd(nullptr, CBtnFolderListing::eThisFolder, false));
  // The depth is checked as well as the folder: 7 is refused even though the root item is valid.
  EXPECT_FALSE(m_pMgr->ExecuteFolderListingCmd(Root(), 7, false));
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls().empty());
}

TEST_F(JobListing, ADeviceWithoutTheServiceEndsTheJobAtOnce) {
  // The bridge now answers the service query with success and a count of 0, so the job fails on
  // the missing service and not on a failed query.
  m_bridge.fOffersFtp = false;
  EXPECT_FALSE(m_pMgr->ExecuteFolderListingCmd(Root(), CBtnFolderListing::eThisFolder, false));
  Settle();
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls(FtpOp::Open).empty());
}

TEST_F(JobListing, StackDownMidJobEmptiesTheQueueClosesOnceAndRefreshesOnce) {
  List(Root());
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  // The fault sits on the listing of /Photos, so the job has already opened its connection and
  // changed folder when the stack goes down.
  sim::TheRemoteFileServer().InjectFault("/Photos", FtpOp::FolderListing, {.stackDown = true});
  ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(pPhotos, CBtnFolderListing::eThisFolder, false));
  Settle();
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  EXPECT_TRUE(m_pMgr->IsFtpIdle());
  EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
  // The stack took the connection with it: the root job's close is the only one asked for.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 1u);
  // One refresh belongs to the root listing and one to the broken job, so a failed job refreshes
  // too, but not twice.
  EXPECT_EQ(m_bridge.refreshes.load(), 2);
  // What the hook's caller reads: the folder was not listed.
  EXPECT_EQ(pPhotos->GetState(), CFolderItem::eListedNotCached);
  EXPECT_EQ(pPhotos->GetChildCount(), 0u);
  EXPECT_EQ(m_pMgr->GetJobResult(), ORV_ERROR_NOT_CONNECTED);
  // Once the stack is back, the same job lists the folder and closes its own connection.
  sim::TheRemoteFileServer().ClearFaults();
  m_server->Resume();
  List(pPhotos);
  EXPECT_EQ(ChildNames(*pPhotos), (std::vector<WString>{u"2024", u"a&b.jpg"}));
  // The root job and this last job account for the two closes; the broken job in between added
  // none.
  EXPECT_EQ(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 2u);
  EXPECT_EQ(m_bridge.refreshes.load(), 3);
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
}

TEST_F(JobListing, TheJobResultIsTheFirstFailureAndTheNextJobStartsClean) {
  struct Case {
    const char* path;
    FtpOp op;
    DWORD result;
  };
  // The three cases fail at the open, at the listing and at the folder change. For a folder change
  // the fault's path is the folder being entered.
  for (const Case& c :
       {Case{"/", FtpOp::Open, sim::kFtpForbidden}, Case{"/Photos", FtpOp::FolderListing, sim::kFtpNotFound},
        Case{"/Photos", FtpOp::ChangeFolder, sim::kFtpForbidden}}) {
    SCOPED_TRACE(sim::FtpOpName(c.op));
    // This listing gives the round its Photos item and, from the second round on, shows that the
    // previous failure no longer stands in the job result. The fault must come after it, or the
    // Open case would break this job instead.
    List(Root());
    EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
    sim::TheRemoteFileServer().InjectFault(c.path, c.op, {.answerResult = c.result});
    ASSERT_TRUE(
        m_pMgr->ExecuteFolderListingCmd(Root()->FindChildByName(u"Photos"), CBtnFolderListing::eThisFolder, false));
    Settle();
    EXPECT_EQ(m_pMgr->GetJobResult(), c.result);
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
    // Faults outlive the job they hit, so they are cleared before the next round lists the root.
    sim::TheRemoteFileServer().ClearFaults();
  }
}

}  // namespace
