// Paths of the package's libraries: the folder of the installation settings and the file
// name, or the bare name when the settings are missing, name no folder or the path is too long.
#include "core/package_library_path.h"

#include <gtest/gtest.h>

#include "core_services_fixture.h"

namespace core_test {
namespace {

class PackageLibraryPathTest : public CoreServicesFixture {};

TEST_F(PackageLibraryPathTest, FolderAndNameOrTheBareName) {
  struct Case {
    const char16_t* installDir;  // null: no installation record
    PackageFolder folder;
    const char16_t* path;
    bool fromInstallFolder;
  } cases[] = {{nullptr, PackageFolder::InstallDir, u"x.dll", false},
               {nullptr, PackageFolder::ConditionalDllPath, u"x.dll", false},
               {u"", PackageFolder::InstallDir, u"x.dll", false},
               {u"C:\\Prog\\", PackageFolder::InstallDir, u"C:\\Prog\\x.dll", true},
               {u"C:\\Prog\\", PackageFolder::ConditionalDllPath, u"C:\\Prog\\x.dll", true}};
  for (const auto& c : cases) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kInstallKey);
    if (c.installDir) SetInstallDir(c.installDir);
    const PackageLibraryPath found = FindPackageLibrary(u"x.dll", c.folder);
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.fromInstallFolder, c.fromInstallFolder);
  }
}

TEST_F(PackageLibraryPathTest, APathThatWouldNotFitUsesTheBareName) {
  const std::u16string folder = u"C:\\" + std::u16string(245, u'f') + u"\\";  // 249 characters
  SetInstallDir(folder);
  EXPECT_EQ(FindPackageLibrary(u"abcdefghij", PackageFolder::InstallDir).path, folder + u"abcdefghij");  // 259
  const PackageLibraryPath tooLong = FindPackageLibrary(u"abcdefghijk", PackageFolder::InstallDir);  // 260
  EXPECT_EQ(tooLong.path, u"abcdefghijk");
  EXPECT_FALSE(tooLong.fromInstallFolder);
  EXPECT_EQ(FindResourceLibrary().path, folder + u"zelres.dll");
}

}  // namespace
}  // namespace core_test
