// One test's private machine for the core services: a file sandbox, an in-memory registry, an
// empty module and program table, a fresh world and the default system version, with helpers
// to install the package and write registry values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/process/program_table.h"
#include "platform/registry/test_registry.h"
#include "platform/system/system_info.h"
#include "sim/world.h"
#include "tests/config/config_test_support.h"
#include "tests/platform/file/sandbox.h"

namespace core_test {

inline constexpr char16_t kInstallKey[] = u"Software\\Veltrix\\Install";
// The general settings as the utilities read them: from the machine hive.
inline constexpr char16_t kMachineGeneralKey[] = u"Software\\Veltrix\\BTConfig\\General";

class CoreServicesFixture : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::module::ResetModuleTable();
    zel::process::ResetProgramTable();
    zel::system::SetOsVersion({});
  }
  void TearDown() override {
    zel::system::SetOsVersion({});
    zel::system::SetUserNation(244);
    zel::system::SetSystemLocaleNation(244);
    zel::process::ResetProgramTable();
    zel::module::ResetModuleTable();
    SandboxTest::TearDown();
  }

  static void SetInstallDir(const std::u16string& folder) {
    config_test::SetValue(HKEY_LOCAL_MACHINE, kInstallKey, u"INSTALLDIR", REG_SZ, config_test::WideBytes(folder, true));
  }
  static void SetMachineDword(const std::u16string& path, const std::u16string& name, DWORD value) {
    config_test::SetDword(HKEY_LOCAL_MACHINE, path, name, value);
  }
  static void SetMachineString(const std::u16string& path, const std::u16string& name, const std::u16string& value) {
    config_test::SetValue(HKEY_LOCAL_MACHINE, path, name, REG_SZ, config_test::WideBytes(value, true));
  }
  // The paths LoadLibrary and LoadLibraryEx were asked for, in order, without the system's
  // own library (which the settings store asks about WOW64 once per process).
  static std::vector<zel::module::LoadRequest> PackageLoadRequests() {
    std::vector<zel::module::LoadRequest> requests;
    for (const auto& r : zel::module::LoadRequests())
      if (r.path != u"kernel32.dll") requests.push_back(r);
    return requests;
  }
  static std::vector<std::u16string> LoadedPaths() {
    std::vector<std::u16string> paths;
    for (const auto& r : PackageLoadRequests()) paths.push_back(r.path);
    return paths;
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
};

}  // namespace core_test
