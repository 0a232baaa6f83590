// Local file utilities: folder tests, file and folder sizes, folder listings and the stored
// path of the last local copy.
#include "ftp/local_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file/folder_layout.h"
#include "platform/registry/test_registry.h"
#include "platform/text/utf.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Measures and lists one small tree: "send" has files at three levels and a zip archive, "flat"
// has a single file and no subfolder. The size, folder and listing functions take full paths and
// answer zero, FALSE or nothing for a null or missing path. The stored copy path is tested apart
// from the tree, with a registry of its own.
class LocalFilesTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteHostFile("send/a.txt", "12345");
    WriteHostFile("send/b.bin", std::string(1000, 'b'));
    WriteHostFile("send/sub/c.txt", "123");
    WriteHostFile("send/sub/deeper/d.txt", "1234567");
    WriteHostFile("send/archive.zip", "PK..");
    WriteHostFile("flat/only.txt", "1");
  }
};

TEST_F(LocalFilesTest, IsFolderPathOnlyForRealFolders) {
  struct Case {
    const char16_t* path;
    BOOL isFolder;
    BOOL hasSubfolders;
  } cases[] = {
      {u"C:\\send", TRUE, TRUE},          {u"C:\\flat", TRUE, FALSE},
      {u"C:\\send\\archive.zip", FALSE, FALSE},  // the shell shows it as a folder
      {u"C:\\send\\a.txt", FALSE, FALSE}, {u"C:\\missing", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    // 7 is neither TRUE nor FALSE, so the check below proves that the flag is written for files
    // and missing paths too.
    BOOL hasSubfolders = 7;
    EXPECT_EQ(IsFolderPath(c.path, &hasSubfolders), c.isFolder) << zel::text::Utf16ToUtf8(c.path);
    EXPECT_EQ(hasSubfolders, c.hasSubfolders) << zel::text::Utf16ToUtf8(c.path);
  }
  EXPECT_FALSE(IsFolderPath(nullptr, nullptr));
  EXPECT_TRUE(IsFolderPath(u"C:\\send", nullptr));
}

TEST_F(LocalFilesTest, FileSizesAndTheirFailures) {
  EXPECT_EQ(GetLocalFileSize(u"C:\\send\\b.bin"), 1000u);
  EXPECT_EQ(GetLocalFileSize(u"C:\\send\\missing.txt"), 0u);
  // A folder, a missing file and a null path all read as 0, so this function cannot tell them from
  // an empty file. GetFindFileSize below reports failure through its return value instead.
  EXPECT_EQ(GetLocalFileSize(u"C:\\send"), 0u);
  EXPECT_EQ(GetLocalFileSize(nullptr), 0u);
  ULONGLONG size = 9;
  EXPECT_TRUE(GetFindFileSize(u"C:\\send\\a.txt", &size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(GetFindFileSize(u"C:\\send\\missing.txt", &size));
  EXPECT_FALSE(GetFindFileSize(u"C:\\send\\a.txt", nullptr));
  EXPECT_FALSE(GetFindFileSize(nullptr, &size));
}

TEST_F(LocalFilesTest, FolderSizeSumsEveryFileBelow) {
  // In order: a.txt, b.bin, sub/c.txt, sub/deeper/d.txt and archive.zip, 1019 bytes together. The
  // archive counts as a plain file of 4 bytes.
  EXPECT_EQ(GetFolderSize(u"C:\\send"), 5u + 1000u + 3u + 7u + 4u);
  EXPECT_EQ(GetFolderSize(u"C:\\send\\sub"), 10u);
  EXPECT_EQ(GetFolderSize(u"C:\\missing"), 0u);
  EXPECT_EQ(GetFolderSize(nullptr), 0u);
}

TEST_F(LocalFilesTest, FolderSizeOfADriveRootKeepsItsFirstEntry) {
  // A drive root lists no "." and "..": its first entry is a real file.
  ASSERT_TRUE(zel::file::SetDriveRoot('D', Host("send/sub")));
  // D: stands for send/sub, so c.txt and d.txt give 3 + 7. The drive must give the same sum with
  // and without its separator.
  EXPECT_EQ(GetFolderSize(u"D:\\"), 10u);
  EXPECT_EQ(GetFolderSize(u"D:"), 10u);
}

TEST_F(LocalFilesTest, FolderSizeStopsAtALinkBackUp) {
  // The link inside "flat" points at "flat" itself, so a walk that followed it without limit would
  // not end.
  std::filesystem::create_directory_symlink(Host("flat"), Host("flat/loop"));
  const ULONGLONG size = GetFolderSize(u"C:\\flat");
  // Only bounds are checked: the one-byte file may be counted again through the link, but not
  // without end.
  EXPECT_GE(size, 1u);
  EXPECT_LE(size, 100u);
}

TEST_F(LocalFilesTest, ListingsCountFilesAndEnterFoldersOnlyWhenRecursive) {
  struct Case {
    BOOL recursive;
    std::vector<WString> paths;
    UINT files;
  } cases[] = {
      {FALSE,
       {u"C:\\send\\a.txt", u"C:\\send\\archive.zip", u"C:\\send\\b.bin", u"C:\\send\\sub"},
       3},
      {TRUE,
       {u"C:\\send\\a.txt", u"C:\\send\\archive.zip", u"C:\\send\\b.bin", u"C:\\send\\sub", u"C:\\send\\sub\\c.txt",
        u"C:\\send\\sub\\deeper", u"C:\\send\\sub\\deeper\\d.txt"},
       5},
  };
  for (const auto& c : cases) {
    // Both functions have the same signature and must give the same paths in the same order for
    // this tree.
    for (const auto list : {&ListFolderFiles, &ListFolderEntries}) {
      // The list and the counter start with something in them, because both functions add to what
      // the caller passes and do not reset it.
      std::vector<WString> paths{u"kept"};
      UINT files = 1;
      list(u"C:\\send", paths, c.recursive, &files);
      std::vector<WString> expected{u"kept"};
      expected.insert(expected.end(), c.paths.begin(), c.paths.end());
      EXPECT_EQ(paths, expected);
      // Folders appear among the paths but are not counted. The recursive listing has 7 paths, 2
      // of them folders, so the counter goes from 1 to 6.
      EXPECT_EQ(files, 1 + c.files);
    }
  }
  std::vector<WString> paths;
  ListFolderFiles(u"C:\\missing", paths, TRUE, nullptr);
  // The counter may be null, and a null folder adds nothing.
  ListFolderEntries(nullptr, paths, TRUE, nullptr);
  EXPECT_TRUE(paths.empty());
}

TEST(BtnCopyPathTest, DefaultStringValueOrEmpty) {
  zel::registry::ScopedTestRegistry registry;
  EXPECT_EQ(GetBtnCopyPath(), u"");
  const std::string key =
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\BTNCopy]\n";
  ASSERT_EQ(registry.Import(key + "@=\"C:\\\\Users\\\\user\\\\Copies\"\n"), 0u);
  EXPECT_EQ(GetBtnCopyPath(), u"C:\\Users\\user\\Copies");
  // A value of 300 characters gives an empty path, not a shortened one that would name another
  // folder.
  ASSERT_EQ(registry.Import(key + "@=\"" + std::string(300, 'x') + "\"\n"), 0u);
  EXPECT_EQ(GetBtnCopyPath(), u"");
  // The value exists but is not a string, which reads the same as no value.
  ASSERT_EQ(registry.Import(key + "@=dword:00000001\n"), 0u);
  EXPECT_EQ(GetBtnCopyPath(), u"");
}

}  // namespace
