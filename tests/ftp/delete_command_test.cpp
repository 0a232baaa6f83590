// The delete job against the simulated file-transfer server: files and non-empty folders
// deleted children first, the tree updated as the device answers, refusals and counting.
#include <gtest/gtest.h>

#include "ftp/delete_command.h"
#include "ftp/file_count_command.h"
#include "tests/ftp/file_get_support.h"

namespace {
using sim::FtpOp;
namespace fs = std::filesystem;

// Deletes items from a device tree that has already been listed. Setup writes the files, lists the
// whole tree and then clears the refresh count and the server's call log, so that a test sees the
// effects of its delete alone. Delete starts the job and waits until it settles; the path helpers
// then read the order of requests back from the log.
class DeleteJob : public zel::ftp_test::FileJobWorld {
 protected:
  void SetUp() override {
    fs::create_directories(Dir().Path() / "Photos" / "2024");
    Dir().Write("notes.txt", "hi");
    Dir().Write("keep.txt", "stay");
    Dir().Write("Photos/a.jpg", "12345");
    Dir().Write("Photos/2024/deep.txt", "1234567");
    FileJobWorld::SetUp();
    // The listing must follow the writes: it creates the tree items that Item looks up and leaves
    // the folders' listings cached.
    ListTree(Root());
    m_bridge.refreshes = 0;
    ForgetServerCalls();
  }
  // Settles even if nothing was started, so the caller can check at once that no request went out.
  // Items that were deleted are gone from the tree afterwards and must be looked up again by name.
  bool Delete(std::vector<CFolderItem*> items) {
    const bool fStarted = m_pMgr->ExecuteDeleteCmd(Root(), items);
    Settle();
    return fStarted;
  }
  std::vector<std::string> ListedPaths() {
    std::vector<std::string> paths;
    for (const auto& call : sim::TheRemoteFileServer().Calls(FtpOp::FolderListing)) paths.push_back(call.path);
    return paths;
  }
  // Holds requests in the order they were sent, including those the device refused, so a path in
  // this list does not prove that the file is gone.
  std::vector<std::string> DeletedPaths() {
    std::vector<std::string> paths;
    for (const auto& call : sim::TheRemoteFileServer().Calls(FtpOp::Delete)) paths.push_back(call.path);
    return paths;
  }
};

TEST_F(DeleteJob, AFileIsDeletedOnTheDeviceAndFromTheTree) {
  ASSERT_TRUE(Delete({Item(u"notes.txt")}));
  ExpectCleanEnd();
  EXPECT_FALSE(fs::exists(Dir().Path() / "notes.txt"));
  EXPECT_TRUE(fs::exists(Dir().Path() / "keep.txt"));
  EXPECT_EQ(Item(u"notes.txt"), nullptr);
  EXPECT_NE(Item(u"keep.txt"), nullptr);
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  // One deleted file leaves the number at 2, one past the single item of the job.
  EXPECT_EQ(m_pMgr->GetCurrentFileNumber(), 2u);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(DeleteJob, TheFolderIsListedAgainOnlyWhenItsListingIsNotCached) {
  struct Case {
    CFolderItem::FolderItemState eState;
    std::vector<std::string> listed;
  };
  for (const Case& c : {Case{CFolderItem::eListedCached, {}}, Case{CFolderItem::eListedNotCached, {"/"}}}) {
    SCOPED_TRACE(c.eState);
    // Reset clears the call log but also the simulated device, which is why the device is added
    // again. The tree in memory is untouched.
    sim::TheRemoteFileServer().Reset();
    sim::TheRemoteFileServer().AddDevice(zel::ftp_test::kJobPhoneSim, Dir().Path());
    Root()->SetState(c.eState);
    // Takes the last child, whichever it is, so each round has an item left to delete.
    ASSERT_TRUE(Delete({Root()->GetChild(Root()->GetChildCount() - 1)}));
    ExpectCleanEnd();
    EXPECT_EQ(ListedPaths(), c.listed);
  }
  // Each delete took its item (notes.txt, then keep.txt) out of the tree at once.
  EXPECT_EQ(zel::ftp_test::ChildNames(*Root()), (std::vector<WString>{u"Photos"}));
}

TEST_F(DeleteJob, ANonEmptyFolderLosesItsInnermostFilesFirstAndEachFolderLast) {
  ASSERT_TRUE(Delete({Item(u"Photos")}));
  ExpectCleanEnd();
  EXPECT_FALSE(fs::exists(Dir().Path() / "Photos"));
  EXPECT_EQ(Item(u"Photos"), nullptr);
  // A folder's own files go before its subfolders are entered: a.jpg, then deep.txt inside 2024.
  // Each folder follows once its contents are gone, 2024 before Photos.
  EXPECT_EQ(DeletedPaths(), (std::vector<std::string>{"/Photos/a.jpg", "/Photos/2024/deep.txt", "/Photos/2024",
                                                      "/Photos"}));
  // Listed and counted first; each emptied folder is listed again before it goes; the root's
  // listing is cached, so it is not asked for again.
  EXPECT_EQ(ListedPaths(), (std::vector<std::string>{"/Photos", "/Photos/2024", "/Photos/2024", "/Photos"}));
  // The two items below the folder were counted besides the folder itself.
  EXPECT_EQ(m_pMgr->GetFileCount(), 1u + 3u);
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  EXPECT_TRUE(m_bridge.Boxes().empty());
}

TEST_F(DeleteJob, ARefusedDeleteIsShownAndEndsTheJobWithTheTreeIntact) {
  // a.jpg is the first item the recursive delete asks for, so the refusal comes before anything
  // has been removed.
  sim::TheRemoteFileServer().InjectFault("/Photos/a.jpg", FtpOp::Delete, {.answerResult = sim::kFtpForbidden});
  ASSERT_TRUE(Delete({Item(u"Photos"), Item(u"notes.txt")}));
  ExpectCleanEnd();
  EXPECT_TRUE(fs::exists(Dir().Path() / "Photos" / "a.jpg"));
  EXPECT_TRUE(fs::exists(Dir().Path() / "notes.txt"));  // the job ended before it
  ASSERT_NE(Item(u"Photos"), nullptr);
  EXPECT_NE(Item(u"Photos")->FindChildByName(u"a.jpg"), nullptr);
  EXPECT_EQ(m_bridge.Boxes(), (std::vector<WString>{u"Phone\\Photos\\a.jpg\nerror 81000108"}));
  // The job's result is the device's own answer, the same value the box shows in hexadecimal.
  EXPECT_EQ(m_pMgr->GetJobResult(), sim::kFtpForbidden);
  EXPECT_EQ(m_bridge.refreshes.load(), 1);
}

TEST_F(DeleteJob, ANonRecursiveDeleteAsksTheDeviceForTheFullFolder) {
  CFolderItem* pPhotos = Item(u"Photos");
  m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::eDelete);
  m_pMgr->AddCommand(new CBtnFtpOpen(Root()));
  // With both flags off the folder is asked for as it stands: one request for /Photos and none for
  // its contents.
  m_pMgr->AddCommand(new CBtnDeleteFileFolder(pPhotos, false, false));
  m_pMgr->AddCommand(new CBtnFtpClose(nullptr, false));
  ASSERT_TRUE(m_pMgr->StartExecute());
  Settle();
  ExpectCleanEnd();
  EXPECT_EQ(DeletedPaths(), (std::vector<std::string>{"/Photos"}));
  EXPECT_TRUE(fs::exists(Dir().Path() / "Photos" / "a.jpg"));  // the device refuses a full folder
  // The item leaves the tree only when the device has agreed to the delete.
  EXPECT_NE(Item(u"Photos"), nullptr);
}

TEST_F(DeleteJob, CountOnlyCountsAFullFolderWithoutDeletingIt) {
  CFolderItem* pPhotos = Item(u"Photos");
  m_pMgr->SetCurrentAppState(CBtnCommandStateMgr::eDelete);
  // The job is put together by hand here, so the test sets the counters itself. The count step
  // then adds 3 to the 0, which does not include Photos itself.
  m_pMgr->SetCurrentFileNumber(1);
  m_pMgr->SetFileCount(0);
  m_pMgr->AddCommand(new CBtnFtpOpen(Root()));
  m_pMgr->AddCommand(new CBtnGetFileCount(pPhotos));
  m_pMgr->AddCommand(new CBtnDeleteFileFolder(pPhotos, true, true));
  m_pMgr->AddCommand(new CBtnFtpClose(nullptr, false));
  ASSERT_TRUE(m_pMgr->StartExecute());
  Settle();
  ExpectCleanEnd();
  EXPECT_TRUE(DeletedPaths().empty());
  EXPECT_EQ(m_pMgr->GetFileCount(), 3u);  // a.jpg, 2024 and deep.txt
  // The count-only step moves the number from 1 to 2 as a real delete would, though no request was
  // sent.
  EXPECT_EQ(m_pMgr->GetCurrentFileNumber(), 2u);
  EXPECT_TRUE(fs::exists(Dir().Path() / "Photos" / "2024" / "deep.txt"));
}

TEST_F(DeleteJob, AnEmptyListStartsNothing) {
  EXPECT_FALSE(Delete({}));
  // Not even a connection is opened for an empty list.
  EXPECT_TRUE(Ops().empty());
}

}  // namespace
