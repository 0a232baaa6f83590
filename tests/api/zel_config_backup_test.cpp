// The backup and restore members: the object types a phone offers, the dated session folder
// (its name made safe, never one an earlier backup made, removed only when this backup made
// it and failed), aborts and the stack going down mid-backup, and restore by object push.
#include <atomic>
#include <filesystem>
#include <thread>

#include "package/setup_library/setup_library.h"
#include "platform/kernel/clock.h"
#include "platform/window/injection.h"
#include "platform/window/message_queue.h"
#include "tests/api/pim_api_fixture.h"

namespace api_test {
namespace {

using namespace orvapiM;
namespace fs = std::filesystem;

class BackupTest : public PimApiTest {
 protected:
  void SetUp() override {
    PimApiTest::SetUp();
    // 09:05 on 3 March 2024, local time = UTC. Time stands still: the discovery waits of a
    // backup end by their answers, never by a clock that jumps while the phone answers.
    m_clock.reset();
    zel::clock::SetTimeZoneBias(0);
    m_clock = std::make_unique<zel::clock::ScopedManualClock>(SYSTEMTIME{2024, 3, 0, 3, 9, 5, 0, 0});
    sim::ThePimPhoneServer().AddPhone(kPhone, {{Card("FN:One\r\n"), Card("FN:Two\r\n")},
                                               {Calendar("VEVENT", "SUMMARY:Tea\r\n")}, {}, {}});
  }
  void Rename(const std::string& name) {
    ASSERT_TRUE(m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.name = name; }));
  }
  ZEL_CONFIG_RETCODE Backup(ZELConfig& config) {
    return config.BackupDevice(
        [this](BDAddress, std::uint32_t, std::uint32_t, std::uint32_t, const UserData&) { ++m_status; },
        [this](BDAddress, std::uint32_t, std::uint32_t, const std::u16string&, const UserData&) { ++m_objects; }, {},
        false, true, false, true);
  }
  // Runs the backup on a thread of its own while this thread pumps the device window's messages.
  ZEL_CONFIG_RETCODE BackupPumping(ZELConfig& config, const std::function<void()>& meanwhile = {}) {
    std::atomic<bool> done{false};
    ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
    std::thread backup([&] {
      result = Backup(config);
      done = true;
    });
    bool ran = false;
    while (!done) {
      zel::window::PumpMessages();
      if (meanwhile && !ran && m_status > 0) {
        meanwhile();
        ran = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    backup.join();
    return result;
  }
  std::string BackupRoot(ZELConfig& config) { return HostOf(config.getBackupRestorePath()); }

  std::atomic<int> m_status{0};
  std::atomic<int> m_objects{0};
};

TEST_F(BackupTest, ABackupGoesIntoADatedFolderOfTheDeviceName) {
  Rename("Phone");
  auto config = ArmedConfig();
  ASSERT_EQ(Backup(*config), CONFIG_SUCCESS);
  const fs::path folder = fs::path(BackupRoot(*config)) / "Phone-20240303-0905";
  EXPECT_EQ(HostOf(config->getBackupSessionPath()), folder.string());
  EXPECT_TRUE(fs::is_directory(folder / "pb"));
  EXPECT_TRUE(fs::is_directory(folder / "cal"));
  EXPECT_TRUE(fs::is_regular_file(folder / "pb" / "0002.vcf"));
  EXPECT_TRUE(fs::is_regular_file(folder / "cal" / "0001.vcs"));
  EXPECT_EQ(m_status.load(), 3);
  EXPECT_EQ(m_objects.load(), 3);
  EXPECT_TRUE(config->canBackupContacts());
  EXPECT_TRUE(config->canBackupCalendar());
  EXPECT_FALSE(config->canBackupNotes());
  EXPECT_FALSE(config->canBackupEmail());
}

TEST_F(BackupTest, ADeviceNameNeverLeavesTheBackupRoot) {
  struct Case {
    std::string name;
    std::string folder;
  };
  const Case cases[] = {{"..\\x", "x-20240303-0905"},
                        {"../../etc", "etc-20240303-0905"},
                        {"C:\\Windows", "C  Windows-20240303-0905"},
                        {"..", "Device-20240303-0905"},
                        {"", "Device-20240303-0905"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rename(c.name);
    auto config = ArmedConfig();
    ASSERT_EQ(Backup(*config), CONFIG_SUCCESS);
    const fs::path made = HostOf(config->getBackupSessionPath());
    EXPECT_EQ(made.parent_path(), fs::path(BackupRoot(*config)).parent_path());
    EXPECT_EQ(made.filename().string().substr(0, c.folder.size()), c.folder);
    config->Uninitialize();
  }
}

TEST_F(BackupTest, ALaterBackupInTheSameMinuteNeitherReusesNorDeletesAnEarlierOne) {
  Rename("Phone");
  auto config = ArmedConfig();
  ASSERT_EQ(Backup(*config), CONFIG_SUCCESS);
  const fs::path first = HostOf(config->getBackupSessionPath());
  const std::string firstCard = ReadHostFile(fs::relative(first / "pb" / "0001.vcf", Root()).string());
  ASSERT_EQ(Backup(*config), CONFIG_SUCCESS);
  EXPECT_EQ(HostOf(config->getBackupSessionPath()), first.string() + "-2");

  m_world->SetFault("sync.backup.result", std::int64_t{0x81000001});
  EXPECT_EQ(Backup(*config), BACKUP_ERROR_OBJECTGET);
  EXPECT_EQ(config->m_dwExtendedError, 0x81000001u);
  EXPECT_FALSE(fs::exists(first.string() + "-3"));
  EXPECT_TRUE(fs::is_regular_file(first / "pb" / "0001.vcf"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(first.string() + "-2") / "cal" / "0001.vcs"));
  EXPECT_EQ(ReadHostFile(fs::relative(first / "pb" / "0001.vcf", Root()).string()), firstCard);
  const auto calls = zel::package::SetupLibraryCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, ZELSETUP_DIROP_EMPTY_FOLDER);
  EXPECT_TRUE(Traced("ZELConfig::BackupDevice - BackupObjects failed error = 0x81000001"));
}

TEST_F(BackupTest, TheStackGoingDownMidBackupFailsItAndRemovesOnlyItsFolder) {
  Rename("Phone");
  auto config = ArmedConfig();
  ASSERT_EQ(Backup(*config), CONFIG_SUCCESS);
  const fs::path first = HostOf(config->getBackupSessionPath());
  m_world->SetFault("sync.backup.stackDownAfter", std::int64_t{1});
  EXPECT_EQ(BackupPumping(*config), BACKUP_ERROR_OBJECTGET);
  EXPECT_EQ(config->m_dwExtendedError, 0x81000002u);
  EXPECT_FALSE(fs::exists(first.string() + "-2"));
  EXPECT_TRUE(fs::is_regular_file(first / "pb" / "0002.vcf"));
  // One stack-down does not end every later backup.
  m_server->Resume();
  zel::window::PumpMessages();
  m_world->ClearFault("sync.backup.stackDownAfter");
  EXPECT_EQ(Backup(*config), CONFIG_SUCCESS);
}

TEST_F(BackupTest, AnAbortEndsTheBackupAndLeavesTheSessionToIt) {
  m_world->SetFault("sync.backup.stallAfter", std::int64_t{1});
  auto config = ArmedConfig();
  const ZEL_CONFIG_RETCODE result = BackupPumping(*config, [&] { EXPECT_EQ(config->AbortBackupDevice(), 0u); });
  EXPECT_EQ(result, CONFIG_SUCCESS) << std::hex << config->m_dwExtendedError;  // the abort's own result
  EXPECT_EQ(config->AbortBackupDevice(), CONFIG_SUCCESS);  // nothing left to abort
  EXPECT_TRUE(Traced("ZELConfig::AbortBackupDevice AbortBackup failed 0x81000162"));
  m_world->ClearFault("sync.backup.stallAfter");
  EXPECT_EQ(Backup(*config), CONFIG_SUCCESS);  // the session was closed
}

TEST_F(BackupTest, GetBackupObjectTypesResults) {
  auto config = ArmedConfig();
  EXPECT_EQ(config->GetBackupObjectTypes(), CONFIG_SUCCESS);
  EXPECT_TRUE(config->canBackupContacts());

  ZELConfig absent(0x0A0B0C0D0E0F);  // not in this world
  EXPECT_EQ(absent.GetBackupObjectTypes(), BACKUP_ERROR_CONNECT);
  EXPECT_EQ(absent.m_dwExtendedError, 0x81000181u);

  m_server->ScriptResult(sim::StackOp::GapStartDiscovery, 0x81000001);
  EXPECT_EQ(config->GetBackupObjectTypes(), BACKUP_ERROR_OBJECTGET);
  EXPECT_TRUE(
      Traced("ZELConfig::GetBackupObjectTypes BackupRestoreInitialize GetBackupRestoreObjectTypes Error = 0x1"));

  ASSERT_EQ(config->StartRestoreDevice(), CONFIG_SUCCESS);  // holds the one session
  EXPECT_EQ(config->GetBackupObjectTypes(), BACKUP_ERROR_INITIALIZE);
  EXPECT_EQ(config->BackupDevice(nullptr, nullptr, {}, false, true, false, false), BACKUP_ERROR_INITIALIZE);
  EXPECT_EQ(config->StopRestoreDevice(), CONFIG_SUCCESS);
}

TEST_F(BackupTest, RestorePushesFilesAndAFailedStartLeavesNoSessionOpen) {
  auto config = ArmedConfig();
  const std::u16string card = WriteFile("restore/new.vcf", Card("FN:New\r\n"));
  ASSERT_EQ(config->StartRestoreDevice(), CONFIG_SUCCESS);
  EXPECT_EQ(config->RestoreDevice(card), CONFIG_SUCCESS);
  EXPECT_EQ(config->RestoreDevice(u"C:\\restore\\missing.vcf"), RESTORE_ERROR_GENERAL);
  EXPECT_TRUE(Traced("ZELConfig::RestoreDevice - RestoreObject failed error = 0x81000003"));
  EXPECT_EQ(config->StopRestoreDevice(), CONFIG_SUCCESS);
  EXPECT_EQ(sim::ThePimPhoneServer().Contents(kPhone).contacts.size(), 3u);

  m_world->SetFault("opp.open.error", std::int64_t{0x81000006});
  EXPECT_EQ(config->StartRestoreDevice(), BACKUP_ERROR_CONNECT);
  EXPECT_EQ(config->RestoreDevice(card), RESTORE_ERROR_GENERAL);
  m_world->ClearFault("opp.open.error");
  EXPECT_EQ(Backup(*config), CONFIG_SUCCESS);
}

TEST_F(BackupTest, WithoutInitializeThereIsNoBackupRoot) {
  ZELConfig config(kPhone);
  EXPECT_EQ(config.getBackupRestorePath(), u"");
  EXPECT_EQ(Backup(config), BACKUP_ERROR_INITIALIZE);
  EXPECT_TRUE(sim::ThePimPhoneServer().Calls().empty());
}

}  // namespace
}  // namespace api_test
