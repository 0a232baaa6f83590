// The default folder layout read from the environment: VELTRIX_ROOT, or drive C under
// $XDG_DATA_HOME with the XDG folders shown at the known folders.
#include "platform/file/folder_layout.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/base/win_error.h"
#include "platform/file/known_folders.h"
#include "platform/file/path_map.h"
#include "sandbox.h"

namespace zel::file {
namespace {

// Runs UseDefaultLayout under environments that each test builds, then checks the result through
// DriveRoot, ToHostPath and ToWindowsPath. The fixture saves and clears the variables concerned
// and points HOME into the sandbox, so the real user's folders play no part. A test sets its
// variables first and calls UseDefaultLayout afterwards. Environment and layout are shared by the
// whole process, so TearDown puts both back.
class DefaultLayoutTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. An
      // empty optional means the variable was unset, which differs from being set to an empty
      // string.
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // Must follow the loop, which clears HOME as well.
    setenv("HOME", Host("home").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // Leaves the layout chosen by the test while the sandbox folder still exists; the base
    // TearDown deletes it.
    UseSandbox(Root());
    SandboxTest::TearDown();
  }
  std::string HostOf(std::u16string_view path) {
    std::string host;
    EXPECT_EQ(ToHostPath(path, &host), ERROR_SUCCESS);
    return host;
  }

  // A variable that a test sets but that is not listed here would leak into later tests.
  static constexpr const char* kVariables[] = {"VELTRIX_ROOT", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                               "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "TMPDIR"};
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DefaultLayoutTest, XdgFoldersAreShownAtTheKnownFolders) {
  setenv("XDG_DATA_HOME", Host("data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", Host("config").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", Host("docs").c_str(), 1);
  setenv("TMPDIR", Host("tmp").c_str(), 1);
  UseDefaultLayout();
  EXPECT_EQ(DriveRoot('C'), Host("data/veltrix/drive_c"));
  // The Temp row lies below AppData\Local yet maps to tmp, not data/Temp, so the deeper known
  // folder wins over the one that contains it. Program Files has no folder of its own on the host
  // and falls through to the drive root.
  struct Case {
    std::u16string windows;
    std::string host;
  } cases[] = {{u"C:\\Users\\user\\AppData\\Local\\Pkg\\x", "data/Pkg/x"},
               {u"C:\\Users\\user\\AppData\\Roaming\\Veltrix", "config/Veltrix"},
               {u"C:\\Users\\user\\Documents\\card.vcf", "docs/card.vcf"},
               {u"C:\\Users\\user\\Desktop\\a", "home/Desktop/a"},  // the usual default without the variable
               {u"C:\\Users\\user\\AppData\\Local\\Temp\\t.tmp", "tmp/t.tmp"},
               {u"C:\\Program Files\\Veltrix", "data/veltrix/drive_c/Program Files/Veltrix"}};
  for (const auto& c : cases) EXPECT_EQ(HostOf(c.windows), Host(c.host));
  EXPECT_EQ(ToWindowsPath(Host("config/Veltrix/settings.ini")), u"C:\\Users\\user\\AppData\\Roaming\\Veltrix\\settings.ini");
  // The folders of the drive are made; those shown from the host are the host's business.
  EXPECT_TRUE(std::filesystem::is_directory(Host("data/veltrix/drive_c/Windows/System32")));
  EXPECT_TRUE(std::filesystem::is_directory(Host("data/veltrix/drive_c/ProgramData")));
  EXPECT_FALSE(std::filesystem::exists(Host("docs")));
  EXPECT_FALSE(std::filesystem::exists(Host("data/veltrix/drive_c/Users/user/Documents")));
}

TEST_F(DefaultLayoutTest, RelativeXdgValuesAreIgnored) {
  setenv("XDG_DATA_HOME", "relative/data", 1);
  UseDefaultLayout();
  // The relative value counts as unset, so the path falls back to .local/share under HOME.
  EXPECT_EQ(DriveRoot('C'), Host("home/.local/share/veltrix/drive_c"));
}

TEST_F(DefaultLayoutTest, VeltrixRootHoldsEverything) {
  setenv("VELTRIX_ROOT", Host("all").c_str(), 1);
  // Set as well to show that VELTRIX_ROOT wins: AppData\Local lands under all, not under data.
  setenv("XDG_DATA_HOME", Host("data").c_str(), 1);
  UseDefaultLayout();
  EXPECT_EQ(DriveRoot('C'), Host("all"));
  EXPECT_EQ(HostOf(u"C:\\Users\\user\\AppData\\Local\\x"), Host("all/Users/user/AppData/Local/x"));
  WCHAR path[MAX_PATH];
  // No create flag is passed, so success means UseDefaultLayout had already made Documents.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(Host("all/Users/user/Documents")));
}

}  // namespace
}  // namespace zel::file
