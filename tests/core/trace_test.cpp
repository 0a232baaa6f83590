// ZelTrace and ZelTraceErr: which outputs a line reaches for each registry setting, the
// prefixes and texts byte for byte, the 999-byte cut and the log file.
#include "core/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file/folder_layout.h"
#include "platform/file/path_map.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/module_registry.h"
#include "trace_test_support.h"

using namespace trace_test;

namespace {

// One row of the level table. keyExists separates a missing key from a key without values, and an
// empty optional means that value is not written. expectOn concerns ordinary lines; error lines
// are expected in every row.
struct LevelCase {
  const char* label;
  bool keyExists;
  std::optional<DWORD> appTraceLevel;
  std::optional<DWORD> traceLevel;
  bool expectOn;
};

class TraceLevels : public TraceFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(TraceLevels, OrdinaryLinesReachTheDebuggerOnlyWhenTheLevelIsOn) {
  const LevelCase& c = GetParam();
  // Created explicitly because the row neither_value needs the key to exist with nothing in it.
  if (c.keyExists) CreateKey(HKEY_CURRENT_USER, kDebugKey);
  if (c.appTraceLevel) SetUserTraceLevel(u"app_trace_level", *c.appTraceLevel);
  if (c.traceLevel) SetUserTraceLevel(u"trace_level", *c.traceLevel);
  // The bridge is on in every row, so a row with the level off shows that the level filters the
  // debugger output and not the forwarding.
  SetLoggingEnabled(1);

  ZelTrace("line %d", 1);
  ZelTraceErr("error %s", "x");

  std::vector<std::string> expected;
  // With the level off the list holds the error line alone. With it on, the ordinary line comes
  // first, in call order.
  if (c.expectOn) expected.push_back("ZELA: line 1");
  expected.push_back("ZELA:***** error x");
  EXPECT_EQ(DebugLines(), expected);
  // The bridge gets every line whatever the level.
  EXPECT_EQ(ForwardedTexts(), (std::vector<std::string>{"ZELA: line 1", "ZELA:***** error x"}));
}

INSTANTIATE_TEST_SUITE_P(Table, TraceLevels,
                         ::testing::Values(LevelCase{"no_key", false, std::nullopt, std::nullopt, false},
                                           LevelCase{"neither_value", true, std::nullopt, std::nullopt, false},
                                           LevelCase{"app_level_on", true, 1, std::nullopt, true},
                                           LevelCase{"app_level_any_nonzero", true, 3, std::nullopt, true},
                                           LevelCase{"trace_level_only", true, std::nullopt, 1, true},
                                           LevelCase{"trace_level_off", true, std::nullopt, 0, false},
                                           // "app_trace_level" wins whenever it is there.
                                           LevelCase{"app_off_wins_over_trace_on", true, 0, 1, false},
                                           LevelCase{"app_on_wins_over_trace_off", true, 1, 0, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.label); });

class Trace : public TraceFixture {};

TEST_F(Trace, LevelOfAnotherTypeCountsAsMissing) {
  // A text "1" is skipped rather than parsed, so the lookup falls through to trace_level, which is
  // 0. If the text counted, the line would appear.
  SetText(HKEY_CURRENT_USER, kDebugKey, u"app_trace_level", u"1");
  SetUserTraceLevel(u"trace_level", 0);
  ZelTrace("hidden");
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(Trace, LevelIsReadOncePerProcess) {
  SetUserTraceLevel(u"app_trace_level", 1);
  ZelTrace("first");
  // The level was fixed by the first line, so this change has no effect and "second" still
  // appears.
  SetUserTraceLevel(u"app_trace_level", 0);
  ZelTrace("second");
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"ZELA: first", "ZELA: second"}));

  zel::core::ResetTraceStateForTest();  // as a new process
  ZelTrace("third");
  // Still the two earlier lines: after the reset the level is read again, now 0, and "third" is
  // hidden.
  EXPECT_EQ(DebugLines().size(), 2u);
}

// One row of the text table. The call is stored as a function because each row passes different
// variable arguments, and it must run after the test has switched the level on.
struct TextCase {
  const char* label;
  std::function<void()> trace;
  std::string expected;
};

class TraceTexts : public TraceFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TraceTexts, LinesArePrefixAndFormattedTextByteForByte) {
  SetUserTraceLevel(u"app_trace_level", 1);
  GetParam().trace();
  EXPECT_EQ(DebugLines(), std::vector<std::string>{GetParam().expected});
}

