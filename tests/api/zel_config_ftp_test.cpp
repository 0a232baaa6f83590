// ZELConfig's remote folder members against the simulated file-transfer server: the root
// listing that makes the folder manager, folder reports, a busy queue, sends and their real
// result, the instance the completion goes to and the notices that are not its job's end, and
// the shared file-exchange folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "api/zel_apps.h"
#include "config/service_leaves.h"
#include "ftp/command_state_mgr.h"
#include "ftp/device_folder_mgr.h"
#include "ftp/folder_item.h"
#include "platform/file/path_map.h"
#include "platform/text/utf.h"
#include "sim/remote_fs.h"
#include "tests/api/zel_config_ftp_support.h"

namespace api_test {
namespace {

using namespace orvapiM;
// Stands for the root in a request, when its index is not yet known. Reports carry the root item's
// real index instead.
constexpr std::uint32_t kRoot = 0xFFFFFFFF;

class ZelConfigFtp : public FtpApiTest {
 protected:
  void SetUp() override {
    FtpApiTest::SetUp();
    // The record must exist before the first listing: without one no folder manager can be made,
    // and its name becomes the root item's display name.
    SaveDeviceRecord(kPhone, "Mira's phone");
    m_config = std::make_unique<ZELConfig>(kPhone);
    ASSERT_EQ(m_config->Initialize(), CONFIG_SUCCESS);
  }
  void TearDown() override {
    // Lets running work finish while the instance and its recorder still exist; the base class
    // deletes the folder managers afterwards.
    sim::TheRemoteFileServer().WaitIdle();
    m_config.reset();
    FtpApiTest::TearDown();
  }
  // Gives null until a listing or a send has made the manager. PhoneCommands uses the result
  // unchecked, so it may be called only after that.
  static CDeviceFolderMgr* PhoneFolders() { return ZELAPPS_FindFolderMgr(ToBda(kPhone).data()); }
  static CBtnCommandStateMgr* PhoneCommands() {
    return static_cast<CBtnCommandStateMgr*>(PhoneFolders()->GetFtpCommandMgr());
  }
  // Lists the folder and waits for its report.
  RefreshCall List(ZELConfig& config, std::uint32_t folderId, int userData) {
    // The recorder keeps earlier calls, so the new report is the one at this index. With two calls
    // already stored, the wait is for a third and calls[2] is returned.
    const size_t before = m_calls.Refreshes().size();
    EXPECT_EQ(config.GetFolderEnumeration(folderId, m_calls.Refresh(), Data(userData)), CONFIG_SUCCESS);
    EXPECT_TRUE(m_calls.WaitForRefreshes(before + 1));
    // The report can arrive before the server is done, and a request made while the queue is busy
    // is refused, so callers get control back only when the server is idle.
    sim::TheRemoteFileServer().WaitIdle();
    const auto calls = m_calls.Refreshes();
    return calls.size() > before ? calls[before] : RefreshCall{};
  }
  std::string HostOf(const std::u16string& windowsPath) {
    std::string host;
    EXPECT_EQ(zel::file::ToHostPath(windowsPath, &host), ERROR_SUCCESS);
    return host;
  }

