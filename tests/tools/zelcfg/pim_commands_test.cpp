// "zelcfg backup", "restore", "sync", "pims" and "pim-settings" in-process over the demo
// scenario's IrMC phone, with the backups going into a sandbox.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/pim_settings.h"
#include "platform/file/folder_layout.h"
#include "sim/pim_phone.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using ::testing::HasSubstr;
using zelcfg_test::kPhone;
using zelcfg_test::Outcome;
namespace fs = std::filesystem;

// Drives the backup, restore, sync and PIM listing commands against a simulated phone and checks
// their output, the files they write and the phone's contents. SetUp redirects file access to a
// sandbox folder, stores a device record with a name and resets the phone server; TearDown resets
// the server again, because a restore changes what it holds. Run puts the scenario in front of the
// arguments, so UseFaults can switch a test to a changed scenario before the command starts.
class PimCommandsTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    m_root = fs::temp_directory_path() / ("zelcfg-pim-" + std::to_string(getpid()));
    fs::create_directories(m_root);
    zel::file::UseSandbox(m_root.string());
    // The address of the phone in the scenario. The name saved under it comes back at the start of
    // the backup folder's name.
    const BYTE bda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
    CBTDevCfg record(zel::config::FormatDeviceAddress(bda).c_str());
    std::strcpy(record.m_szName, "Mira's phone");
    ASSERT_EQ(record.Save(), ERROR_SUCCESS);
    sim::ThePimPhoneServer().Reset();
  }
  void TearDown() override {
    sim::ThePimPhoneServer().Reset();
    fs::remove_all(m_root);
  }
  Outcome Run(std::vector<std::string> args) const override {
    // The scenario is read at each call, not in SetUp, so a change of m_scenario takes effect with
    // the next run.
    args.insert(args.begin(), {"--scenario", m_scenario});
    return ZelcfgWorldTest::Run(std::move(args));
  }
  // The demo scenario with faults: a copy beside a copy of its object files.
  void UseFaults(const std::string& faults) {
    fs::copy(ZELCFG_DEMO_DIR "/pim-phone", m_root / "pim-phone", fs::copy_options::recursive);
    std::ifstream in(ZELCFG_DEMO_DIR "/pim-phone.json");
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Puts the faults in as the first member of the top-level object: {"a": 1} becomes {"faults":
    // ..., "a": 1}. The trailing comma needs at least one member to follow. Without any brace in
    // the text, replace would throw.
    text.replace(text.find('{'), 1, "{\"faults\": " + faults + ",");
    m_scenario = (m_root / "faulty.json").string();
    std::ofstream(m_scenario) << text;
  }
  // The folder the last "backed up ... to FOLDER" line names.
  static std::string FolderOf(const std::string& out) {
    // The last " to " is taken, since progress lines come before the summary. In "backed up 6
    // objects to /x\n" the name starts 4 characters later and ends before the newline, giving
    // "/x". The folder's own path must therefore not contain " to ". Without a match the result is
    // empty.
    const size_t at = out.rfind(" to ");
    return at == std::string::npos ? "" : out.substr(at + 4, out.find('\n', at) - at - 4);
  }
  fs::path m_root;
  std::string m_scenario = ZELCFG_DEMO_DIR "/pim-phone.json";
};

TEST_F(PimCommandsTest, BackupShowsWhatItCanProgressObjectsAndTheFolder) {
  const Outcome r = Run({"backup", kPhone});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_THAT(r.out, HasSubstr("can back up: contacts, calendar\n"));
  EXPECT_THAT(r.out, HasSubstr("contacts  [##############################] 3/3\n  pb\\0003.vcf\n"));
  // The bar is 30 characters wide, so 1 of 3 fills 10 of them.
  EXPECT_THAT(r.out, HasSubstr("calendar  [##########--------------------] 1/3\n  cal\\0001.vcs\n"));
  // Three contacts and three calendar entries make the six.
  EXPECT_THAT(r.out, HasSubstr("backed up 6 objects to "));
  const std::string folder = FolderOf(r.out);
  EXPECT_THAT(folder, HasSubstr("Mira's phone-"));
  // Searching backwards from position 0 can match just at the start, so this checks that the
  // folder lies inside the sandbox.
  EXPECT_EQ(folder.rfind(m_root.string(), 0), 0u) << folder;
  // The phone's name pb\0002.vcf becomes a file in a real subfolder pb.
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "pb" / "0002.vcf"));

  const Outcome contactsOnly = Run({"backup", kPhone, "contacts"});
  ASSERT_EQ(contactsOnly.code, kExitOk) << contactsOnly.err;
  EXPECT_THAT(contactsOnly.out, HasSubstr("backed up 3 objects"));
}