// The rows cover Windows format rules as well as the prefixes. %I64x takes a 64-bit argument, %08X
// pads BEEF to 0000BEEF, and %S takes a wide string in a narrow format. A null format gives the
// prefix alone.
INSTANTIATE_TEST_SUITE_P(
    Table, TraceTexts,
    ::testing::Values(
        TextCase{"entry", [] { ZelTrace("+ZELConfig::%s", "Uninitialize"); }, "ZELA: +ZELConfig::Uninitialize"},
        TextCase{"exit", [] { ZelTrace("-ZELConfig::Uninitialize"); }, "ZELA: -ZELConfig::Uninitialize"},
        TextCase{"error", [] { ZelTraceErr("Initialize failed rc=%d", 5); }, "ZELA:***** Initialize failed rc=5"},
        TextCase{"address", [] { ZelTrace("%02x:%02x:%02x", 0x00, 0x1b, 0xdc); }, "ZELA: 00:1b:dc"},
        TextCase{"windows_sizes", [] { ZelTrace("%I64x %08X", 0x1234567890ull, 0xBEEFu); },
                 "ZELA: 1234567890 0000BEEF"},
        TextCase{"wide_argument", [] { ZelTrace("%S", u"wide"); }, "ZELA: wide"},
        // The debugger gets the line as formatted: no line end is added or removed.
        TextCase{"own_line_end", [] { ZelTrace("done\n"); }, "ZELA: done\n"},
        TextCase{"null_format", [] { ZelTrace(nullptr); }, "ZELA: "},
        TextCase{"null_format_error", [] { ZelTraceErr(nullptr); }, "ZELA:***** "}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

TEST_F(Trace, TracingKeepsTheCallersLastError) {
  SetUserTraceLevel(u"app_trace_level", 1);
  SetLoggingEnabled(1);
  // Set after the registry helpers, which might change the last error themselves.
  SetLastError(1234);
  // The first line of the process does the most work: it reads the level, sets up the bridge and
  // loads the library. None of that may show in the caller's last error.
  ZelTrace("a");
  EXPECT_EQ(GetLastError(), 1234u);
  ZelTraceErr("b");
  EXPECT_EQ(GetLastError(), 1234u);
}

// Eight threads race for the one-time setup. Eight times 20 lines must give 160 captured lines, so
// none is lost while another thread is still setting up, and the library is requested once. The
// order of the lines is left open.
TEST_F(Trace, ConcurrentFirstCallsSetTheBridgeUpOnce) {
  SetUserTraceLevel(u"app_trace_level", 1);
  SetLoggingEnabled(1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i) ZelTrace("thread %d line %d", t, i);
    });
  // All threads must be done before the captured lines and load requests are counted.
  for (auto& th : threads) th.join();
  EXPECT_EQ(DebugLines().size(), 160u);
  size_t loads = 0;
  for (const auto& request : zel::module::LoadRequests())
    if (request.path == ZEL_EVENT_TRACE_LIBRARY_NAME) ++loads;
  EXPECT_EQ(loads, 1u);
}

// The log file lives in a sandboxed drive C.
class TraceLogFile : public TraceFixture {
 protected:
  void SetUp() override {
    TraceFixture::SetUp();
    // A writable array, because mkdtemp replaces the six X characters in place with the unique
    // part of the name.
    char pattern[] = "/tmp/zel_trace_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    zel::file::UseSandbox(m_root);
    // Ordinary lines reach the file only while the level is on, so it is on for these tests unless
    // one turns it off.
    SetUserTraceLevel(u"app_trace_level", 1);
  }
  void TearDown() override {
    // The trace state is reset first, while the sandbox and its directory still exist.
    TraceFixture::TearDown();
    zel::file::UseDefaultLayout();
    std::filesystem::remove_all(m_root);
  }
  static void UseLogFile(const std::u16string& windowsPath) {
    SetText(HKEY_CURRENT_USER, kDebugKey, u"LogFileName", windowsPath);
  }
  // Returns nothing when the path cannot be mapped or the file cannot be opened, but an empty
  // string for an empty file. Tests can thus tell a file that was never created from one that was
  // created without text.
  static std::optional<std::string> FileText(const std::u16string& windowsPath) {
    std::string host;
    if (zel::file::ToHostPath(windowsPath, &host) != ERROR_SUCCESS) return std::nullopt;
    // Binary mode, so that line ends are compared as the bytes that were written.
    std::ifstream in(host, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string m_root;
};

TEST_F(TraceLogFile, EachOrdinaryLineIsAppendedWithALineEnd) {
  UseLogFile(u"C:\\trace.log");
  ZelTrace("one");
  ZelTrace("two %d", 2);
  // The line end belongs to the file alone: the debugger lines checked next have none.
  EXPECT_EQ(FileText(u"C:\\trace.log"), "ZELA: one\nZELA: two 2\n");
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"ZELA: one", "ZELA: two 2"}));
}