  std::unique_ptr<ZELConfig> m_config;
  FtpCallRecorder m_calls;
};

TEST_F(ZelConfigFtp, RootListingMakesTheFolderManagerAndReportsTheRootsFolders) {
  // The manager must not exist beforehand, or the check after the listing would not prove that the
  // listing made it.
  ASSERT_EQ(PhoneFolders(), nullptr);
  const RefreshCall call = List(*m_config, kRoot, 7);
  ASSERT_NE(PhoneFolders(), nullptr);
  CFolderItem* pRoot = PhoneFolders()->GetRootItem();
  EXPECT_EQ(pRoot->GetDisplayName(), u"Mira's phone");
  EXPECT_EQ(call.bda, kPhone);
  EXPECT_EQ(call.folderId, pRoot->GetIndex());
  EXPECT_EQ(call.userData, 7);
  // Folders only, ids and names at the same positions.
  EXPECT_EQ(call.folderNames, (std::vector<std::u16string>{u"Music", u"Photos"}));
  // The ids are looked up by name in the tree, so a report with the right ids in the wrong order
  // would fail.
  EXPECT_EQ(call.folderIds, (std::vector<std::uint32_t>{pRoot->FindChildByName(u"Music")->GetIndex(),
                                                        pRoot->FindChildByName(u"Photos")->GetIndex()}));
  EXPECT_EQ(m_config->m_dwLastError, CONFIG_SUCCESS);
}

TEST_F(ZelConfigFtp, AFolderIdListsThatFolderAndTheRootsIndexStandsForTheRoot) {
  const RefreshCall root = List(*m_config, kRoot, 1);
  // Names and ids share their positions, Music at 0 and Photos at 1, so at(1) is the id of Photos.
  const std::uint32_t photos = root.folderIds.at(1);
  const RefreshCall deeper = List(*m_config, photos, 2);
  EXPECT_EQ(deeper.folderId, photos);
  EXPECT_EQ(deeper.folderNames, (std::vector<std::u16string>{u"2024"}));
  // The root's own index lists the root again; its report holds every folder the tree knows.
  const RefreshCall again = List(*m_config, root.folderId, 3);
  EXPECT_EQ(again.folderId, root.folderId);
  EXPECT_EQ(again.folderNames, (std::vector<std::u16string>{u"Music", u"Photos", u"2024"}));
}

TEST_F(ZelConfigFtp, ListingFailuresGiveFolderEnumFailedWithTheirTrace) {
  ZELConfig noRecord(kHeadset);  // no device record, so no manager can be made
  EXPECT_EQ(noRecord.GetFolderEnumeration(kRoot, m_calls.Refresh(), Data(1)), FOLDER_ENUM_FAILED);
  EXPECT_TRUE(Traced("ZELConfig::GetFolderEnumeration.  Failed to get folder Manager"));
  // Makes the manager first, so that the unknown id fails at the folder item and not at the
  // manager. This listing is also the single refresh counted at the end.
  List(*m_config, kRoot, 1);
  EXPECT_EQ(m_config->GetFolderEnumeration(0x7FFFFFF0, m_calls.Refresh(), Data(2)), FOLDER_ENUM_FAILED);
  EXPECT_TRUE(Traced("ZELConfig::GetFolderEnumeration.  Failed to get folder item"));
  EXPECT_EQ(m_calls.Refreshes().size(), 1u);
}

TEST_F(ZelConfigFtp, ABusyQueueGives25AndChangesNothing) {
  const RefreshCall root = List(*m_config, kRoot, 1);
  // With no answer the server goes idle while the listing command stays pending, which holds the
  // queue busy for as long as the test needs it.
  sim::TheRemoteFileServer().InjectFault("/Photos", sim::FtpOp::FolderListing, {.noAnswer = true});
  ASSERT_EQ(m_config->GetFolderEnumeration(root.folderIds.at(1), m_calls.Refresh(), Data(2)), CONFIG_SUCCESS);
  sim::TheRemoteFileServer().WaitIdle();
  ASSERT_FALSE(PhoneCommands()->IsFtpIdle());
  CFolderItem* pMusic = PhoneFolders()->GetRootItem()->FindChildByName(u"Music");
  // The refused request must stop before it touches the folder item, so the state of Music is
  // compared before and after.
  const auto musicState = pMusic->GetState();
  // A separate recorder shows whose callback is stored: if the refused request had replaced the
  // pending one's, the report below would land here.
  FtpCallRecorder other;
  EXPECT_EQ(m_config->GetFolderEnumeration(root.folderIds.at(0), other.Refresh(), Data(3)), FOLDER_ENUM_FAILED);
  EXPECT_TRUE(Traced("ZELConfig::GetFolderEnumeration.  FTP is not idle"));
  EXPECT_EQ(pMusic->GetState(), musicState);
  // The pending listing still reports to the first callback, for the folder it asked for.
  PhoneCommands()->AbortAndCloseConnection();
  // Raises the queue-empty notice by hand, now that the abort has emptied the queue. The two
  // refreshes are the root listing and this one, still with user data 2 and the id of Photos.
  ZELConfig::RefreshCb();
  ASSERT_EQ(m_calls.Refreshes().size(), 2u);
  EXPECT_EQ(m_calls.Refreshes()[1].userData, 2);
  EXPECT_EQ(m_calls.Refreshes()[1].folderId, root.folderIds.at(1));
  EXPECT_TRUE(other.Refreshes().empty());
}

// The queue-empty notice is process-wide: one raised for another device's queue while this
// instance's job still runs must neither report the job finished nor read its unfinished result.
TEST_F(ZelConfigFtp, AQueueEmptyNoticeWhileTheJobStillRunsReportsNothing) {
  const RefreshCall root = List(*m_config, kRoot, 1);
  std::ofstream(HostOf(u"C:\\slow.txt"), std::ios::binary) << "slow";
  struct Case {
    const char* name;
    sim::FtpOp op;
    std::function<ZEL_CONFIG_RETCODE()> start;
    // A plain function pointer is enough because the notice is a static member: it names no
    // instance and has to find the one whose job is meant.
    void (*notice)();
    std::function<size_t()> reported;
  };
  const Case cases[] = {
      {"listing", sim::FtpOp::FolderListing,
       [&] { return m_config->GetFolderEnumeration(root.folderIds.at(1), m_calls.Refresh(), Data(2)); },
       &ZELConfig::RefreshCb, [&] { return m_calls.Refreshes().size(); }},
      {"send", sim::FtpOp::Put,
       [&] { return m_config->SendFilesToDestination(kRoot, {u"C:\\slow.txt"}, m_calls.SendComplete(), Data(3)); },
       &ZELConfig::SendCompleteCb, [&] { return m_calls.Sends().size(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault applies to every path but only to this case's operation, so the job starts
    // normally and then stays unanswered in the queue.
    sim::TheRemoteFileServer().InjectFault("*", c.op, {.noAnswer = true});
    ASSERT_EQ(c.start(), CONFIG_SUCCESS);
    sim::TheRemoteFileServer().WaitIdle();
    ASSERT_FALSE(PhoneCommands()->IsFtpIdle());
    const size_t before = c.reported();
    c.notice();
    EXPECT_EQ(c.reported(), before);
    // Once its own queue is idle the same notice is this job's end.
    PhoneCommands()->AbortAndCloseConnection();
    // The fault has no further use once the job is aborted, and clearing it keeps it from reaching
    // into the next case.
    sim::TheRemoteFileServer().ClearFaults();
    c.notice();
    EXPECT_EQ(c.reported(), before + 1);
  }
}

TEST_F(ZelConfigFtp, TheCompletionGoesToTheInstanceThatStartedTheLastOperation) {
  // Both instances are for the same phone and so share its folder manager; the address alone
  // cannot decide which of them gets the completion.
  ZELConfig second(kPhone);
  ASSERT_EQ(second.Initialize(), CONFIG_SUCCESS);
  FtpCallRecorder secondCalls;
  List(*m_config, kRoot, 1);
  ASSERT_EQ(second.GetFolderEnumeration(kRoot, secondCalls.Refresh(), Data(2)), CONFIG_SUCCESS);
  ASSERT_TRUE(secondCalls.WaitForRefreshes(1));
  // The notice below counts only when the queue is idle; raised while the job still ran it would
  // report nothing.
  sim::TheRemoteFileServer().WaitIdle();
  // Any later queue-empty notice reaches the newer instance only.
  ZELConfig::RefreshCb();
  EXPECT_EQ(m_calls.Refreshes().size(), 1u);
  // One refresh is the listing's own end and the other the notice raised by hand. The first
  // instance stays at the one from its own listing.
  EXPECT_EQ(secondCalls.Refreshes().size(), 2u);
  // The recorder was declared after the instance and is therefore destroyed before it. Shutting
  // the instance down here ends its callbacks while the recorder still exists.
  second.Uninitialize();
}

TEST_F(ZelConfigFtp, SendingReportsTheSendsRealResult) {
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the send opens the file.
  std::ofstream(HostOf(u"C:\\up.txt"), std::ios::binary) << "hello";
  List(*m_config, kRoot, 1);
  ASSERT_EQ(m_config->SendFilesToDestination(kRoot, {u"C:\\up.txt"}, m_calls.SendComplete(), Data(5)), CONFIG_SUCCESS);
  ASSERT_TRUE(m_calls.WaitForSends(1));
  sim::TheRemoteFileServer().WaitIdle();
  EXPECT_EQ(m_calls.Sends()[0].bda, kPhone);
  EXPECT_EQ(m_calls.Sends()[0].error, 0);
  EXPECT_EQ(m_calls.Sends()[0].userData, 5);
  std::ifstream sent(m_remote.Path() / "up.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sent), {}), "hello");

  // A refused send is reported as refused, not as success.
  std::ofstream(HostOf(u"C:\\second.txt"), std::ios::binary) << "x";
  // The refusal comes from the server after the send was accepted. The call itself therefore still
  // returns success, and only the completion's error carries the result.
  sim::TheRemoteFileServer().InjectFault("*", sim::FtpOp::Put, {.answerResult = sim::kFtpForbidden});
  ASSERT_EQ(m_config->SendFilesToDestination(kRoot, {u"C:\\second.txt"}, m_calls.SendComplete(), Data(6)),
            CONFIG_SUCCESS);
  ASSERT_TRUE(m_calls.WaitForSends(2));
  // The callback's error is signed while the result codes are DWORDs, so it is cast back before
  // comparing.
  EXPECT_EQ(static_cast<DWORD>(m_calls.Sends()[1].error), sim::kFtpForbidden);
  EXPECT_EQ(m_calls.Sends()[1].userData, 6);
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "second.txt"));
}

TEST_F(ZelConfigFtp, TheStackGoingDownHalfWayIsReportedAndWhatWasSentStays) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    std::ofstream(HostOf(u"C:\\" + zel::text::Utf8ToUtf16(name))) << name;
  List(*m_config, kRoot, 1);
  // The fault sits on the second of three files: a.txt is already stored, b.txt meets the stack
  // going down, and c.txt must not be tried any more. One completion reports the whole send.
  sim::TheRemoteFileServer().InjectFault("/b.txt", sim::FtpOp::Put, {.stackDown = true});
  ASSERT_EQ(m_config->SendFilesToDestination(kRoot, {u"C:\\a.txt", u"C:\\b.txt", u"C:\\c.txt"}, m_calls.SendComplete(),
                                             Data(8)),
            CONFIG_SUCCESS);
  ASSERT_TRUE(m_calls.WaitForSends(1));
  sim::TheRemoteFileServer().WaitIdle();
  EXPECT_EQ(static_cast<DWORD>(m_calls.Sends()[0].error), ORV_ERROR_NOT_CONNECTED);
  EXPECT_TRUE(std::filesystem::exists(m_remote.Path() / "a.txt"));
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "b.txt"));
  EXPECT_FALSE(std::filesystem::exists(m_remote.Path() / "c.txt"));
  // A failed send must also drop its remaining commands and its connection. A queue left busy
  // would have every later request refused.
  EXPECT_TRUE(PhoneCommands()->IsFtpIdle());
  EXPECT_EQ(sim::TheRemoteFileServer().OpenConnections(), 0u);
  sim::TheRemoteFileServer().ClearFaults();
  // The fault took the simulated stack down, so it is brought up again before the fixture is torn
  // down.
  m_server->Resume();
}

TEST_F(ZelConfigFtp, SendFailuresGiveTheirCodes) {
  ZELConfig noRecord(kHeadset);
  EXPECT_EQ(noRecord.SendFilesToDestination(kRoot, {u"C:\\up.txt"}, m_calls.SendComplete(), Data(1)), FTP_SEND_FAILED);
  EXPECT_TRUE(Traced("ZELConfig::SendFilesToDestination Error in getting foldermgr"));
  // An empty list gets as far as the command, so its code differs from the one for a missing
  // manager. No listing came before, so it is this send that made the manager whose queue is
  // checked below.
  EXPECT_EQ(m_config->SendFilesToDestination(kRoot, {}, m_calls.SendComplete(), Data(2)), FOLDER_ENUM_FAILED);
  EXPECT_TRUE(Traced("ZELConfig::SendFilesToDestination Execute Put File Folder Command Failed!"));
  EXPECT_TRUE(PhoneCommands()->IsFtpIdle());
  EXPECT_TRUE(m_calls.Sends().empty());
}

TEST_F(ZelConfigFtp, SetRootFolderSetsTheSharedFolderOfAllThreeServicesAndResetsOnce) {
  struct Case {
    const char16_t* folder;
    std::u16string stored;
  };
  const std::u16string longFolder(300, u'x');
  // A null folder is stored as an empty string, and a name of 300 characters is cut to its first
  // 259 without an error.
  const Case cases[] = {
      {u"C:\\Shared", u"C:\\Shared"}, {nullptr, u""}, {longFolder.c_str(), longFolder.substr(0, 259)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zel::text::Utf16ToUtf8(c.stored.substr(0, 12)));
    // Cleared in each round, so the single reset counted below belongs to this one call, although
    // it changes three services.
    m_server->ClearCalls();
    m_config->SetRootFolder(c.folder);
    EXPECT_EQ(m_config->GetRootFolder(), c.stored);
    // Fresh objects read the stored entries, so the check does not depend on what the instance
    // keeps in memory.
    CBTFTPServiceCfg ftp;
    CBTOPPServiceCfg opp;
    CBTBIPServiceCfg bip;
    ASSERT_EQ(ftp.Read(), ERROR_SUCCESS);
    ASSERT_EQ(opp.Read(), ERROR_SUCCESS);
    ASSERT_EQ(bip.Read(), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(ftp.m_szRoot), c.stored);
    EXPECT_EQ(std::u16string(opp.m_szInboxDirectory), c.stored);
    EXPECT_EQ(std::u16string(bip.m_szInboxDirectory), c.stored);
    EXPECT_EQ(m_server->Calls(sim::StackOp::BtmResetConfiguration).size(), 1u);
  }
}

TEST_F(ZelConfigFtp, FileExchangeSettingsReadAndWriteTheServiceEntry) {
  m_config->SetRootFolder(u"C:\\Before");
  CBTFTPServiceCfg other;
  ASSERT_EQ(other.Read(), ERROR_SUCCESS);
  std::u16string(u"C:\\After").copy(other.m_szRoot, 8);
  // copy writes no terminator. "C:\After" has 8 characters and the old "C:\Before" has 9, so
  // without this line the last e would remain and give "C:\Aftere".
  other.m_szRoot[8] = 0;
  ASSERT_EQ(other.Save(), ERROR_SUCCESS);
  // The instance answers from its own copy, so a change made elsewhere shows only after the
  // settings are read again.
  EXPECT_EQ(m_config->GetRootFolder(), u"C:\\Before");
  EXPECT_EQ(m_config->ReadFileExchangeSettings(), CONFIG_SUCCESS);
  EXPECT_EQ(m_config->GetRootFolder(), u"C:\\After");
  // Writes back what was just read. Had the instance still held the old folder, this would have
  // put "C:\Before" over the newer entry.
  EXPECT_EQ(m_config->WriteFileExchangeSettings(), CONFIG_SUCCESS);
  ASSERT_EQ(other.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(other.m_szRoot), u"C:\\After");
}

}  // namespace
}  // namespace api_test
