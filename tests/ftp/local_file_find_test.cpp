// BtFileFindW: the read-ahead search, the root and the paths built from it, the entry's
// times and attributes, and the narrow/wide find-record conversions.
#include "ftp/bt_file_find.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/current_directory.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"
#include "tests/platform/file/sandbox.h"

namespace {

// Runs real searches over a small C: drive, whose docs folder holds one 5-byte file and one
// subfolder, and converts find records by hand. A search starts with FindFile; FindNextFile then
// makes the entry already read current and reads the one after it, so its return value tells
// whether another entry follows. The getters answer for the current entry and give null, zero,
// FALSE or an empty text when there is none. One finder can start a new search without a Close in
// between.
class BtFileFindTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    WriteHostFile("docs/report.final.txt", "12345");
    WriteHostFile("docs/sub/x.txt", "x");
  }
  // Every name of a search in the order a caller sees them.
  static std::vector<WString> Names(BtFileFindW& finder) {
    std::vector<WString> names;
    BOOL more = TRUE;
    // The name is taken after each call, also after the one that returns FALSE, because that call
    // has just made the last entry current. For docs\* the four calls return TRUE, TRUE, TRUE,
    // FALSE and yield four names. Call this only after a successful FindFile: without an entry
    // GetFileName is null, and no string can be built from that.
    while (more) {
      more = finder.FindNextFile();
      names.emplace_back(finder.GetFileName());
    }
    return names;
  }
};

TEST_F(BtFileFindTest, EachEntryBecomesCurrentAfterTheNextIsReadAhead) {
  BtFileFindW finder;
  ASSERT_TRUE(finder.FindFile(u"C:\\docs\\*"));
  EXPECT_EQ(finder.GetFileName(), nullptr);  // nothing current before the first FindNextFile
  EXPECT_EQ(Names(finder), (std::vector<WString>{u".", u"..", u"report.final.txt", u"sub"}));
  // The loop's last FALSE does not clear the entry: "sub" stays current until Close.
  EXPECT_EQ(finder.GetFilePath(), u"C:\\docs\\sub");
  EXPECT_TRUE(finder.IsDirectory());
  EXPECT_FALSE(finder.IsDots());
  finder.Close();
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetFileName(), nullptr);
}

TEST_F(BtFileFindTest, PathsOfTheCurrentEntry) {
  BtFileFindW finder;
  ASSERT_TRUE(finder.FindFile(u"C:\\docs\\*.txt"));
  // With a single match the first call already returns FALSE, yet the getters below have their
  // entry.
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetRoot(), u"C:\\docs");
  EXPECT_EQ(finder.GetFilePath(), u"C:\\docs\\report.final.txt");
  // Only the part from the last dot is cut, so "report.final.txt" keeps its inner dot.
  EXPECT_EQ(finder.GetFileTitle(), u"report.final");
  EXPECT_EQ(finder.GetFileURL(), u"file://C:\\docs\\report.final.txt");
  EXPECT_EQ(finder.GetLength(), 5u);
  EXPECT_FALSE(finder.IsDirectory());
  // One common bit is enough for a match. The plain file has neither bit; once it is read-only,
  // the same mask matches although the directory bit is still missing.
  EXPECT_FALSE(finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\docs\\report.final.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(finder.FindFile(u"C:\\docs\\*.txt"));
  finder.FindNextFile();
  EXPECT_TRUE(finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
  // A drive root's separator is not doubled.
  ASSERT_TRUE(finder.FindFile(u"C:\\docs"));
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetRoot(), u"C:");
  EXPECT_EQ(finder.GetFilePath(), u"C:\\docs");
}

TEST_F(BtFileFindTest, PatternWithoutSeparatorIsRootedAtTheCurrentFolder) {
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\docs\\sub"));
  BtFileFindW finder;
  ASSERT_TRUE(finder.FindFile(u"*.txt"));
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetRoot(), u"C:\\docs\\sub");
  EXPECT_EQ(finder.GetFilePath(), u"C:\\docs\\sub\\x.txt");
  ASSERT_TRUE(finder.FindFile());  // "*.*"
  EXPECT_EQ(Names(finder), (std::vector<WString>{u".", u"..", u"x.txt"}));
}

