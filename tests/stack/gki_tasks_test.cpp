// Task 0, its events, waits and timers driven by GKI_timer_tick, the lock and the exception
// record.
#include <chrono>
#include <cstring>

#include "platform/kernel/clock.h"
#include "stack/gki_state.h"
#include "stack/gki_ticker.h"
#include "tests/stack/gki_test_support.h"

namespace gki_test {
namespace {

constexpr UINT16 kProbe = 0x8000;  // a task-owned event bit, so a wait never blocks

class GkiTasksTest : public GkiTest {};

TEST_F(GkiTasksTest, TimersFireOnTheTicksOfTheirTable) {
  struct Case {
    const char* why;
    UINT8 timer;
    INT32 ticks;
    BOOL continuous;
    std::vector<bool> fired;  // per tick, from the first
  };
  const std::vector<Case> cases = {
      {"continuous, 0 counts as 1", 1, 0, TRUE, {true, true, true, true}},
      {"one-shot of 3", 2, 3, FALSE, {false, false, true, false, false, false}},
      {"continuous of 2", 0, 2, TRUE, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    std::vector<bool> got;
    StartTask([&] {
      GKI_start_task_timer(c.timer, c.ticks, c.continuous);
      const auto bit = static_cast<UINT16>(TIMER_0_EVT_MASK << c.timer);
      for (size_t t = 0; t < c.fired.size(); ++t) {
        GKI_timer_tick();
        GKI_send_event(0, kProbe);
        got.push_back((GKI_wait(kProbe | bit, 0) & bit) != 0);
      }
      GKI_stop_task_timer(c.timer);
    }).wait();
    EXPECT_EQ(got, c.fired) << c.why;
  }
}

TEST_F(GkiTasksTest, AWaitWithATimeOutAnswersZeroAfterItsTicksAndKeepsOtherEvents) {
  UINT16 timedOut = 0xFFFF, kept = 0;
  auto done = StartTask([&] {
    timedOut = GKI_wait(0x10, 5);
    kept = GKI_wait(0x01, 0);
  });
  ASSERT_TRUE(TaskWaits());
  GKI_send_event(0, 0x01);  // not wanted: the wait goes on
  for (int i = 0; i < 4; ++i) GKI_timer_tick();
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  GKI_timer_tick();
  done.wait();
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(kept, 0x01);
}

TEST_F(GkiTasksTest, AWaitWithoutAWakeUpEventAnswersAtOnce) {
  // The test thread is no task: it never made a wake-up event.
  EXPECT_EQ(GKI_wait(0x01, 0), 0);
}

TEST_F(GkiTasksTest, AFullMailboxEndsTheWaitAtOnceAndReadsBack) {
  void* buf = nullptr;
  UINT16 got = 0;
  void* read = nullptr;
  StartTask([&] {
    buf = GKI_getbuf(10);
    GKI_send_to_mailbox(0, 2, buf);
    got = GKI_wait(0x04, 0);
    read = GKI_read_mailbox(2);
    GKI_free_buf(read);
  }).wait();
  EXPECT_EQ(got, 0x04);
  EXPECT_EQ(read, buf);
  EXPECT_EQ(GKI_get_pool_used_count(0), 0);
}

TEST_F(GkiTasksTest, MessagesForNoMailboxOrADeadTaskAreFreed) {
  StartTask([] {}).wait();  // the task is dead once its body returned
  struct Case {
    const char* why;
    UINT8 task, mbox;
  } cases[] = {{"mailbox 4", 0, 4}, {"task 1", 1, 0}, {"a dead task", 0, 0}};
  for (const Case& c : cases) {
    void* buf = GKI_getbuf(10);
    ASSERT_NE(buf, nullptr);
    GKI_send_to_mailbox(c.task, c.mbox, buf);
    EXPECT_EQ(GKI_get_pool_used_count(0), 0) << c.why;
  }
}

TEST_F(GkiTasksTest, OtherTasksAreRefused) {
  EXPECT_EQ(GKI_create_task([](UINT32) {}, 1, "X", nullptr, 0), 1);
  EXPECT_EQ(GKI_send_event(1, 0x01), 1);
  EXPECT_STREQ(GKI_get_task_name(1), "");
  StartTask([] {}).wait();
  EXPECT_STREQ(GKI_get_task_name(0), "TEST");
}

TEST_F(GkiTasksTest, TimeStampsReadAsHoursMinutesSecondsAndHundredths) {
  struct Case {
    UINT32 ticks;
    const char* text;
  } cases[] = {
      {0, "00:00:00:00:"},
      {366100, "01:01:01:00:"},
      {8639999, "23:59:59:99:"},
      // Past 100 hours the tens of hours wrap instead of leaving the digits.
      {36000000 + 99, "00:00:00:99:"},
      {0xFFFFFFFF, "30:27:52:95:"},
  };
  for (const Case& c : cases) {
    char stamp[13];
    std::memset(stamp, 'x', sizeof stamp);
    EXPECT_STREQ(gki_detail::FormatTimeStamp(c.ticks, stamp), c.text) << c.ticks;
  }
  char stamp[13];
  GKI_get_time_stamp(stamp);
  EXPECT_EQ(std::strlen(stamp), 12u);
}

TEST_F(GkiTasksTest, TheTickCountsEveryTick) {
  const UINT32 before = GKI_get_tick_count();
  for (int i = 0; i < 7; ++i) GKI_timer_tick();
  EXPECT_EQ(GKI_get_tick_count() - before, 7u);
}

TEST_F(GkiTasksTest, TheFirstEightExceptionsAreRecordedAndEveryOneIsLogged) {
  for (UINT16 i = 0; i < 9; ++i) GKI_Exception(static_cast<UINT16>(0xFF00 + i), "m");
  EXPECT_EQ(GKI_get_exception_count(), 9);
  ASSERT_NE(GKI_get_exception(7), nullptr);
  EXPECT_EQ(GKI_get_exception(7)->type, 0xFF07);
  EXPECT_EQ(GKI_get_exception(8), nullptr);
  EXPECT_EQ(LogCount("GKI_Exception called with code: 65288"), 1u);  // the ninth
  const std::string longText(100, 'a');
  GKI_shutdown();
  GKI_init();
  GKI_Exception(1, longText.c_str());
  EXPECT_EQ(std::strlen(GKI_get_exception(0)->msg), 63u);
}

TEST(GkiLockTest, LockBeforeInitAndAfterShutdownIsHarmless) {
  GKI_lock();
  GKI_unlock();
  GKI_init();
  GKI_lock();
  GKI_lock();  // nests
  GKI_unlock();
  GKI_unlock();
  GKI_shutdown();
  GKI_lock();
  GKI_unlock();
  GKI_shutdown();  // twice: nothing
  GKI_init();
  EXPECT_NE(GKI_getbuf(1), nullptr);
  GKI_shutdown();
}

}  // namespace
}  // namespace gki_test

namespace gki_test {
namespace {

TEST_F(GkiTasksTest, AHostTickerTicksEveryTenMillisecondsOfTheClock) {
  zel::clock::ScopedManualClock clock;
  const UINT32 before = GKI_get_tick_count();
  {
    GkiTicker ticker;
    ASSERT_TRUE(ticker.Running());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
      clock.Advance(10);
      // The tick lands after the wait ends: wait for it before the next advance.
      for (int spin = 0; spin < 100000 && GKI_get_tick_count() - before < static_cast<UINT32>(i + 1); ++spin)
        std::this_thread::yield();
    }
  }
  EXPECT_EQ(GKI_get_tick_count() - before, 3u);
}

}  // namespace
}  // namespace gki_test
