// The send-to program's stand-in: the list files it reads or refuses, and its switches.
#include "package/sendto/send_to_program.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/process/process.h"
#include "tests/platform/file/sandbox.h"

namespace zel::package {
namespace {

// UTF-16LE bytes of text, with the byte-order mark when asked.
std::string Utf16Bytes(const std::u16string& text, bool withMark) {
  // The mark is U+FEFF with its low byte first, the same order the loop uses: U+00E9 becomes E9
  // 00.
  std::string bytes = withMark ? std::string("\xFF\xFE") : std::string();
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Each line carries one character because blank lines yield no file, so count lines stand for
// count files.
std::u16string ManyLines(size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text += u"f\n";
  return text;
}

// Runs the registered program through CreateProcessW inside the file sandbox. The record of runs
// outlasts a test, so SetUp clears it and the indexes into SendToRuns start at zero.
class SendToProgram : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ClearSendToRuns();
    RegisterSendToProgram();
    WriteHostFile("zelsendto_explorer.exe", "MZ");
  }
  // Returns the exit code, or the last error if the process could not start. Both share one
  // number, so a caller that must know whether the program ran checks SendToRuns as well. The
  // command line is taken by value because CreateProcessW wants a writable buffer.
  DWORD Run(std::u16string commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(u"C:\\zelsendto_explorer.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
      return GetLastError();
    // Without the wait, the exit code could still be the one that marks a running process.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
  }
};

TEST_F(SendToProgram, ListFilesAreReadOrRefusedWithTheirCode) {
  struct Case {
    const char* what;
    std::string bytes;
    DWORD result;
    std::vector<std::u16string> files;
  };
  // The last row is a single line, so the size limit alone can refuse it: for an even limit N it
  // has N / 2 + 1 characters, or N + 2 bytes, plus two for the mark. The row before it goes one
  // line over the file limit.
  const Case cases[] = {
      {"lines ending in CRLF",
       Utf16Bytes(u"C:\\a b.txt\r\nC:\\\u00e9.txt\r\n", true),
       ERROR_SUCCESS,
       {u"C:\\a b.txt", u"C:\\\u00e9.txt"}},
      {"a last line without its break, and blank lines",
       Utf16Bytes(u"\nC:\\a.txt\n\nC:\\b.txt", true),
       ERROR_SUCCESS,
       {u"C:\\a.txt", u"C:\\b.txt"}},
      {"only the mark", Utf16Bytes(u"", true), ERROR_SUCCESS, {}},
      {"no byte-order mark", Utf16Bytes(u"C:\\a.txt\r\n", false), ERROR_INVALID_DATA, {}},
      {"narrow text", "C:\\a.txt\r\n", ERROR_INVALID_DATA, {}},
      {"an odd byte count", Utf16Bytes(u"C:\\a.txt", true) + "x", ERROR_INVALID_DATA, {}},
      {"more lines than allowed", Utf16Bytes(ManyLines(ZEL_SEND_TO_MAX_FILES + 1), true), ERROR_INVALID_DATA, {}},
      {"larger than allowed",
       Utf16Bytes(std::u16string(ZEL_SEND_TO_MAX_LIST_BYTES / 2 + 1, u'a'), true),
       ERROR_INVALID_DATA,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostFile("list.txt", c.bytes);
    // The vector starts with an entry so that the comparison proves it is replaced, and left empty
    // when the list is refused.
    std::vector<std::u16string> files{u"stale"};
    EXPECT_EQ(ReadSendToList(u"C:\\list.txt", &files), c.result);
    EXPECT_EQ(files, c.files);
  }
  std::vector<std::u16string> files;
  EXPECT_EQ(ReadSendToList(u"C:\\missing.txt", &files), ERROR_FILE_NOT_FOUND);
}

TEST_F(SendToProgram, RunsRecordTheirSwitchesAndRefuseMissingOnes) {
  WriteHostFile("list.txt", Utf16Bytes(u"C:\\a.txt\r\n", true));
  EXPECT_EQ(Run(u"zelsendto_explorer.exe -BD_ADDR=02:5a:11:c0:10:01 -BD_NAME=Phone \"@C:\\list.txt\""), 0u);
  // This address has five groups instead of six, and the next command line names no list; both
  // give the same code.
  EXPECT_EQ(Run(u"zelsendto_explorer.exe -BD_ADDR=02:5a:11:c0:10 \"@C:\\list.txt\""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Run(u"zelsendto_explorer.exe -BD_ADDR=02:5a:11:c0:10:01"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Run(u"zelsendto_explorer.exe -BD_ADDR=02:5a:11:c0:10:01 @C:\\gone.txt"), ERROR_FILE_NOT_FOUND);
  const std::vector<SendToRun> runs = SendToRuns();
  // Refused runs are recorded too. Four entries prove that each code above came from the program
  // and not from a failed start.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].deviceAddress, (std::vector<BYTE>{0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}));
  EXPECT_EQ(runs[0].deviceName, u"Phone");
  EXPECT_EQ(runs[0].listFile, u"C:\\list.txt");
  EXPECT_EQ(runs[0].files, (std::vector<std::u16string>{u"C:\\a.txt"}));
  // A malformed address leaves the optional empty instead of holding the five bytes that could be
  // read.
  EXPECT_FALSE(runs[1].deviceAddress.has_value());
  EXPECT_TRUE(runs[2].listFile.empty());
  // Here the switches were good but the list could not be opened, so the run has no files.
  EXPECT_TRUE(runs[3].files.empty());
}

}  // namespace
}  // namespace zel::package
