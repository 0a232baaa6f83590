// The change log: entries appended and read back, malformed lines refused, the search by LUID,
// and the purge to the newest 250 lines, which never loses the log when it cannot finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pim/change_log.h"
#include "pim/osif_file.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_types.h"
#include "tests/pim/pim_test_support.h"

namespace {

constexpr const char16_t* kLog = u"C:\\change.log";

std::string Read(LPCWSTR path) {
  FILE* f = nullptr;
  if (FILE_Open(&f, path, "rb") != 0) return "(none)";
  std::string text;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

void Write(LPCWSTR path, const std::string& text) {
  FILE* f = nullptr;
  ASSERT_EQ(FILE_Open(&f, path, "wb"), 0);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string LinesFrom(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i)
    text += "M:" + std::to_string(i) + ":20260101T000000Z:luid" + std::to_string(i) + "\n";
  return text;
}

tagClEntry Entry(char type, DWORD counter, const char* stamp, const char* luid) {
  tagClEntry e{};
  e.cType = type;
  e.dwCounter = counter;
  std::snprintf(e.szTimeStamp, sizeof(e.szTimeStamp), "%s", stamp);
  std::snprintf(e.szLuid, sizeof(e.szLuid), "%s", luid);
  return e;
}

using ChangeLogTest = pimtest::PimTest;

TEST_F(ChangeLogTest, EntriesAppendedReadBackInOrderAndAreFoundByLuid) {
  FILE* f = nullptr;
  ASSERT_EQ(FILE_Open(&f, kLog, "w+b"), 0);
  const tagClEntry written[] = {Entry('M', 1, "20260101T000000Z", "0001"),
                                Entry('D', 4294967295u, "20260102T101010Z", "0002"),
                                Entry('H', 2147483648u, "", "0003")};
  for (const tagClEntry& e : written) ASSERT_EQ(OSIF_WriteClEntry(f, &e), 0);
  std::rewind(f);
  for (const tagClEntry& e : written) {
    tagClEntry read{};
    ASSERT_EQ(OSIF_ReadClEntry(f, &read), OSIF_CL_READ_OK);
    EXPECT_EQ(read.cType, e.cType);
    EXPECT_EQ(read.dwCounter, e.dwCounter);  // counters of 2^31 and more read back
    EXPECT_STREQ(read.szTimeStamp, e.szTimeStamp);
    EXPECT_STREQ(read.szLuid, e.szLuid);
  }
  tagClEntry end{};
  EXPECT_EQ(OSIF_ReadClEntry(f, &end), OSIF_CL_END);

  std::rewind(f);
  const tagClEntry third = Entry('M', 0, "", "0003");
  const tagClEntry absent = Entry('M', 0, "", "0009");
  EXPECT_EQ(OSIF_FindClEntry(f, &third), 1);
  EXPECT_EQ(std::ftell(f), 0);  // the search leaves the position where it was
  EXPECT_EQ(OSIF_FindClEntry(f, &absent), 0);
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
  EXPECT_EQ(Read(kLog), "M:1:20260101T000000Z:0001\nD:4294967295:20260102T101010Z:0002\nH:2147483648::0003\n");
}

TEST_F(ChangeLogTest, MalformedLinesAreRefusedAndTheNextLineStillReads) {
  const std::string luid513(513, 'a');
  const std::string cases[] = {
      "X:1:20260101T000000Z:luid",            // unknown type
      ":1:20260101T000000Z:luid",             // no type
      "M:12345678901:20260101T000000Z:luid",  // eleven-digit counter
      "M:4294967296:20260101T000000Z:luid",   // beyond 32 bits
      "M:12a:20260101T000000Z:luid",          // not a number
      "M:1:20260101T000000Z123:luid",         // 19-character time stamp
      "M:1:20260101T000000Z:" + luid513,      // 513-character LUID
      "M:1:2026:" + std::string(600, 'b'),    // longer than a line may be
  };
  for (const std::string& line : cases) {
    Write(kLog, line + "\r\nD:7:20260101T000000Z:next\n");
    FILE* f = nullptr;
    ASSERT_EQ(FILE_Open(&f, kLog, "rb"), 0);
    tagClEntry e{};
    EXPECT_EQ(OSIF_ReadClEntry(f, &e), OSIF_CL_MALFORMED) << line;
    ASSERT_EQ(OSIF_ReadClEntry(f, &e), OSIF_CL_READ_OK) << line;
    EXPECT_STREQ(e.szLuid, "next");
    EXPECT_EQ(e.dwCounter, 7u);
    std::fclose(f);
  }
  // The longest fields still fit.
  Write(kLog, "M:4294967295:" + std::string(18, '1') + ":" + std::string(512, 'c') + "\r\n");
  FILE* f = nullptr;
  ASSERT_EQ(FILE_Open(&f, kLog, "rb"), 0);
  tagClEntry e{};
  EXPECT_EQ(OSIF_ReadClEntry(f, &e), OSIF_CL_READ_OK);
  EXPECT_EQ(std::string(e.szLuid), std::string(512, 'c'));
  std::fclose(f);
}

TEST_F(ChangeLogTest, PurgeKeepsTheNewest250Lines) {
  pimtest::CapturedLog log;
  Write(kLog, LinesFrom(1, 300));
  size_t purged = 0;
  EXPECT_EQ(OSIF_CLPurge(kLog, u"C:", &purged), 0);
  EXPECT_EQ(purged, 50u);
  EXPECT_EQ(Read(kLog), LinesFrom(51, 300));
  EXPECT_TRUE(log.Has("OSIF:  OSIF_CLPurge - Purged 50 entries from 'C:\\change.log'"));
  EXPECT_FALSE(FILE_Exists(u"C:\\temp_change.log"));

  // 250 lines, the last without its line feed: nothing to do, the file is untouched.
  std::string exact = LinesFrom(1, 250);
  exact.pop_back();
  Write(kLog, exact);
  EXPECT_EQ(OSIF_CLPurge(kLog, u"C:", &purged), 0);
  EXPECT_EQ(purged, 0u);
  EXPECT_EQ(Read(kLog), exact);
}

TEST_F(ChangeLogTest, PurgeThatCannotFinishKeepsTheLogWhole) {
  pimtest::CapturedLog log;
  Write(kLog, LinesFrom(1, 260));
  // A read-only log cannot be replaced: the rename fails.
  ASSERT_TRUE(SetFileAttributesW(kLog, FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(OSIF_CLPurge(kLog, u"C:"), 1);
  EXPECT_EQ(Read(kLog), LinesFrom(1, 260));
  EXPECT_TRUE(log.Has("OSIF:  Unable to rename file (old=C:\\temp_change.log, new=C:\\change.log)"));
  EXPECT_FALSE(FILE_Exists(u"C:\\temp_change.log"));
  ASSERT_TRUE(SetFileAttributesW(kLog, 0));

  // No temporary file in a missing folder: the log stays as it is.
  EXPECT_EQ(OSIF_CLPurge(kLog, u"C:\\missing"), 0);
  EXPECT_TRUE(log.Has("OSIF:  OSIF_CLPurge - Error opening temp file"));
  EXPECT_EQ(Read(kLog), LinesFrom(1, 260));

  EXPECT_EQ(OSIF_CLPurge(u"C:\\absent.log", u"C:"), 1);
  EXPECT_TRUE(log.Has("OSIF:  OSIF_CLPurge - Error opening change log"));
}

}  // namespace