TEST_F(PimCommandsTest, RestoreSendsEachFileWithALineOfItsOwn) {
  const Outcome backup = Run({"backup", kPhone, "contacts"});
  ASSERT_EQ(backup.code, kExitOk) << backup.err;
  const std::string card = FolderOf(backup.out) + "/pb/0002.vcf";
  const std::string other = (m_root / "plain.txt").string();
  // A file that exists but holds no object passes the check for missing files and fails on
  // sending, which gives it a result line of its own.
  std::ofstream(other) << "no object here";
  const Outcome r = Run({"restore", kPhone, card, other});
  // One failed file makes the exit code a failure, even though the other one was sent.
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.out, "sent " + card + ": ok\nsent " + other + ": RESTORE_ERROR_GENERAL (0x81000003)\n");
  EXPECT_EQ(r.err, "zelcfg: restore: 1 of 2 files failed\n");
  // The phone had three contacts, and the restored card is added as a fourth instead of replacing
  // the one it was copied from. The number is the device address written as one value.
  EXPECT_EQ(sim::ThePimPhoneServer().Contents(0x025A11C01001).contacts.size(), 4u);
}

TEST_F(PimCommandsTest, OneLineFailures) {
  // A malformed address is a usage error, while a well-formed one that no device has is a failure.
  // Backup takes two kinds and sync four, so their messages differ.
  const zelcfg_test::FailureCase cases[] = {
      {{"backup"}, kExitUsage, "zelcfg: usage: zelcfg backup ADDR [contacts] [calendar]\n"},
      {{"backup", kPhone, "photos"}, kExitUsage, "zelcfg: backup: 'photos' is neither contacts nor calendar\n"},
      {{"backup", "nonsense"}, kExitUsage, "zelcfg: 'nonsense' is not a device address (like 00:1a:7d:da:71:13)\n"},
      {{"backup", "02:5a:11:c0:10:99"}, kExitFailure, "zelcfg: no device 02:5a:11:c0:10:99 in this world\n"},
      {{"restore", kPhone}, kExitUsage, "zelcfg: usage: zelcfg restore ADDR FILE...\n"},
      {{"restore", kPhone, "/no/such.vcf"}, kExitFailure, "zelcfg: restore /no/such.vcf: no such file\n"},
      {{"sync", kPhone, "photos"}, kExitUsage, "zelcfg: sync: 'photos' is none of contacts, calendar, notes, email\n"},
      {{"pims"}, kExitUsage, "zelcfg: usage: zelcfg pims ADDR\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(PimCommandsTest, AFailedBackupGivesTheCodeAndTheExtendedCode) {
  UseFaults(R"({"sync.backup.result": "0x81000001"})");
  const Outcome r = Run({"backup", kPhone});
  EXPECT_EQ(r.code, kExitFailure);
  // The extended code is the value set in the faults above, passed through unchanged.
  EXPECT_EQ(r.err, "zelcfg: backup: BACKUP_ERROR_OBJECTGET (18), extended 0x81000001\n");
}

TEST_F(PimCommandsTest, SyncReportsProgressObjectsAndItsEnd) {
  const Outcome r = Run({"sync", kPhone, "contacts"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Two of three fill 20 of the 30 characters.
  EXPECT_THAT(r.out, HasSubstr("contacts  [####################----------] 2/3\n  pb\\0002.vcf\n"));
  EXPECT_THAT(r.out, HasSubstr("sync finished (0x00000000)\n"));
}

TEST_F(PimCommandsTest, PimsAndPimSettingsShowTheInstalledPimsAndTheAcceptedTypes) {
  // Asked before anything is saved, to show the answer for an empty store.
  EXPECT_EQ(Run({"pims", kPhone}).out, "(no PIMs installed)\n");
  CBTInstalledPimCfg pim(u"3");
  pim.m_dwBusinessCards = 1;
  // The field holds 16-bit characters. sizeof on the literal counts bytes and includes the
  // terminator: 9 characters, 18 bytes.
  std::memcpy(pim.m_szContactFolderName, u"Contacts", sizeof u"Contacts");
  ASSERT_EQ(pim.Save(), ERROR_SUCCESS);
  const Outcome pims = Run({"pims", kPhone});
  EXPECT_EQ(pims.code, kExitOk);
  EXPECT_THAT(pims.out, HasSubstr("STORE"));
  EXPECT_THAT(pims.out, HasSubstr("contacts"));
  EXPECT_THAT(pims.out, HasSubstr("Contacts"));
  EXPECT_THAT(pims.out, HasSubstr("yes"));
  const Outcome settings = Run({"pim-settings", kPhone});
  EXPECT_EQ(settings.code, kExitOk) << settings.err;
  EXPECT_THAT(settings.out, HasSubstr("TYPE      ACCEPT  PIM\ncontacts  no      -\n"));
  // The device has no settings of its own, so the global ones are shown and the output says so.
  EXPECT_THAT(settings.out, HasSubstr("values: the global ones (the device has none yet)\n"));
}

}  // namespace
}  // namespace zelcfg
