// The bounded record log: order, the bound, clearing, and appends from several threads.
#include "platform/kernel/bounded_record_log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks that the log keeps the oldest records and refuses new ones once full, that Clear makes
// room again, and that concurrent appends lose nothing.
TEST(BoundedRecordLog, KeepsOrderAndDropsRecordsPastTheBound) {
  zel::kernel::BoundedRecordLog<std::string, 3> log;
  for (const char* text : {"a", "b", "c", "d"}) log.Add(text);
  EXPECT_EQ(log.Records(), (std::vector<std::string>{"a", "b", "c"}));
  log.Clear();
  EXPECT_TRUE(log.Records().empty());
  log.Add("e");
  EXPECT_EQ(log.Records(), (std::vector<std::string>{"e"}));
}

TEST(BoundedRecordLog, AppendsFromSeveralThreadsAreAllKept) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 100;
  // The bound is exactly the 4 * 100 = 400 appends, so a smaller count means a lost record, and
  // one more Add must change nothing.
  zel::kernel::BoundedRecordLog<int, kThreads * kPerThread> log;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log] {
      for (int i = 0; i < kPerThread; ++i) log.Add(i);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(log.Records().size(), static_cast<size_t>(kThreads * kPerThread));
  log.Add(-1);
  EXPECT_EQ(log.Records().size(), static_cast<size_t>(kThreads * kPerThread));
}

}  // namespace
