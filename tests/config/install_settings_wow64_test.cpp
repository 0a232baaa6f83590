// Under WOW64 the package's libraries come from the "SysWow64\" folder of the installation.
// Its own executable: the WOW64 answer is asked once per process and cached.
#include <gtest/gtest.h>

#include <string>

#include "config/install_settings.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"
#include "platform/system/system_info.h"

using namespace config_test;

namespace {

class ConditionalDllPathWow64 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { zel::system::SetWow64(true); }
  static void TearDownTestSuite() { zel::system::SetWow64(false); }
  zel::registry::ScopedTestRegistry m_reg;
};

TEST_F(ConditionalDllPathWow64, IsTheSysWow64FolderOfTheInstallation) {
  SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"INSTALLDIR", REG_SZ, WideBytes(u"C:\\Prog\\", true));
  CBTInstallCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cfg.ConditionalDllPath()), u"C:\\Prog\\SysWow64\\");
  EXPECT_EQ(std::u16string(cfg.m_szInstallDir), u"C:\\Prog\\");
}

TEST_F(ConditionalDllPathWow64, MissingRecordGivesNoFolderRatherThanARelativeOne) {
  CBTInstallCfg cfg;
  EXPECT_EQ(cfg.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(std::u16string(cfg.ConditionalDllPath()), u"");
}

}  // namespace
