// The event-trace bridge: "LoggingEnabled" 0, 1 and 2, the latch of a missing library or
// export, forwarding of narrow and wide lines, and freeing the library at unload.
#include "core/trace_event_bridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "trace_test_support.h"

using namespace trace_test;

namespace {

// Counts recorded load requests for the trace library, whether or not the load succeeded. A failed
// attempt counts too, and that is how the latch test sees one request against a library that is
// not there.
size_t LoadAttempts() {
  size_t n = 0;
  for (const auto& request : zel::module::LoadRequests())
    if (request.path == ZEL_EVENT_TRACE_LIBRARY_NAME) ++n;
  return n;
}

// One row of the switch table. expectEnabled is the switch after the first trace call, which can
// differ from the registry value: LoggingEnabled 1 with the library absent ends at 0 with the
// latch set.
struct SwitchCase {
  const char* label;
  std::optional<DWORD> loggingEnabled;  // nullopt: no value
  bool libraryPresent;
  DWORD expectEnabled;
  bool expectLoaded;
  bool expectForwarded;
  bool expectLatched;
};

class BridgeSwitch : public TraceFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BridgeSwitch, FirstTraceCallAppliesLoggingEnabled) {
  const SwitchCase& c = GetParam();
  CreateKey(HKEY_LOCAL_MACHINE, kDebugKey);
  if (c.loggingEnabled) SetLoggingEnabled(*c.loggingEnabled);
  if (!c.libraryPresent) zel::package::UnregisterEventTraceLibrary();

  // The registry and the module table must be ready before this line, because the first trace call
  // is what reads the switch and loads the library.
  ZelTrace("hello");

  EXPECT_EQ(g_dwWppTracingEnabled.load(), c.expectEnabled);
  EXPECT_EQ(g_hZelWppEventTraceLib.load() != nullptr, c.expectLoaded);
  EXPECT_EQ(g_fpZelWppEventTraceFunc.load() != nullptr, c.expectLoaded);
  EXPECT_EQ(g_fWppTracingLibNotFound.load() != FALSE, c.expectLatched);
  // Compared before the probe below, since a forwarded probe would add a second text to the list.
  EXPECT_EQ(ForwardedTexts(), c.expectForwarded ? std::vector<std::string>{"ZELA: hello"} : std::vector<std::string>{});
  // The answer follows the switch and the latch, not whether the line arrived. In the row
  // two_without_library the switch is 2 and nothing is latched, so the probe returns TRUE although
  // no library received it.
  EXPECT_EQ(LogEventTraceMsg(ZEL_EVENT_TRACE_LEVEL, ZEL_EVENT_TRACE_SUBSYSTEM, "probe"),
            c.expectEnabled != 0 && !c.expectLatched ? TRUE : FALSE);
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeSwitch,
                         ::testing::Values(SwitchCase{"no_value", std::nullopt, true, 0, false, false, false},
                                           SwitchCase{"zero", 0, true, 0, false, false, false},
                                           SwitchCase{"one_loads_the_library", 1, true, 1, true, true, false},
                                           // 2 forwards only through a library loaded earlier; there is none yet.
                                           SwitchCase{"two_without_library", 2, true, 2, false, false, false},
                                           SwitchCase{"one_library_absent", 1, false, 0, false, false, true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.label);
                         });

class Bridge : public TraceFixture {};

TEST_F(Bridge, ForwardsEachLineWithLevelFiveAndTheTraceSubsystem) {
  SetLoggingEnabled(1);
  ZelTrace("a %d", 1);
  ZelTraceErr("b");
  const auto calls = zel::package::EventTraceCalls();
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    // Written as plain numbers, so the test pins what the library receives without relying on the
    // header's constants.
    EXPECT_EQ(call.iLevel, 5);
    EXPECT_EQ(call.iSubsystem, 0x1000000);
  }
  EXPECT_EQ(calls[0].text, "ZELA: a 1");
  EXPECT_EQ(calls[1].text, "ZELA:***** b");
}

TEST_F(Bridge, TwoForwardsThroughALibraryLoadedEarlier) {
  SetLoggingEnabled(1);
  // Called directly instead of through a trace line, so that "kept" is the one text in the list at
  // the end.
  InitWppTracing();
  ASSERT_NE(g_hZelWppEventTraceLib.load(), nullptr);
  SetLoggingEnabled(2);
  // A further call reads the registry again and moves the switch from 1 to 2. The handle and
  // export from the first call stay in place, and value 2 forwards through them.
  InitWppTracing();
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 2u);
  EXPECT_EQ(LogEventTraceMsg(5, 0x1000000, "kept"), TRUE);
  EXPECT_EQ(ForwardedTexts(), std::vector<std::string>{"kept"});
}

