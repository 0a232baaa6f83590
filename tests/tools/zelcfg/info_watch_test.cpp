// "zelcfg info" and "zelcfg watch" in-process over the built-in world: the configuration
// object's identity, services and states, and the callbacks as they arrive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "platform/kernel/clock.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using ::testing::HasSubstr;

using zelcfg_test::kPhone;
using zelcfg_test::Outcome;

// Checks the one-shot report of info and the running output of watch for the same phone. The info
// tests run the command to its end and search its output. The watch tests need a second thread,
// because the command blocks in its message loop: the test waits until the callbacks are
// registered and the loop is waiting, then sends an event or an interrupt, and reads the result
// after joining. This is the phone's address as a number, the form in which events name their
// device.
constexpr sim::Address kPhoneAddress = 0x025A11C01001;

class InfoWatchTest : public zelcfg_test::ZelcfgWorldTest {
 protected:
  // Stores the record that lets the configuration object initialise. Returns void because
  // ASSERT_EQ leaves the function with a plain return.
  static void SaveRecord() {
    const BYTE bda[6] = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
    CBTDevCfg record(zel::config::FormatDeviceAddress(bda).c_str());
    std::strcpy(record.m_szName, "Mira's phone");
    ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  }
  // Waits (really, briefly) until the watched object has registered its callbacks.
  bool WaitForListener() {
    // Polls up to 10000 times with a real sleep of 1 ms, so it gives up after some ten seconds or
    // more. The sleep does not go through the manual clock, which stands still while this waits.
    for (int i = 0; i < 10000; ++i) {
      for (const auto& s : m_server->Sessions())
        if (!s.listening.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(InfoWatchTest, InfoShowsIdentityServicesAndStatesOfTheInitialisedObject) {
  SaveRecord();
  const Outcome r = Run({"info", kPhone});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_THAT(r.out, HasSubstr("NAME        Mira's phone\n"));
  EXPECT_THAT(r.out, HasSubstr("COMPUTER    WORKSTATION\n"));
  EXPECT_THAT(r.out, HasSubstr("INITIALIZE  CONFIG_SUCCESS (0)\n"));
  EXPECT_THAT(r.out, HasSubstr("SERVICE"));
  EXPECT_THAT(r.out, HasSubstr("disconnected"));
  // Uninitialised afterwards: nothing of it is left at the stack server.
  EXPECT_TRUE(m_server->Sessions().empty());
}

TEST_F(InfoWatchTest, InfoReportsTheStepThatStoppedAndFailsWithIt) {
  // No record has been saved in this test, so initialising stops at reading it. The INITIALIZE row
  // is still printed to the normal output, and the exit code reports the failure.
  const Outcome missingRecord = Run({"info", kPhone});
  EXPECT_EQ(missingRecord.code, kExitFailure);
  EXPECT_THAT(missingRecord.out, HasSubstr("INITIALIZE  HEADSET_CONFIG_ERRORREADINGCONFIG (10)\n"));
  const Outcome unpaired = Run({"info", "02:5a:11:c0:30:01"});
  EXPECT_EQ(unpaired.code, kExitFailure);
  EXPECT_THAT(unpaired.out, HasSubstr("CONFIG_ERROR_UNAUTHENTICATED_DEVICE (4)"));
}

TEST_F(InfoWatchTest, BadArgumentsAreUsageErrors) {
  // The first row spells out its type because the element type of the list is deduced from it; the
  // other rows are bare braces that convert to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"info"},
                                               {"info", "02:5a"},
                                               {"info", kPhone, "more"},
                                               {"watch"},
                                               {"watch", kPhone, "--for"},
                                               {"watch", kPhone, "--for", "-1"},
                                               {"watch", kPhone, kPhone}}) {
    const Outcome r = Run(args);
    EXPECT_EQ(r.code, kExitUsage) << args.size();
    EXPECT_THAT(r.err, HasSubstr("zelcfg: "));
  }
}

TEST_F(InfoWatchTest, WatchPrintsEachCallbackUntilItsTimeIsUp) {
  SaveRecord();
  // Has to be in place before the thread starts, so that the five seconds of the watch pass only
  // when the test advances the clock.
  zel::clock::ScopedManualClock clock;
  Outcome r;
  // r is written by this thread and read only after join, so it needs no lock.
  std::thread watch([&] { r = Run({"watch", kPhone, "--for", "5"}); });
  ASSERT_TRUE(WaitForListener());
  // Armed once it waits in its message loop.
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  sim::StackEvent event;
  event.kind = sim::StackEventKind::HeadsetStatus;
  event.address = kPhoneAddress;
  event.status = 0x81000006;
  m_server->Fire(event);
  // The event must be handed over before time moves on. Otherwise the watch could end first and
  // the service-status line would be missing.
  m_server->WaitIdle();
  // 5000 ms are the whole of "--for 5", so this one step ends the watch.
  clock.Advance(5000);
  watch.join();
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_THAT(r.out, HasSubstr("initialize CONFIG_SUCCESS (0)\n"));
  EXPECT_THAT(r.out, HasSubstr("watching 02:5a:11:c0:10:01 for 5 s\n"));
  EXPECT_THAT(r.out, HasSubstr("service-status 02:5a:11:c0:10:01 status 0x81000006\n"));
  EXPECT_THAT(r.out, HasSubstr("stopped\n"));
}

TEST_F(InfoWatchTest, WatchWithoutATimeEndsAtAnInterrupt) {
  Outcome r;
  // No record is saved here. Unlike info, watch still registers its callbacks, waits and ends with
  // success.
  std::thread watch([&] { r = Run({"watch", kPhone}); });
  ASSERT_TRUE(WaitForListener());
  // The interrupt is caught once the loop runs.
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  // Before the loop has its handler in place, SIGINT would have its default effect and end the
  // whole test process, hence the two waits above.
  std::raise(SIGINT);
  watch.join();
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_THAT(r.out, HasSubstr("(Ctrl-C ends)\n"));
  EXPECT_THAT(r.out, HasSubstr("stopped\n"));
}

}  // namespace
}  // namespace zelcfg
