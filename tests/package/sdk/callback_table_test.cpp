// The callback table on real threads: a clear waits for a handler running elsewhere, returns
// at once from inside a handler, and nothing runs after it returns.
#include "package/sdk/callback_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace zel::package::sdk {
namespace {
using Kind = sim::StackEventKind;
// Limit for waits that should succeed. A passing run stops waiting as soon as the result is ready,
// so the length costs nothing.
constexpr auto kBound = std::chrono::seconds(10);

TEST(CallbackTableTest, DeliversToTheKindsHandlerOnly) {
  CallbackTable table;
  int reset = 0, vr = 0;
  table.Set(Kind::ConfigReset, [&](const sim::StackEvent&) { ++reset; });
  table.Set(Kind::VrStatus, [&](const sim::StackEvent& e) { vr += static_cast<int>(e.status); });
  table.Deliver({.kind = Kind::VrStatus, .status = 4});
  table.Deliver({.kind = Kind::DiscoveryEvent});
  // The second VrStatus event comes after this clear, so vr stays at 4 instead of reaching 8,
  // while the ConfigReset handler still runs.
  table.Clear(Kind::VrStatus);
  table.Deliver({.kind = Kind::VrStatus, .status = 4});
  table.Deliver({.kind = Kind::ConfigReset});
  EXPECT_EQ(reset, 1);
  EXPECT_EQ(vr, 4);
}

// The two promises fix the order: the handler reports that it has started, then stays parked until
// the test releases it.
TEST(CallbackTableTest, ClearWaitsForAHandlerRunningOnAnotherThread) {
  CallbackTable table;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  table.Set(Kind::ConfigReset, [&](const sim::StackEvent&) {
    entered.set_value();
    released.wait();
    finished = true;
  });
  std::thread delivery([&] { table.Deliver({.kind = Kind::ConfigReset}); });
  ASSERT_EQ(entered.get_future().wait_for(kBound), std::future_status::ready);

  auto clearing = std::async(std::launch::async, [&] {
    table.ClearAll();
    // Read straight after ClearAll returns, so true means the clear outlasted the handler.
    return finished.load();
  });
  // A slow thread start would also time out here, so the flag checked below is the decisive proof.
  EXPECT_EQ(clearing.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  release.set_value();
  ASSERT_EQ(clearing.wait_for(kBound), std::future_status::ready);
  EXPECT_TRUE(clearing.get());  // the handler had finished before the clear returned
  delivery.join();
}

// Delivery runs on its own thread so that a clear waiting for its own handler shows up as a missed
// deadline. The second event finds no handler, which keeps runs at 1.
TEST(CallbackTableTest, ClearFromInsideAHandlerReturnsAtOnce) {
  CallbackTable table;
  int runs = 0;
  table.Set(Kind::ConfigReset, [&](const sim::StackEvent&) {
    ++runs;
    table.Clear(Kind::ConfigReset);
    table.ClearAll();
  });
  auto delivery = std::async(std::launch::async, [&] {
    table.Deliver({.kind = Kind::ConfigReset});
    table.Deliver({.kind = Kind::ConfigReset});
  });
  ASSERT_EQ(delivery.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zel::package::sdk
