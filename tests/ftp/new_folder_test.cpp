// CBtnNewFolder and the new-folder job against the simulated file-transfer server: the folder
// made once in the tree, the way back to the parent (or not, for a folder put), failures that
// end the job clean, the progress steps and the browse that "ChangeToNewFolder" asks for.
#include <gtest/gtest.h>

#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/folder_item.h"
#include "ftp/new_folder_command.h"
#include "ftp/obex_time.h"
#include "tests/ftp/file_transfer_support.h"

namespace zel::ftp_test {
namespace {

using sim::FtpOp;

// Runs new-folder jobs through the command manager against a simulated phone whose files lie in a
// folder on disk. Most tests list the root first, start a job, call Settle and then compare three
// things: the calls the server recorded, the item tree and the disk. The server's call record and
// the bridge's refresh counter are shared by all steps of a test, so ListRoot clears both before
// the job that is to be measured.
class NewFolderTest : public FileTransferWorld {
 protected:
  void SetUp() override {
    // The root gets two entries, Photos and notes.txt, and Photos gets two of its own, 2024 and
    // a.jpg. The child counts in the tests rest on these numbers.
    std::filesystem::create_directories(Dir().Path() / "Photos" / "2024");
    Dir().Write("Photos/a.jpg", "12345");
    Dir().Write("notes.txt", "hi");
    FileTransferWorld::SetUp();
  }
  // Lists the root so that the jobs below start from a known tree, then forgets its calls.
  void ListRoot() {
    ASSERT_TRUE(m_pMgr->ExecuteFolderListingCmd(Root(), CBtnFolderListing::eThisFolder, false));
    Settle();
    ASSERT_EQ(Root()->GetChildCount(), 2u);
    // After the reset the phone is added again over the same folder, so the jobs that follow find
    // it with an empty call record.
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(kJobPhoneSim, Dir().Path());
    m_bridge.refreshes = 0;
  }
  // Expects exactly one refresh, so the counter must be 0 on entry: call ListRoot first, and run
  // one job per ListRoot. At the end the queue must be empty, the manager idle and the connection
  // handle 0. A failed ASSERT in here leaves only this helper, and the test goes on.
  void RunNewFolderJob(CFolderItem* pParent, const WString& name) {
    ASSERT_TRUE(m_pMgr->ExecuteNewFolderCmd(pParent, name));
    Settle();
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
    EXPECT_EQ(m_bridge.refreshes.load(), 1);
  }
  std::vector<std::string> Paths(FtpOp op) {
    std::vector<std::string> paths;
    for (const auto& call : sim::TheRemoteFileServer().Calls(op)) paths.push_back(call.path);
    return paths;
  }
  // Counts instead of searching, because FindChildByName returns one item and would not show a
  // duplicate.
  size_t CountChildrenNamed(CFolderItem* pFolder, const WString& name) {
    size_t n = 0;
    for (const WString& child : ChildNames(*pFolder)) n += child == name ? 1 : 0;
    return n;
  }
};

TEST_F(NewFolderTest, JobCreatesTheFolderRecordsItAndGoesBackToTheParent) {
  ListRoot();
  // Listing the root may already have called the hook, so only the difference made by the job is
  // checked.
  const size_t nHookCalls = m_folders.HookCalls().size();
  RunNewFolderJob(Root(), u"Trip & Co");
  EXPECT_TRUE(std::filesystem::is_directory(Dir().Path() / "Trip & Co"));
  // The root's listing is cached: the job records the folder itself instead of listing again.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::CreateFolder, FtpOp::Parent, FtpOp::Close}));
  CFolderItem* pTrip = Root()->FindChildByName(u"Trip & Co");
  ASSERT_NE(pTrip, nullptr);
  EXPECT_TRUE(pTrip->IsFolder());
  EXPECT_EQ(pTrip->GetParent(), Root());
  EXPECT_EQ(pTrip->GetState(), CFolderItem::eListedCached);  // new and empty
  FILETIME created;
  // The creation time is kept as an OBEX text, and it must be one that can be parsed.
  EXPECT_TRUE(ParseObexTime(pTrip->GetCreated(), &created));
  EXPECT_EQ(pTrip->GetModified(), pTrip->GetCreated());
  ASSERT_EQ(m_folders.HookCalls().size(), nHookCalls + 1);  // the shell hears of the new folder once
  EXPECT_EQ(m_folders.HookCalls().back().pItem, pTrip);
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(NewFolderTest, JobInAFolderNotListedYetListsItOnceAndKeepsOneChild) {
  ListRoot();
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  ASSERT_NE(pPhotos, nullptr);
  RunNewFolderJob(pPhotos, u"New");
  // Photos was known only as an entry of the root, so its children must be fetched. The step back
  // to the parent comes before the listing; otherwise the empty new folder would be listed instead
  // of Photos.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::ChangeFolder, FtpOp::CreateFolder, FtpOp::Parent,
                                       FtpOp::FolderListing, FtpOp::Close}));
  EXPECT_EQ(Paths(FtpOp::CreateFolder), (std::vector<std::string>{"/Photos/New"}));
  EXPECT_EQ(Paths(FtpOp::FolderListing), (std::vector<std::string>{"/Photos"}));
  // The listing already contains the new folder, so 2 + 1 children are expected; recording it a
  // second time would make 4.
  EXPECT_EQ(pPhotos->GetChildCount(), 3u);
  EXPECT_EQ(CountChildrenNamed(pPhotos, u"New"), 1u);
}

