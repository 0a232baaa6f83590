// "zelcfg trust", "radio on|off", "discoverable on|off" and the identity rows of "zelcfg info",
// in-process over the built-in world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/device_user_settings.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_setup.h"
#include "platform/text/format.h"
#include "tests/sim/scratch_dir.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using ::testing::HasSubstr;
using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// Runs the commands that change trust, radio power and visibility, and checks each one twice: by
// the line it prints and by the state it leaves behind. Trust is read back from the per-user
// settings, the radio from the simulated world. These bytes are the phone's address in the form
// the settings take, most significant byte first, while the commands get the same address as text.
// The info test first stores what the command is to show and then reads the printed rows.
constexpr BYTE kPhoneBytes[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};

using IdentityCommandsTest = zelcfg_test::ZelcfgWorldTest;

TEST_F(IdentityCommandsTest, TrustSwitchesThePairedDevicesTrust) {
  const Outcome on = Run({"trust", kPhone, "on"});
  EXPECT_EQ(on.code, kExitOk) << on.err;
  EXPECT_EQ(on.out, std::string(kPhone) + ": trusted\n");
  // Asks the settings directly, so the printed word alone is not enough to pass.
  EXPECT_TRUE(CBTDevPerUserCfg::IsTrusted(kPhoneBytes));
  const Outcome off = Run({"trust", kPhone, "off"});
  EXPECT_EQ(off.out, std::string(kPhone) + ": not trusted\n");
  EXPECT_FALSE(CBTDevPerUserCfg::IsTrusted(kPhoneBytes));
}

// Another process that puts the device's trust mask back to 0 whenever it is written: a trigger
// in the registry file, so that its change lands right after the write, before any read-back.
void AddAnotherWriterOfTheTrustMask(const std::string& registryFile) {
  std::string name;  // "TrustedMaskUser" as the registry stores names, UTF-16LE
  for (char c : std::string("TrustedMaskUser")) name += zel::text::FormatA("%02X00", c);
  const std::string when = "NEW.name = X'" + name + "' AND NEW.data <> zeroblob(8)";
  const std::string put = " BEGIN UPDATE reg_values SET data = zeroblob(8) WHERE id = NEW.id; END;";
  const std::string sql = "CREATE TRIGGER another_writer_inserts AFTER INSERT ON reg_values WHEN " + when + put +
                          "CREATE TRIGGER another_writer_updates AFTER UPDATE ON reg_values WHEN " + when + put;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(registryFile.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(IdentityCommandsTest, TrustTellsItsOwnWriteThoughAnotherProcessChangesTheMaskAtOnce) {
  sim_test::ScratchDir dir;
  const std::string file = (dir.Path() / "registry.db").string();
  ASSERT_EQ(zel::registry::UseRegistryFile(file), ERROR_SUCCESS);
  ASSERT_EQ(Run({"trust", kPhone, "off"}).code, kExitOk);  // the registry and the device's record exist
  ASSERT_NO_FATAL_FAILURE(AddAnotherWriterOfTheTrustMask(file));

  const Outcome r = Run({"trust", kPhone, "on"});
  EXPECT_FALSE(CBTDevPerUserCfg::IsTrusted(kPhoneBytes)) << "the other process's change is the last";
  zel::registry::UseInMemoryRegistry();
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, std::string(kPhone) + ": trusted\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(IdentityCommandsTest, TrustThatCannotBeWrittenFailsWithTheCause) {
  zel::registry::SetHiveReadOnly(HKEY_CURRENT_USER, true);
  const Outcome r = Run({"trust", kPhone, "on"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, std::string("zelcfg: the trust of ") + kPhone +
                       " could not be saved: access denied: the registry file or key is read-only\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(CBTDevPerUserCfg::IsTrusted(kPhoneBytes));
}

TEST_F(IdentityCommandsTest, RadioAndDiscoverableSwitchTheRadio) {
  const Outcome discoverable = Run({"discoverable", "on"});
  EXPECT_EQ(discoverable.code, kExitOk) << discoverable.err;
  EXPECT_EQ(discoverable.out, "discoverable: on\n");
  // Each run sets the world up afresh: what a command changed is seen right after it.
  EXPECT_TRUE(sim::TheWorld().Radio()->discoverable);
  EXPECT_EQ(Run({"discoverable", "off"}).out, "discoverable: off\n");
  EXPECT_FALSE(sim::TheWorld().Radio()->discoverable);

  const Outcome off = Run({"radio", "off"});
  EXPECT_EQ(off.code, kExitOk) << off.err;
  EXPECT_EQ(off.out, "radio: off\n");
  EXPECT_FALSE(sim::TheWorld().Radio()->poweredOn);
  // This run starts from a freshly set up world, not from the one switched off above, so the two
  // runs do not depend on each other.
  EXPECT_EQ(Run({"radio", "on"}).out, "radio: on\n");
  EXPECT_TRUE(sim::TheWorld().Radio()->poweredOn);
}

TEST_F(IdentityCommandsTest, WrongUseGivesOneLineAndANonZeroExit) {
  const zelcfg_test::FailureCase cases[] = {
      {{"trust", kPhone}, kExitUsage, "zelcfg: 'trust' takes a device address and 'on' or 'off' (try 'zelcfg help')\n"},
      {{"trust", "02:5a:11:c0:30:01", "on"}, kExitFailure, "zelcfg: 02:5a:11:c0:30:01 is not a paired device\n"},
      {{"radio", "up"}, kExitUsage, "zelcfg: 'radio' takes nothing, 'on' or 'off' (try 'zelcfg help')\n"},
      {{"discoverable"}, kExitUsage, "zelcfg: 'discoverable' takes 'on' or 'off' (try 'zelcfg help')\n"},
  };
  ExpectOneLineFailures(cases);
}

TEST_F(IdentityCommandsTest, InfoShowsTypeTrustGatewayLinkAndBattery) {
  // info reads the device's stored record, which is filed under the address text. It has to be
  // saved before the run, or initialising the configuration object stops with a read error.
  CBTDevCfg record(zel::config::FormatDeviceAddress(kPhoneBytes).c_str());
  // Needs 13 bytes in the name field: 12 characters and the closing nul.
  std::strcpy(record.m_szName, "Mira's phone");
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  // Trust is kept outside the simulated world, so it survives the new setup that the next Run does
  // and shows up as "yes" below.
  ASSERT_EQ(Run({"trust", kPhone, "on"}).code, kExitOk);
  const Outcome r = Run({"info", kPhone});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_THAT(r.out, HasSubstr("TYPE        phone\n"));
  EXPECT_THAT(r.out, HasSubstr("TRUSTED     yes\n"));
  EXPECT_THAT(r.out, HasSubstr("AG LINK     disconnected\n"));
  // A dash stands in the row in place of a battery level.
  EXPECT_THAT(r.out, HasSubstr("BATTERY     -\n"));
}

}  // namespace
}  // namespace zelcfg
