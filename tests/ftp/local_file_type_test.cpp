// File type names and icons of local files, and the program associated with a file.
#include "ftp/local_file_type.h"

#include <gtest/gtest.h>

#include "platform/module/icon.h"
#include "platform/registry/test_registry.h"
#include "platform/text/utf.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Looks up what the registry says about local files, using a test registry in which .txt leads to
// the class txtfile, and that class to a display name and an open command. The .xyz extension is
// left unregistered to reach the fallbacks. Type names and icons are asked for by bare name, while
// the program lookup also takes the folder in which the file must exist.
class LocalFileTypeTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteHostFile("doc/letter.txt", "x");
    WriteHostFile("doc/odd.xyz", "x");
    ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                                "[HKEY_CLASSES_ROOT\\.txt]\n@=\"txtfile\"\n"
                                "[HKEY_CLASSES_ROOT\\txtfile]\n@=\"Text Document\"\n"
                                "[HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command]\n"
                                "@=\"C:\\\\Windows\\\\notepad.exe %1\"\n"),
              0u);
  }
  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(LocalFileTypeTest, TypeNames) {
  // A registered extension gives its class's text. Otherwise the name is built from everything
  // after the first dot in capitals, so "archive.tar.gz" becomes "TAR.GZ File". The folder flag
  // gives "File Folder".
  struct Case {
    const char16_t* name;
    BOOL folder;
    const char16_t* type;
  } cases[] = {
      {u"letter.txt", FALSE, u"Text Document"},
      {u"photo.jpeg", FALSE, u"JPEG File"},
      {u"archive.tar.gz", FALSE, u"TAR.GZ File"},
      {u"README", FALSE, u"File"},
      {u"Pictures", TRUE, u"File Folder"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileTypeName(c.name, c.folder), c.type) << zel::text::Utf16ToUtf8(c.name);
}

TEST_F(LocalFileTypeTest, IconsNeedAnExtensionOnlyWhenAsked) {
  EXPECT_EQ(GetFileTypeIcon(u"README", FALSE, TRUE), nullptr);
  EXPECT_EQ(GetFileTypeIcon(nullptr, FALSE, FALSE), nullptr);
  for (const BOOL small : {FALSE, TRUE}) {
    // The last argument is FALSE here, so README gets an icon although it has no extension.
    const HICON icon = GetFileTypeIcon(small ? u"README" : u"letter.txt", small, FALSE);
    zel::module::IconInfo info;
    ASSERT_TRUE(zel::module::DescribeIcon(icon, &info));
    EXPECT_EQ(info.cx, small ? 16 : 32);
    // The caller owns the icon it receives and must destroy it.
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

TEST_F(LocalFileTypeTest, AssociatedProgram) {
  WString program = u"old";
  ASSERT_TRUE(FindAssociatedProgram(u"letter.txt", u"C:\\doc", program));
  EXPECT_EQ(program, u"C:\\Windows\\notepad.exe");
  // The file exists but its extension has no program. The result of the successful call before is
  // cleared, not left standing.
  EXPECT_FALSE(FindAssociatedProgram(u"odd.xyz", u"C:\\doc", program));
  EXPECT_EQ(program, u"");
  // The extension is registered, so it is the missing file that makes this fail.
  EXPECT_FALSE(FindAssociatedProgram(u"missing.txt", u"C:\\doc", program));
}

TEST_F(LocalFileTypeTest, AssociatedProgramWithASecondDriveInItsFolder) {
  // This replaces the command from SetUp with a quoted path that holds a second drive. The result
  // starts at that later drive, and the quotes and the %1 are gone.
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command]\n"
                              "@=\"\\\"C:\\\\Stale\\\\D:\\\\Tools\\\\edit.exe\\\" %1\"\n"),
            0u);
  WString program;
  ASSERT_TRUE(FindAssociatedProgram(u"letter.txt", u"C:\\doc", program));
  EXPECT_EQ(program, u"D:\\Tools\\edit.exe");
}

}  // namespace