TEST_F(NewFolderTest, CreatingAFolderThatExistsUpdatesThatChild) {
  ListRoot();
  CFolderItem* pPhotos = Root()->FindChildByName(u"Photos");
  const UINT nIndex = pPhotos->GetIndex();
  const size_t nHookCalls = m_folders.HookCalls().size();
  RunNewFolderJob(Root(), u"Photos");
  EXPECT_EQ(CountChildrenNamed(Root(), u"Photos"), 1u);
  EXPECT_EQ(Root()->GetChildCount(), 2u);
  // The same item object stays in the tree with its index, so pointers taken before the job still
  // refer to it.
  EXPECT_EQ(Root()->FindChildByName(u"Photos"), pPhotos);
  EXPECT_EQ(pPhotos->GetIndex(), nIndex);
  // Its contents were never listed: it must not pass for an empty, listed folder.
  EXPECT_EQ(pPhotos->GetState(), CFolderItem::eNotListed);
  // Nothing new appeared, so the shell hook is not called.
  EXPECT_EQ(m_folders.HookCalls().size(), nHookCalls);
  EXPECT_TRUE(std::filesystem::exists(Dir().Path() / "Photos" / "a.jpg"));
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(NewFolderTest, WithoutBackToParentTheConnectionStaysInTheNewFolder) {
  ListRoot();
  // The folder is made on the device after the root was listed. The tree does not know it yet, but
  // it already has a file for the listing to find.
  std::filesystem::create_directories(Dir().Path() / "Inbox");
  Dir().Write("Inbox/waiting.txt", "1234");
  // As a folder put queues it: the entries that follow go into the new folder.
  m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::ePut);
  m_pMgr->AddCommand(new CBtnFtpOpen(Root()));
  // The last argument, false, leaves out the step back to the parent.
  m_pMgr->AddCommand(new CBtnNewFolder(Root(), u"Inbox", false));
  // Queued with the root, yet it lists /Inbox: the command works on the folder the connection is
  // in when its turn comes. The entries must land under the Inbox item, not under the root.
  m_pMgr->AddCommand(new CBtnFolderListing(Root(), CBtnFolderListing::eThisFolder));
  m_pMgr->AddCommand(new CBtnFtpClose(Root(), false));
  ASSERT_TRUE(m_pMgr->StartExecute());
  Settle();
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::CreateFolder, FtpOp::FolderListing, FtpOp::Close}));
  EXPECT_EQ(Paths(FtpOp::FolderListing), (std::vector<std::string>{"/Inbox"}));
  CFolderItem* pInbox = Root()->FindChildByName(u"Inbox");
  ASSERT_NE(pInbox, nullptr);
  EXPECT_EQ(ChildNames(*pInbox), (std::vector<WString>{u"waiting.txt"}));
  EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
}