TEST_F(TraceLogFile, ExistingContentIsKept) {
  UseLogFile(u"C:\\trace.log");
  ZelTrace("first");
  // After the reset the file is opened anew, and the first line must survive, so opening may not
  // truncate it.
  zel::core::ResetTraceStateForTest();  // a later process appends to the same file
  ZelTrace("second");
  EXPECT_EQ(FileText(u"C:\\trace.log"), "ZELA: first\nZELA: second\n");
}

TEST_F(TraceLogFile, ErrorLinesGoToTheDebuggerButNeverToTheFile) {
  UseLogFile(u"C:\\trace.log");
  ZelTraceErr("bad %d", 1);
  // Not even created: an error line does not open the file. The ordinary line that follows does.
  EXPECT_EQ(FileText(u"C:\\trace.log"), std::nullopt);
  ZelTrace("good");
  EXPECT_EQ(FileText(u"C:\\trace.log"), "ZELA: good\n");
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"ZELA:***** bad 1", "ZELA: good"}));
}

TEST_F(TraceLogFile, LongTextIsCutAt999BytesAndTheFileLineStillEndsWithALineEnd) {
  UseLogFile(u"C:\\trace.log");
  const std::string longText(2000, 'x');
  ZelTrace("%s", longText.c_str());
  ZelTraceErr("%s", longText.c_str());
  // The limit covers prefix and text together. "ZELA: " takes 6 bytes and leaves 993 for the text;
  // the error prefix takes 11 and leaves 988.
  const std::string line = "ZELA: " + std::string(999 - 6, 'x');
  const std::string errLine = "ZELA:***** " + std::string(999 - 11, 'x');
  ASSERT_EQ(DebugLines(), (std::vector<std::string>{line, errLine}));
  EXPECT_EQ(line.size(), 999u);
  // The line end is added after the cut, so the file line has 1000 bytes: 999 of text and the
  // newline.
  EXPECT_EQ(FileText(u"C:\\trace.log"), line + "\n");
}

TEST_F(TraceLogFile, TextThatJustFitsIsNotCut) {
  UseLogFile(u"C:\\trace.log");
  const std::string text(999 - 6, 'y');
  ZelTrace("%s", text.c_str());
  // Prefix 6 and text 993 already make 999 bytes. The extra z would be byte 1000 and is dropped,
  // so both lines come out the same.
  ZelTrace("%sz", text.c_str());
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"ZELA: " + text, "ZELA: " + text}));
}

TEST_F(TraceLogFile, FileThatCannotBeOpenedIsSkippedSilently) {
  // The folder does not exist and is not created for the log. The line still reaches the debugger.
  UseLogFile(u"C:\\no such folder\\trace.log");
  ZelTrace("still traced");
  EXPECT_EQ(DebugLines(), std::vector<std::string>{"ZELA: still traced"});
  EXPECT_EQ(FileText(u"C:\\no such folder\\trace.log"), std::nullopt);
}

TEST_F(TraceLogFile, NameLongerThanTheReadLimitIsNotUsed) {
  // 130 characters and the NUL exceed the 260 bytes the name is read with.
  const std::u16string name = u"C:\\" + std::u16string(127, u'n');
  ASSERT_EQ(name.size(), 130u);
  UseLogFile(name);
  ZelTrace("no file");
  EXPECT_EQ(FileText(name), std::nullopt);
  EXPECT_EQ(DebugLines(), std::vector<std::string>{"ZELA: no file"});
}

TEST_F(TraceLogFile, NoFileWhileTheLevelIsOff) {
  // Overrides the level 1 from SetUp. It must come before the first line, after which the level is
  // fixed.
  SetUserTraceLevel(u"app_trace_level", 0);
  UseLogFile(u"C:\\trace.log");
  ZelTrace("quiet");
  EXPECT_EQ(FileText(u"C:\\trace.log"), std::nullopt);
}

}  // namespace