TEST_F(BtFileFindTest, FailedSearchKeepsItsErrorAndLeavesNothingOpen) {
  BtFileFindW finder;
  EXPECT_FALSE(finder.FindFile(u"C:\\docs\\*.none"));
  // The error is read straight after the call, before another call can replace it. A folder
  // without a match and a missing folder give different codes.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(finder.FindFile(u"C:\\nowhere\\*"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetFilePath(), u"");
  time_t t = 1;
  EXPECT_FALSE(finder.GetLastWriteTime(t));
  FILETIME ft;
  EXPECT_FALSE(finder.GetCreationTime(&ft));
  // Even a mask with every bit set matches nothing while no entry is current.
  EXPECT_FALSE(finder.MatchesMask(0xFFFFFFFF));
  EXPECT_EQ(finder.GetLength(), 0u);
}

TEST_F(BtFileFindTest, TimesAsFileTimesAndTimeValues) {
  BtFileFindW finder;
  ASSERT_TRUE(finder.FindFile(u"C:\\docs\\report.final.txt"));
  finder.FindNextFile();
  FILETIME written{}, accessed{}, created{};
  ASSERT_TRUE(finder.GetLastWriteTime(&written));
  ASSERT_TRUE(finder.GetLastAccessTime(&accessed));
  ASSERT_TRUE(finder.GetCreationTime(&created));
  // The cast picks the FILETIME pointer overload over the one that takes a time_t reference.
  EXPECT_FALSE(finder.GetLastWriteTime(static_cast<FILETIME*>(nullptr)));
  time_t value = 0;
  ASSERT_TRUE(finder.GetLastWriteTime(value));
  // A FILETIME counts 100-nanosecond units, so the distance from the Unix epoch is divided by
  // 10,000,000 to get whole seconds.
  const auto expected = static_cast<time_t>((zel::kernel::FileTimeValue(written) - zel::kernel::kUnixEpochAsFileTime) /
                                            10'000'000);
  EXPECT_EQ(value, expected);
  const time_t now = time(nullptr);
  EXPECT_LE(value, now + 5);
  EXPECT_GE(value, now - 3600);
}

TEST(FindDataConversionTest, FieldsCopiedAndNamesConvertedWithinBounds) {
  WIN32_FIND_DATAW wide{};
  wide.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  wide.ftLastWriteTime = {0x11111111, 0x01D00000};
  wide.nFileSizeHigh = 2;
  wide.nFileSizeLow = 3;
  // Both names have 10 characters, and the eleventh unit copied is the terminator.
  std::memcpy(wide.cFileName, u"caf\u00e9 \u4e2d.txt", 11 * sizeof(WCHAR));
  std::memcpy(wide.cAlternateFileName, u"CAFE~1.TXT", 11 * sizeof(WCHAR));
  WIN32_FIND_DATAA narrow;
  // The record is filled with a non-zero byte first, so a field or terminator that the conversion
  // fails to write shows up below.
  std::memset(&narrow, 0x7F, sizeof(narrow));
  FindDataWideToNarrow(wide, &narrow);
  EXPECT_EQ(narrow.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(narrow.ftLastWriteTime.dwHighDateTime, 0x01D00000u);
  EXPECT_EQ(narrow.nFileSizeHigh, 2u);
  EXPECT_EQ(narrow.nFileSizeLow, 3u);
  EXPECT_STREQ(narrow.cFileName, "caf\xe9 ?.txt");  // code page 1252 has no CJK
  EXPECT_STREQ(narrow.cAlternateFileName, "CAFE~1.TXT");
  WIN32_FIND_DATAW back;
  FindDataNarrowToWide(narrow, &back);
  // The accented letter survives the way back, but the question mark stays: the lost character
  // cannot be recovered.
  EXPECT_EQ(WString(back.cFileName), u"caf\u00e9 ?.txt");
  EXPECT_EQ(back.nFileSizeLow, 3u);

  // Names that fill the whole buffer, without a NUL, are cut, never read or written past it.
  std::memset(narrow.cFileName, 'n', sizeof(narrow.cFileName));
  std::memset(narrow.cAlternateFileName, 'a', sizeof(narrow.cAlternateFileName));
  FindDataNarrowToWide(narrow, &back);
  // The buffers hold 260 and 14 characters. One place goes to the terminator, which leaves 259 and
  // 13.
  EXPECT_EQ(WString(back.cFileName), WString(MAX_PATH - 1, u'n'));
  EXPECT_EQ(WString(back.cAlternateFileName), WString(13, u'a'));
}

}  // namespace
