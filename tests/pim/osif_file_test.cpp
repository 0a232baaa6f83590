// The PIM layer's file operations on Windows paths inside a sandbox drive, their messages, and
// the trace-level switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pim/osif_file.h"
#include "pim/osif_log.h"
#include "platform/file/path_map.h"
#include "tests/pim/pim_test_support.h"

namespace {

class OsifFileTest : public pimtest::PimTest {
 protected:
  std::string Host(const char16_t* path) {
    std::string host;
    EXPECT_EQ(zel::file::ToHostPath(path, &host), ERROR_SUCCESS);
    return host;
  }
  // Binary mode keeps line endings byte for byte. The temporary stream closes at the end of the
  // statement, so the text is on disk before the next call opens the file.
  void Write(const char16_t* path, const std::string& text) { std::ofstream(Host(path), std::ios::binary) << text; }
  std::string Read(const char16_t* path) {
    std::ifstream in(Host(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(OsifFileTest, WritersAndReadersOfTheChangeLogShapes) {
  FILE* f = nullptr;
  ASSERT_EQ(FILE_Open(&f, u"C:\\log.txt", "w"), 0);
  EXPECT_EQ(FILE_PutLine(f, "M:1:20240101T000000Z:luid"), 0);
  EXPECT_EQ(FILE_PutNumber(f, 42), 0);
  EXPECT_EQ(FILE_PutChar(f, 'x'), 0);
  EXPECT_EQ(FILE_Close(f, u"C:\\log.txt"), 0);
  // PutLine and PutNumber each end their line, PutChar does not. The number is right-aligned in
  // ten columns: eight blanks, then 42.
  EXPECT_EQ(Read(u"C:\\log.txt"), "M:1:20240101T000000Z:luid\n        42\nx");

  Write(u"C:\\numbers.txt", "123\r\n4294967295\n");
  ASSERT_EQ(FILE_Open(&f, u"C:\\numbers.txt", "rb"), 0);
  ULONG n = 0;
  EXPECT_EQ(FILE_ReadULong(&n, f), 0);
  EXPECT_EQ(n, 123u);
  long position = 0;
  EXPECT_EQ(FILE_Tell(&position, f), 0);
  // Reading a number consumes its whole line ending: "123" plus CR and LF is five bytes.
  EXPECT_EQ(position, 5);
  EXPECT_EQ(FILE_ReadULong(&n, f), 0);
  EXPECT_EQ(n, 4294967295u);
  EXPECT_EQ(FILE_ReadULong(&n, f), 1);  // end of the file
  EXPECT_EQ(FILE_Rewind(f), 0);
  int c = 0;
  EXPECT_EQ(FILE_GetChar(&c, f), 0);
  EXPECT_EQ(c, '1');
  EXPECT_EQ(FILE_Seek(f, 2), 0);
  EXPECT_EQ(FILE_GetChar(&c, f), 0);
  // The offset counts from the start of the file. The read before it left the position at 1, so a
  // relative seek of 2 would have returned the CR at offset 3.
  EXPECT_EQ(c, '3');
  EXPECT_EQ(FILE_SeekEnd(f), 0);
  EXPECT_EQ(FILE_GetChar(&c, f), 1);
  EXPECT_EQ(FILE_Close(f, u"C:\\numbers.txt"), 0);
}

TEST_F(OsifFileTest, CopyRemoveExistsAndAppend) {
  Write(u"C:\\a.txt", "alpha");
  Write(u"C:\\b.txt", "old");
  EXPECT_EQ(FILE_Copy(u"C:\\a.txt", u"C:\\b.txt"), 0);  // replaces the target
  EXPECT_EQ(Read(u"C:\\b.txt"), "alpha");
  EXPECT_TRUE(FILE_Exists(u"C:\\b.txt"));
  std::filesystem::create_directory(Host(u"C:\\folder"));
  // A directory exists on disk but does not count as an existing file.
  EXPECT_FALSE(FILE_Exists(u"C:\\folder"));
  FILE* f = nullptr;
  ASSERT_EQ(FILE_Open(&f, u"C:\\joined.txt", "w"), 0);
  EXPECT_EQ(FILE_AppendFile(f, u"C:\\a.txt"), 0);
  EXPECT_EQ(FILE_AppendFile(f, u"C:\\b.txt"), 0);
  FILE_Close(f, u"C:\\joined.txt");
  // b.txt holds the copy of a.txt by now, so both appended parts read "alpha". The stream is
  // closed first, because buffered text might not have reached the file.
  EXPECT_EQ(Read(u"C:\\joined.txt"), "alphaalpha");
  EXPECT_EQ(FILE_Remove(u"C:\\b.txt"), 0);
  EXPECT_FALSE(FILE_Exists(u"C:\\b.txt"));
}

TEST_F(OsifFileTest, FailuresAreReportedWithTheirMessages) {
  pimtest::CapturedLog log;
  FILE* f = nullptr;
  EXPECT_EQ(FILE_Open(&f, u"C:\\missing\\x.txt", "rb"), 1);
  EXPECT_EQ(f, nullptr);
  EXPECT_TRUE(log.Has("OSIF:  Unable to open file 'C:\\missing\\x.txt' for writing"));
  EXPECT_TRUE(log.Has("OSIF:  Error: No such file or directory"));
  EXPECT_EQ(FILE_Remove(u"C:\\missing.txt"), 1);
  EXPECT_TRUE(log.Has("OSIF:  Unable to remove file (file=C:\\missing.txt)"));
  EXPECT_EQ(FILE_Copy(u"C:\\missing.txt", u"C:\\copy.txt"), 1);
  EXPECT_TRUE(log.Has("OSIF:  Unable to copy file (existing=C:\\missing.txt, new=C:\\copy.txt)"));
  EXPECT_EQ(FILE_ReportRename(u"C:\\old", u"C:\\new"), 1);
  EXPECT_TRUE(log.Has("OSIF:  Unable to rename file (old=C:\\old, new=C:\\new)"));
  EXPECT_EQ(FILE_AppendFile(nullptr, u"C:\\a.txt"), 1);
}

TEST_F(OsifFileTest, TemporaryFilesAreCreatedAndUnique) {
  WCHAR first[MAX_PATH + 1];
  WCHAR second[MAX_PATH + 1];
  ASSERT_EQ(FILE_TempFilename(first), 0);
  ASSERT_EQ(FILE_TempFilename(second), 0);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  EXPECT_TRUE(FILE_Exists(first));
  EXPECT_NE(std::u16string(first).find(u"\\zel"), std::u16string::npos);
}

TEST_F(OsifFileTest, LineHelpers) {
  // A writable array is needed because the text is cut in place, at the first line ending; "rest"
  // is lost with it.
  char text[] = "value\r\nrest";
  FILE_StripEol(text);
  EXPECT_STREQ(text, "value");
  EXPECT_TRUE(ParamsContain("note;encoding=quoted-printable:BASE64", "QUOTED-PRINTABLE"));
  // The search covers the parameters between the first semicolon and the colon, so the same word
  // in the value after the colon is no match.
  EXPECT_FALSE(ParamsContain("note:BASE64", "BASE64"));
}

TEST_F(OsifFileTest, TraceLevelGatesMessagesAndComesFromTheRegistry) {
  pimtest::CapturedLog log;
  goep_trace_level = 3;
  OSIF_Log(OSIF_LOG_WARNING, "hidden");
  OSIF_Log(OSIF_LOG_ERROR, "shown");
  EXPECT_FALSE(log.Has("hidden"));
  EXPECT_TRUE(log.Has("shown"));
  OSIF_InitLogging();  // no value: unchanged
  EXPECT_EQ(goep_trace_level, 3);
  ASSERT_EQ(m_registry.Import("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Veltrix\\VELTRIX "
                              "Pravik\\Protocol Trace Level 1]\n\"OPP\"=dword:00000104\n"),
            ERROR_SUCCESS);
  OSIF_InitLogging();
  // 0x104 is 260, and keeping its low byte leaves 4.
  EXPECT_EQ(goep_trace_level, 4);  // the low byte
}

}  // namespace
