// The world's state: resets and scopes isolate tests, readers get copies, and writers keep
// the rules (unique 48-bit addresses, an address that never changes under UpdateDevice).
#include "sim/world.h"

#include <gtest/gtest.h>

#include <thread>

#include "sim/default_scenario.h"

namespace sim {
namespace {

// Checks the world's stored state through its readers and writers. The process shares one world
// object, so a test either holds a ScopedWorld, which starts and leaves it empty, or calls
// ResetWorld itself. Comparing Snapshot with an empty or default Scenario checks the whole state
// at once, and writers report a refused change by returning false. Device builds the small named
// devices that the tests add.
RemoteDevice Device(Address address, std::string name = "device") {
  RemoteDevice d;
  d.address = address;
  d.name = std::move(name);
  return d;
}

TEST(WorldTest, ResetWorldLeavesNothingBehind) {
  World& world = TheWorld();
  ASSERT_TRUE(world.Load(DefaultScenario()));
  world.SetFault("sdp.fail", true);
  int calls = 0;
  world.Subscribe([&calls](const WorldEvent&) { ++calls; });

  ResetWorld();

  EXPECT_EQ(world.Snapshot(), Scenario{});
  EXPECT_EQ(&TheWorld(), &world) << "references to the world stay valid";
  world.AddDevice(Device(1));
  EXPECT_EQ(calls, 0) << "listeners of the old world are gone";
  // No ScopedWorld cleans up in this test, so the device added above would stay for the next one.
  ResetWorld();
}

TEST(WorldTest, ScopedWorldStartsAndEndsEmpty) {
  // State from before the scope: entering it must clear the world, not just leaving it.
  TheWorld().AddDevice(Device(7));
  {
    ScopedWorld world;
    EXPECT_TRUE(world->Devices().empty());
    EXPECT_TRUE((*world).AddDevice(Device(8)));
  }
  EXPECT_EQ(TheWorld().Snapshot(), Scenario{});
}

TEST(WorldTest, ReadersGetCopies) {
  ScopedWorld world;
  ASSERT_TRUE(world->Load(DefaultScenario()));
  std::vector<RemoteDevice> devices = world->Devices();
  // Only the local copies change; the snapshot below still equals the loaded scenario.
  devices[0].name = "changed";
  std::optional<LocalRadio> radio = world->Radio();
  radio->name = "changed";
  EXPECT_EQ(world->Snapshot(), DefaultScenario());
}

TEST(WorldTest, LoadRefusesDuplicateOrOversizedAddressesAndKeepsTheOldState) {
  ScopedWorld world;
  ASSERT_TRUE(world->Load(DefaultScenario()));
  Scenario duplicate;
  // The repeated address is not next to its twin, so comparing neighbours alone would miss it.
  duplicate.devices = {Device(1), Device(2), Device(1)};
  EXPECT_FALSE(world->Load(duplicate));
  Scenario oversized;
  // kAddressMask is the largest 48-bit address, so one more needs a 49th bit.
  oversized.devices = {Device(kAddressMask + 1)};
  EXPECT_FALSE(world->Load(oversized));
  // Refusal is all or nothing: no device of a rejected scenario gets in, and the old ones remain.
  EXPECT_EQ(world->Snapshot(), DefaultScenario());
}

TEST(WorldTest, AddDeviceKeepsAddressesUniqueAndWithin48Bits) {
  ScopedWorld world;
  EXPECT_TRUE(world->AddDevice(Device(kAddressMask, "first")));
  EXPECT_FALSE(world->AddDevice(Device(kAddressMask, "second")));
  EXPECT_FALSE(world->AddDevice(Device(kAddressMask + 1)));
  ASSERT_EQ(world->Devices().size(), 1u);
  EXPECT_EQ(world->Devices()[0].name, "first");
}

TEST(WorldTest, DevicesKeepTheOrderTheyWereAddedIn) {
  ScopedWorld world;
  // Order follows insertion, not address: 5, 3, 9 without 3 and then with 1 gives 5, 9, 1. The new
  // device goes to the end, not into the gap.
  for (Address a : {5, 3, 9}) world->AddDevice(Device(a));
  ASSERT_TRUE(world->RemoveDevice(3));
  world->AddDevice(Device(1));
  std::vector<Address> order;
  for (const auto& d : world->Devices()) order.push_back(d.address);
  EXPECT_EQ(order, (std::vector<Address>{5, 9, 1}));
}

TEST(WorldTest, UpdateDeviceChangesInPlaceButNeverTheAddress) {
  ScopedWorld world;
  world->AddDevice(Device(4));
  EXPECT_TRUE(world->UpdateDevice(4, [](RemoteDevice& d) {
    d.trusted = true;
    // This write is undone, because the address is what a device is looked up by: 4 still finds it
    // and 99 finds nothing.
    d.address = 99;
  }));
  ASSERT_TRUE(world->Device(4).has_value());
  EXPECT_TRUE(world->Device(4)->trusted);
  EXPECT_FALSE(world->Device(99).has_value());
  // For an unknown address the callback must not run at all.
  EXPECT_FALSE(world->UpdateDevice(99, [](RemoteDevice&) { ADD_FAILURE() << "ran for nobody"; }));
}

// A missing target gives false and creates nothing, which the empty snapshot at the end confirms.
TEST(WorldTest, WritersOnUnknownDevicesOrNoRadioReportFalse) {
  ScopedWorld world;
  EXPECT_FALSE(world->RemoveDevice(1));
  EXPECT_FALSE(world->SetConnected(1, true));
  EXPECT_FALSE(world->CompletePairing(1, true));
  EXPECT_FALSE(world->SetRadioPower(true));
  EXPECT_EQ(world->Snapshot(), Scenario{});
}

TEST(WorldTest, SetRadioReplacesOrRemovesTheRadio) {
  ScopedWorld world;
  LocalRadio radio;
  radio.address = 0x1234;
  radio.name = "bench";
  world->SetRadio(radio);
  EXPECT_EQ(world->Radio(), radio);
  // An empty optional removes the radio, after which SetRadioPower would have nothing to switch.
  world->SetRadio(std::nullopt);
  EXPECT_FALSE(world->Radio().has_value());
}

TEST(WorldTest, FaultsAreSetReadAndCleared) {
  ScopedWorld world;
  world->SetFault("obex.code", std::int64_t{0xC3});
  world->SetFault("modem.answer", std::string("BUSY"));
  // Setting a name again replaces its value, so one entry remains for modem.answer.
  world->SetFault("modem.answer", std::string("NO CARRIER"));
  EXPECT_EQ(world->Fault("obex.code"), FaultValue(std::int64_t{0xC3}));
  EXPECT_EQ(world->Fault("modem.answer"), FaultValue(std::string("NO CARRIER")));
  EXPECT_FALSE(world->Fault("absent").has_value());
  world->ClearFault("obex.code");
  // Clearing a fault that was never set is harmless.
  world->ClearFault("absent");
  EXPECT_FALSE(world->Fault("obex.code").has_value());
  EXPECT_EQ(world->Snapshot().faults.size(), 1u);
}

TEST(WorldTest, ConcurrentWritersAndReadersSeeAConsistentWorld) {
  ScopedWorld world;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &world] {
      for (int i = 0; i < kPerThread; ++i) {
        // Each thread has its own range, so no add is refused as a duplicate: thread 2 uses 2000
        // to 2049, and thread 0 starts at address 0.
        const Address a = static_cast<Address>(t * 1000 + i);
        world->AddDevice(Device(a));
        world->SetConnected(a, true);
        // Reads a copy while other threads write; a half-added device would show up with an empty
        // name.
        for (const auto& d : world->Devices()) ASSERT_FALSE(d.name.empty());
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto devices = world->Devices();
  // 4 * 50 = 200 devices: a lost update would leave fewer.
  EXPECT_EQ(devices.size(), static_cast<size_t>(kThreads * kPerThread));
  for (const auto& d : devices) EXPECT_TRUE(d.connected);
}

}  // namespace
}  // namespace sim