TEST_F(Bridge, ValueOfAnotherTypeCountsAsZero) {
  // The value is REG_SZ "1". It is not parsed as a number, so the switch stays 0 and no load is
  // tried.
  SetText(HKEY_LOCAL_MACHINE, kDebugKey, u"LoggingEnabled", u"1");
  InitWppTracing();
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 0u);
  EXPECT_EQ(LoadAttempts(), 0u);
}

TEST_F(Bridge, NoMachineDebugKeyLeavesTheBridgeOffWithoutALoad) {
  SetUserTraceLevel(u"app_trace_level", 1);  // the user's key does not count
  ZelTrace("x");
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 0u);
  EXPECT_EQ(LoadAttempts(), 0u);
  EXPECT_TRUE(ForwardedTexts().empty());
}

TEST_F(Bridge, MissingLibraryLatchesForTheRestOfTheProcess) {
  zel::package::UnregisterEventTraceLibrary();
  SetLoggingEnabled(1);
  ZelTrace("first");
  ASSERT_TRUE(g_fWppTracingLibNotFound.load());
  EXPECT_EQ(LoadAttempts(), 1u);

  // The library appears and the switch is set again: nothing retries in this process.
  zel::package::RegisterEventTraceLibrary();
  SetLoggingEnabled(1);
  InitWppTracing();
  ZelTrace("second");
  EXPECT_EQ(LoadAttempts(), 1u);
  EXPECT_EQ(g_hZelWppEventTraceLib.load(), nullptr);
  EXPECT_EQ(g_dwWppTracingEnabled.load(), 0u);
  EXPECT_TRUE(ForwardedTexts().empty());
}

TEST_F(Bridge, MissingExportLatchesAndFreesTheLibrary) {
  // The module is registered with an empty export list, so the load itself succeeds and the lookup
  // of the export is the step that fails.
  zel::module::RegisterModule(ZEL_EVENT_TRACE_LIBRARY_NAME, {});
  SetLoggingEnabled(1);
  ZelTrace("x");
  EXPECT_TRUE(g_fWppTracingLibNotFound.load());
  EXPECT_EQ(g_hZelWppEventTraceLib.load(), nullptr);
  // Asks the module table as well as the bridge's own handle: a cleared global alone would not
  // show that the module was released.
  EXPECT_EQ(GetModuleHandleW(ZEL_EVENT_TRACE_LIBRARY_NAME), nullptr);
}

TEST_F(Bridge, WideLinesAreConvertedToTheAnsiCodePageAndCutAt999Bytes) {
  SetLoggingEnabled(1);
  InitWppTracing();
  // Six characters become six bytes. In code page 1252 the accented letter is E9 and the euro sign
  // is 80.
  EXPECT_EQ(LogEventTraceMsgW(5, 0x1000000, u"caf\u00e9 \u20ac"), TRUE);
  // Each 'w' converts to one byte, so 1500 characters would need 1500 bytes and the first 999 are
  // kept.
  const std::u16string longLine(1500, u'w');
  LogEventTraceMsgW(5, 0x1000000, longLine.c_str());
  const auto texts = ForwardedTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "caf\xe9 \x80");  // code page 1252
  EXPECT_EQ(texts[1], std::string(999, 'w'));
}

TEST_F(Bridge, DisabledBridgeAnswersFalseAndForwardsNothing) {
  // No debug key exists and nothing has set the bridge up, so both variants see the switch at 0.
  EXPECT_EQ(LogEventTraceMsg(5, 0x1000000, "x"), FALSE);
  EXPECT_EQ(LogEventTraceMsgW(5, 0x1000000, u"x"), FALSE);
  EXPECT_TRUE(ForwardedTexts().empty());
}

TEST_F(Bridge, UnloadFreesTheLibraryAndForgetsTheExport) {
  SetLoggingEnabled(1);
  InitWppTracing();
  ASSERT_NE(GetModuleHandleW(ZEL_EVENT_TRACE_LIBRARY_NAME), nullptr);
  { CWppLogMsg unload; }
  // The scoped CWppLogMsg has come and gone by now. Handle and export pointer must both be
  // cleared, as a pointer kept into a freed library could still be called.
  EXPECT_EQ(g_hZelWppEventTraceLib.load(), nullptr);
  EXPECT_EQ(g_fpZelWppEventTraceFunc.load(), nullptr);
  EXPECT_EQ(GetModuleHandleW(ZEL_EVENT_TRACE_LIBRARY_NAME), nullptr);
  // Still enabled, but with no export nothing is forwarded.
  EXPECT_EQ(LogEventTraceMsg(5, 0x1000000, "after"), TRUE);
  EXPECT_TRUE(ForwardedTexts().empty());
}

}  // namespace
