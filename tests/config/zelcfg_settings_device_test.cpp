// "zelcfg settings device ADDR" in-process: the record as a two-column table, secrets hidden,
// and the one-line errors with their exit codes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/device_settings.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/test_registry.h"
#include "platform/registry/transaction.h"
#include "tools/zelcfg/command_table.h"
#include "tools/zelcfg/zelcfg_run.h"

namespace {

// Runs the zelcfg command line inside the test process against a private registry and compares its
// exit code, output text and error text. RunZelcfg hands back all three in one Outcome, so a test
// can check that an error leaves the output empty and a success leaves the errors empty. Device
// records are saved through CBTDevCfg first and then read back by the command. The last test holds
// the registry busy and drives a manual clock while the command runs on a second thread.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome RunZelcfg(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = zelcfg::Run(args, out, err);
  return {code, out.str(), err.str()};
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
size_t CountLines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(ZelcfgSettingsDevice, PrintsEveryValueAsNameAndValue) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg record(u"00:1a:7d:da:71:13");
  std::strcpy(record.m_szName, "My Phone");
  record.m_abDevClass[0] = 0x5a;
  record.m_abDevClass[1] = 0x02;
  record.m_abDevClass[2] = 0x0c;
  // Seven characters and the terminator at two bytes each make the 16 bytes copied.
  std::memcpy(record.m_szRASEntryPassword, u"hunter2", 16);
  record.m_fLinkKeyPresent = true;
  record.m_abLinkKey[0] = 0xAB;
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);

  // The address is in upper case here and was saved in lower case; the lookup has to find the
  // record either way.
  const Outcome r = RunZelcfg({"settings", "device", "00:1A:7D:DA:71:13"});
  EXPECT_EQ(r.code, zelcfg::kExitOk);
  EXPECT_EQ(r.err, "");
  // One row for each entry of the value table, plus the heading line that starts with "VALUE ".
  EXPECT_EQ(CountLines(r.out), DevRecordValueTable().size() + 1);
  EXPECT_EQ(r.out.rfind("VALUE ", 0), 0u);
  EXPECT_NE(r.out.find("\nName                              My Phone\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nDevClass                          5a 02 0c\n"), std::string::npos);
  // The test never sets this value, so the row shows the record's default, in decimal and in
  // hexadecimal.
  EXPECT_NE(r.out.find("\nManufacturer                      4294967295 (0xffffffff)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nLinkKey                           (set)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nRASEntryPassword                  (set)\n"), std::string::npos);
  // "(set)" alone would not prove the secret is hidden, so the password text and the key's first
  // bytes, in the spaced form of the DevClass row, are searched for in the whole output.
  EXPECT_EQ(r.out.find("hunter2"), std::string::npos);
  EXPECT_EQ(r.out.find("ab 00"), std::string::npos);
  EXPECT_NE(r.out.find("\nRemoteName                        (empty)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nShowUI                            1\n"), std::string::npos);
}

struct ErrorCase {
  const char* label;
  std::vector<std::string> args;
  int code;
  std::string err;
};

class ZelcfgSettingsErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each case gets an empty registry, which is why a well-formed address ends in "no device record"
// with the failure code, while a bad address or missing argument gives the usage code.
TEST_P(ZelcfgSettingsErrors, AreOneLineWithTheirExitCode) {
  zel::registry::ScopedTestRegistry reg;
  const ErrorCase& c = GetParam();
  const Outcome r = RunZelcfg(c.args);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZelcfgSettingsErrors,
    ::testing::Values(
        ErrorCase{"missing_record", {"settings", "device", "00:1a:7d:da:71:13"}, zelcfg::kExitFailure,
                  "zelcfg: no device record for 00:1a:7d:da:71:13\n"},
        ErrorCase{"malformed_address", {"settings", "device", "00:1a:7d:da:71"}, zelcfg::kExitUsage,
                  "zelcfg: '00:1a:7d:da:71' is not a device address (like 00:1a:7d:da:71:13)\n"},
        ErrorCase{"path_as_address", {"settings", "device", "..\\Install"}, zelcfg::kExitUsage,
                  "zelcfg: '..\\Install' is not a device address (like 00:1a:7d:da:71:13)\n"},
        ErrorCase{"no_address", {"settings", "device"}, zelcfg::kExitUsage,
                  "zelcfg: usage: zelcfg settings device ADDR\n"},
        ErrorCase{"unknown_record", {"settings", "nothing"}, zelcfg::kExitUsage,
                  "zelcfg: usage: zelcfg settings RECORD ARGS... (records: device, install, general, services, "
                  "connections)\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.label); });

// Every settings record's read failure is one line naming the cause: here the registry stays
// busy with another thread's transaction past the time-out.
TEST(ZelcfgSettingsRecords, AReadFailureNamesItsCause) {
  zel::registry::ScopedTestRegistry reg;
  CBTDevCfg record(u"00:1a:7d:da:71:13");
  // Saved before any transaction is open; later the save itself would meet the busy registry.
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  const std::vector<std::string> commands[] = {
      {"settings", "device", "00:1a:7d:da:71:13"}, {"settings", "install"}, {"settings", "general"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[1]);
    zel::clock::ScopedManualClock clock;
    const HANDLE txn = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    HKEY held = nullptr;
    // The key held has nothing to do with the settings; a change pending anywhere in the registry
    // is enough to keep other threads out.
    ASSERT_EQ(RegCreateKeyTransactedW(HKEY_CURRENT_USER, u"Software\\Held", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &held, nullptr, txn, nullptr),
              ERROR_SUCCESS);
    Outcome r;
    std::atomic<bool> done{false};
    // The command needs its own thread: this one owns the transaction and must stay free to move
    // the clock. The result is stored before done is set.
    std::thread command([&] {
      r = RunZelcfg(args);
      done = true;
    });
    // Each registry call of the command waits out its own time-out.
    while (!done)
      if (zel::clock::WaitForTimedWaiters(1, 50)) clock.Advance(5000);
    // Joining comes before r is read, so the outcome is complete and no longer shared.
    command.join();
    // The transaction is closed without a commit, so the next command starts with a new one and a
    // new clock.
    RegCloseKey(held);
    CloseHandle(txn);
    EXPECT_EQ(r.code, zelcfg::kExitFailure);
    EXPECT_EQ(CountLines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("the registry is busy"), std::string::npos) << r.err;
  }
}

}  // namespace
