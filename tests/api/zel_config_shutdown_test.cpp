// Uninitialize against callbacks on other threads: a callback that is running or arrives
// while the instance shuts down is ignored, and nothing it could reach is used after release.
#include <atomic>
#include <thread>

#include "api/trampolines.h"
#include "platform/kernel/clock.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

class ShutdownTest : public ApiTest {
 protected:
  // Callbacks are set once Initialize has succeeded. The recorder is held by reference in the
  // test, so it must outlive the instance returned here.
  std::unique_ptr<ZELConfig> Armed(StatusRecorder& recorder) {
    auto config = std::make_unique<ZELConfig>(kPhone);
    EXPECT_EQ(config->Initialize(), CONFIG_SUCCESS);
    config->SetCallbacks(recorder.Callback(), UserData(1), nullptr, UserData());
    return config;
  }
  void FireLocalService(std::uint16_t uuid) {
    sim::StackEvent e;
    e.kind = sim::StackEventKind::LocalServiceState;
    // The address is set both on the event and on the service it carries, so the two name the same
    // device.
    e.address = kPhone;
    e.service.address = kPhone;
    e.service.uuid16 = uuid;
    m_server->Fire(e);
  }
  StatusRecorder m_recorder;
};

TEST_F(ShutdownTest, UninitializeEndsTheSettlingWaitOfALocalServiceCallbackAndNothingFollows) {
  SaveDeviceRecord(kPhone, "device");
  // The fixture's clock is released first, so that it doesn't overlap with the manual one
  // installed on the next line.
  m_clock.reset();
  zel::clock::ScopedManualClock clock;  // moves only when told: the callback stays in its wait
  auto config = Armed(m_recorder);
  FireLocalService(0x1108);
  // Uninitialize must meet a callback that is inside its wait. Without this step it could run
  // before the callback arrives, and the test would prove nothing.
  ASSERT_TRUE(zel::clock::WaitForTimedWaiters(1));
  const size_t queries = m_server->Calls(sim::StackOp::GapGetApplicationState).size();
  // Time doesn't move in this test, so the wait can't run out by itself: it is the shutdown that
  // ends it. The woken callback must then neither query the stack nor report a status.
  config->Uninitialize();
  m_server->WaitIdle();
  EXPECT_EQ(m_server->Calls(sim::StackOp::GapGetApplicationState).size(), queries);
  EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ShutdownTest, CallbacksRacingUninitializeOnOtherThreadsAreIgnoredAfterItReturns) {
  SaveDeviceRecord(kPhone, "device");
  // Threads interleave differently on each run, so the race is repeated, with a new recorder each
  // round to keep the counts apart.
  for (int round = 0; round < 25; ++round) {
    StatusRecorder recorder;
    auto config = Armed(recorder);
    // The direct thread passes this index instead of a pointer, so it can go on calling after the
    // instance is destroyed.
    const DWORD index = config->InstanceIndex();
    std::atomic<bool> stop{false};
    // Kind 0 calls the trampoline on its own thread, while kinds 1 and 2 send headset and local
    // service events through the server.
    auto hammer = [&](int kind) {
      Bda bda = ToBda(kPhone);
      DEV_CLASS devClass = {};
      BD_NAME name = {};
      while (!stop.load()) {
        if (kind == 0) {
          HSPStateChangeCallbackExt(IndexAsUserData(index), bda.data(), devClass, name, 0, 0);
        } else {
          sim::StackEvent e;
          e.kind = kind == 1 ? sim::StackEventKind::HeadsetStatus : sim::StackEventKind::LocalServiceState;
          e.address = kPhone;
          e.service.address = kPhone;
          e.service.uuid16 = 0x110A;
          m_server->Fire(e);
        }
        std::this_thread::yield();
      }
    };
    std::thread direct(hammer, 0);
    std::thread viaServer(hammer, 1);
    std::thread settling(hammer, 2);
    // At least one callback must have got through, or the later silence would say nothing about
    // Uninitialize.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count() > 0; }));
    config->Uninitialize();
    // Read while the three threads are still firing. From here on the count must not grow.
    const size_t afterUninitialize = recorder.Count();
    config.reset();
    // Gives the threads time to fire at an instance that no longer exists.
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    stop = true;
    direct.join();
    viaServer.join();
    settling.join();
    // The order matters: once the threads have joined no new events appear, and the drained queue
    // then makes the final count complete.
    m_server->WaitIdle();
    EXPECT_EQ(recorder.Count(), afterUninitialize) << "round " << round;
  }
}

}  // namespace
}  // namespace api_test