TEST_F(NewFolderTest, FailuresEndTheJobCleanAndLeaveTheTree) {
  // Each case breaks the create request in another way and names the result the job must report.
  struct Case {
    const char* what;
    sim::FtpFault fault;
    DWORD result;
  } cases[] = {
      {"the device refuses", {.answerResult = ORV_ERROR_FTP_FORBIDDEN}, ORV_ERROR_FTP_FORBIDDEN},
      {"the request fails", {.requestResult = ORV_ERROR_FTP_FORBIDDEN}, ORV_ERROR_FTP_FORBIDDEN},
      {"the stack goes down", {.stackDown = true}, ORV_ERROR_NOT_CONNECTED},
  };
  ListRoot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with a reset server, so the recorded calls belong to that case alone.
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(kJobPhoneSim, Dir().Path());
    sim::TheRemoteFileServer().InjectFault("/Trip", FtpOp::CreateFolder, c.fault);
    m_bridge.refreshes = 0;
    ASSERT_TRUE(m_pMgr->ExecuteNewFolderCmd(Root(), u"Trip"));
    Settle();
    // Only the case that took the stack down brings it back. The second Settle lets whatever that
    // sets off finish before the checks.
    if (c.fault.stackDown) sim::TheStackServer().Resume();
    Settle();
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_EQ(m_pFolderMgr->GetFtpConnection(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    EXPECT_EQ(m_bridge.refreshes.load(), 1);
    EXPECT_EQ(m_pMgr->GetJobResult(), c.result);
    EXPECT_EQ(Root()->FindChildByName(u"Trip"), nullptr);
    EXPECT_EQ(Root()->GetChildCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Dir().Path() / "Trip"));
    // The connection may already be gone when the job ends, so a missing Close is accepted, but a
    // second one is not.
    EXPECT_LE(sim::TheRemoteFileServer().Calls(FtpOp::Close).size(), 1u);
  }
}

TEST_F(NewFolderTest, NamesThatAreNoSingleFolderNameAreNeverSent) {
  // Each name is empty, a dot name, or holds a separator or a control character. It is refused
  // before a command is queued, so the server's record stays empty to the end.
  for (const char16_t* name : {u"", u".", u"..", u"a\\b", u"a/b", u"..\\up", u"tab\there"}) {
    EXPECT_FALSE(m_pMgr->ExecuteNewFolderCmd(Root(), name));
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
  }
  EXPECT_FALSE(m_pMgr->ExecuteNewFolderCmd(nullptr, u"ok"));
  EXPECT_TRUE(sim::TheRemoteFileServer().Calls().empty());
}

TEST_F(NewFolderTest, ProgressWindowStepsAQuarterAtATime) {
  ListRoot();
  RunNewFolderJob(Root(), u"Trip");
  std::vector<ULONGLONG> positions;
  // Updates that repeat a position are folded into one, and the closing update is left out because
  // it is not a step.
  for (const auto& s : m_presenter->ProgressUpdates())
    if (s.phase != zel::ui::ProgressState::Phase::Closed && (positions.empty() || positions.back() != s.completed))
      positions.push_back(s.completed);
  // There is no step at 100: after 75 the window closes.
  EXPECT_EQ(positions, (std::vector<ULONGLONG>{0, 25, 50, 75}));
  const auto updates = m_presenter->ProgressUpdates();
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back().phase, zel::ui::ProgressState::Phase::Closed);
  // The last update is the closing one, so the texts are read from the update before it.
  const zel::ui::ProgressState& shown = updates[updates.size() - 2];
  EXPECT_EQ(shown.title, u"Creating New Folder");
  EXPECT_EQ(shown.lines[1], u"Creating folder Trip");
}

// The queue holds 8 commands without the browse and 9 with it. A string "1" does not count, nor
// does a binary value with the same four bytes as the number 1: the type must be a DWORD.
TEST_F(NewFolderTest, ChangeToNewFolderQueuesTheBrowseOnlyForANonZeroDword) {
  struct Case {
    const char* value;  // .reg text of the value, or nullptr for none
    size_t commands;
  } cases[] = {
      {nullptr, 8}, {"dword:00000000", 8}, {"dword:00000001", 9}, {"\"1\"", 8}, {"hex:01,00,00,00", 8},
  };
  // The open request gets no answer, so the job stays at its start and its queue can be counted in
  // full.
  sim::TheRemoteFileServer().InjectFault("/", FtpOp::Open, {.noAnswer = true});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "none");
    // The key is deleted and made again, so the value from the case before does not linger.
    ASSERT_EQ(m_registry.Import(std::string("Windows Registry Editor Version 5.00\n"
                                            "[-HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n"
                                            "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n") +
                                (c.value ? std::string("\"ChangeToNewFolder\"=") + c.value + "\n" : "")),
              0u);
    ASSERT_TRUE(m_pMgr->ExecuteNewFolderCmd(Root(), u"Trip"));
    // Each call leaves one job's commands, 8 or 9, although the job before it did not finish; they
    // do not add up.
    EXPECT_EQ(m_pMgr->GetCommandCount(), c.commands);
  }
  // The last job still waits for its answer, so the queue and the connection are cleared by hand.
  m_pMgr->ClearCommands();
  m_pMgr->ResetConnection();
}

}  // namespace
}  // namespace zel::ftp_test
