// SHGetFileInfoW: shell attributes of folders, files and archives, type names from the file
// classes, and icons.
#include "platform/shell/shell_file_info.h"

#include <gtest/gtest.h>

#include "platform/file/file_types.h"
#include "platform/module/icon.h"
#include "platform/registry/test_registry.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Queries SHGetFileInfoW in two ways: for real sandbox paths, where the attributes come from what
// is on disk, and with SHGFI_USEFILEATTRIBUTES, where the name and the passed attributes are
// enough. SetUp lays out one folder with a subfolder, one without, an archive and a text file, so
// each attribute case has its own path. The scoped registry supplies the file classes for the type
// names.
class ShellFileInfoTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteHostFile("data/withsub/inner/f.txt", "1");
    WriteHostFile("data/flat/f.txt", "1");
    WriteHostFile("data/photos.zip", "PK");
    WriteHostFile("data/notes.txt", "n");
  }
  // The block starts zeroed, so a query that fills nothing in reads as 0. Callers that must tell
  // failure from empty attributes pass result to get the return value.
  DWORD Attributes(const char16_t* path, DWORD_PTR* result = nullptr) {
    SHFILEINFOW info{};
    const DWORD_PTR r = SHGetFileInfoW(path, 0, &info, sizeof(info), SHGFI_ATTRIBUTES);
    if (result) *result = r;
    return info.dwAttributes;
  }
  zel::registry::ScopedTestRegistry m_registry;
};

TEST_F(ShellFileInfoTest, AttributesOfFoldersFilesAndArchives) {
  EXPECT_EQ(Attributes(u"C:\\data\\withsub") & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER), SFGAO_FOLDER | SFGAO_HASSUBFOLDER);
  EXPECT_EQ(Attributes(u"C:\\data\\flat") & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER), SFGAO_FOLDER);
  // An archive is both at once: a folder that can be browsed and a stream of bytes.
  EXPECT_EQ(Attributes(u"C:\\data\\photos.zip") & (SFGAO_FOLDER | SFGAO_STREAM), SFGAO_FOLDER | SFGAO_STREAM);
  EXPECT_EQ(Attributes(u"C:\\data\\notes.txt") & SFGAO_FOLDER, 0u);
  // Starts at 1 so that the 0 checked below must come from the call.
  DWORD_PTR result = 1;
  Attributes(u"C:\\data\\missing", &result);
  EXPECT_EQ(result, 0u);
  SHFILEINFOW info{};
  // One byte short of the structure is refused even though the folder exists.
  EXPECT_EQ(SHGetFileInfoW(u"C:\\data", 0, &info, sizeof(info) - 1, SHGFI_ATTRIBUTES), 0u);
  EXPECT_EQ(SHGetFileInfoW(nullptr, 0, &info, sizeof(info), SHGFI_ATTRIBUTES), 0u);
}

TEST_F(ShellFileInfoTest, TypeNameComesFromTheExtensionsClass) {
  // The lookup takes two steps: .txt names the class txtfile, and the default value of txtfile is
  // the text shown.
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n"
                              "[HKEY_CLASSES_ROOT\\.txt]\n@=\"txtfile\"\n"
                              "[HKEY_CLASSES_ROOT\\txtfile]\n@=\"Text Document\"\n"),
            0u);
  struct Case {
    const char16_t* path;
    DWORD attributes;
    const char16_t* typeName;
  } cases[] = {
      {u".txt", FILE_ATTRIBUTE_NORMAL, u"Text Document"},
      {u"not\\there\\Report.TXT", FILE_ATTRIBUTE_NORMAL, u"Text Document"},
      {u".odd", FILE_ATTRIBUTE_NORMAL, u""},
      {u"noext", FILE_ATTRIBUTE_NORMAL, u""},
      {u"any", FILE_ATTRIBUTE_DIRECTORY, u"File folder"},
  };
  for (const auto& c : cases) {
    SHFILEINFOW info{};
    // None of these paths exist. Report.TXT still resolves through .txt, so case does not matter,
    // and an unknown or absent extension succeeds with an empty name instead of failing.
    ASSERT_NE(SHGetFileInfoW(c.path, c.attributes, &info, sizeof(info), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u);
    EXPECT_EQ(std::u16string(info.szTypeName), c.typeName);
  }
}

TEST_F(ShellFileInfoTest, IconsAreNewHandlesOfTheAskedSize) {
  for (const UINT flags : {SHGFI_ICON, SHGFI_ICON | SHGFI_SMALLICON}) {
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(u".txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), flags | SHGFI_USEFILEATTRIBUTES), 0u);
    zel::module::IconInfo icon;
    ASSERT_TRUE(zel::module::DescribeIcon(info.hIcon, &icon));
    EXPECT_EQ(icon.cx, (flags & SHGFI_SMALLICON) ? 16 : 32);
    EXPECT_FALSE(icon.shared);
    // The icon is not shared, so each query hands the caller a handle that it must destroy.
    EXPECT_TRUE(DestroyIcon(info.hIcon));
  }
}

}  // namespace
