// The rename job: an empty folder gets its new name on the device (delete, then create);
// every refused request shows why and queues nothing.
#include <gtest/gtest.h>

#include <memory>

#include "package/resource_library/resource_library.h"
#include "platform/ui/scripted_presenter.h"
#include "tests/ftp/file_get_support.h"

namespace {
using sim::FtpOp;
namespace fs = std::filesystem;

// Renames folders on a simulated phone and checks the disk, the item tree, the server calls and
// the messages shown. SetUp writes the scratch tree, lists it into folder items and then empties
// the server's log, so Ops holds the rename job's calls alone. An accepted rename runs as a delete
// followed by a create, while a refused one returns false before anything is queued. The scripted
// presenter collects messages for the whole test, so checks compare its count before and after a
// request.
class RenameJob : public zel::ftp_test::FileJobWorld {
 protected:
  // The order counts: the files exist before the base registers the directory, and the tree is
  // listed before a test looks up folders with Item.
  void SetUp() override {
    fs::create_directories(Dir().Path() / "Empty");
    fs::create_directories(Dir().Path() / "Other");
    fs::create_directories(Dir().Path() / "Full");
    Dir().Write("Full/x.txt", "x");
    Dir().Write("file.txt", "f");
    FileJobWorld::SetUp();
    zel::package::RegisterResourceLibrary();  // the messages' texts
    ListTree(Root());
    sim::TheRemoteFileServer().Reset();  // the calls of the rename job alone
    sim::TheRemoteFileServer().AddDevice(zel::ftp_test::kJobPhoneSim, Dir().Path());
  }

  // Teardown runs in the reverse order of SetUp: the library registered after the base was set up
  // goes first.
  void TearDown() override {
    zel::package::UnregisterResourceLibrary();
    FileJobWorld::TearDown();
  }

  // Members are built in the order they are declared, so the presenter must stand before the scope
  // that takes it.
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scope{m_presenter};
};

TEST_F(RenameJob, AnEmptyFolderIsDeletedAndMadeAgainUnderTheNewName) {
  ASSERT_TRUE(m_pMgr->ExecuteRenameCmd(Item(u"Empty"), u"Fresh..."));  // trailing periods go
  Settle();
  ExpectCleanEnd();
  EXPECT_FALSE(fs::exists(Dir().Path() / "Empty"));
  EXPECT_TRUE(fs::is_directory(Dir().Path() / "Fresh"));
  // The job updates the item tree itself: the expected calls contain no listing that could have
  // brought in Fresh.
  EXPECT_EQ(Item(u"Empty"), nullptr);
  ASSERT_NE(Item(u"Fresh"), nullptr);
  EXPECT_TRUE(Item(u"Fresh")->IsFolder());
  // Empty lies directly in the root, so no folder change comes first. Creating a folder over OBEX
  // also enters it, and Parent steps back out.
  EXPECT_EQ(Ops(), (std::vector<FtpOp>{FtpOp::Open, FtpOp::Delete, FtpOp::CreateFolder, FtpOp::Parent, FtpOp::Close}));
  EXPECT_EQ(m_pMgr->GetJobResult(), 0u);
  EXPECT_TRUE(m_presenter->Shown().empty());
}

TEST_F(RenameJob, ARefusedRenameQueuesNothingAndSaysWhy) {
  struct Case {
    std::u16string_view item;  // empty: the (empty) root of another device
    std::u16string_view newName;
    std::u16string message;  // empty: no message at all
  };
  // Trailing periods go before the name is compared: "empty.." becomes "empty", which matches
  // Empty without regard to case, and "..." leaves nothing. These count as no change and stay
  // silent, whereas Other belongs to a different folder and gets a message.
  const Case cases[] = {
      {u"file.txt", u"new", u"Only folders can be renamed."},
      {u"Full", u"new", u"Only an empty folder can be renamed."},
      {u"Empty", u"a/b", u"A folder name cannot contain any of the following characters:\n" + std::u16string(23, u' ') +
                            u"\\/:*?\"<>|"},
      {u"Empty", u"a\\b", u"A folder name cannot contain any of the following characters:\n" +
                             std::u16string(23, u' ') + u"\\/:*?\"<>|"},
      {u"Empty", u"Other", u"A folder with the name you specified already exists. Specify a different name."},
      {u"Empty", u"EMPTY", u""},  // the same name in another case
      {u"Empty", u"empty..", u""},
      {u"Empty", u"...", u""},
      {u"", u"new", u""},  // a root has no parent to rename it in
  };
  // The last byte differs from the main phone's address, which gives a second folder manager whose
  // root has no children. The refusal is then due to the missing parent and not to the contents.
  constexpr BYTE kOtherDevice[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
  CFolderItem* pEmptyRoot = m_folders.AddFolderMgr(kOtherDevice, u"Solo")->GetRootItem();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newName.begin(), c.newName.end()));
    // Messages pile up over the cases, so the count is taken before the call.
    const size_t nShown = m_presenter->Shown().size();
    CFolderItem* pItem = c.item.empty() ? pEmptyRoot : Item(c.item);
    ASSERT_NE(pItem, nullptr);
    EXPECT_FALSE(m_pMgr->ExecuteRenameCmd(pItem, WString(c.newName)));
    EXPECT_EQ(m_pMgr->GetCommandCount(), 0u);
    EXPECT_TRUE(m_pMgr->IsFtpIdle());
    const auto shown = m_presenter->Shown();
    if (c.message.empty()) {
      EXPECT_EQ(shown.size(), nShown);
    } else {
      ASSERT_EQ(shown.size(), nShown + 1);
      EXPECT_EQ(shown.back().model.text, c.message);
      EXPECT_EQ(shown.back().model.caption, u"Error Renaming Folder");
    }
  }
  // Waiting first lets a wrongly sent request reach the log before it is checked for being empty.
  Settle();
  EXPECT_TRUE(Ops().empty());
  EXPECT_TRUE(fs::is_directory(Dir().Path() / "Empty"));
}

}  // namespace
