// The built-in scenario: a radio, a paired phone and headset with the expected services, one
// unpaired device in range, and SDP records whose encoding holds together.
#include "sim/default_scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "sim/scenario_limits.h"
#include "sim/world.h"

namespace sim {
namespace {
using ::testing::UnorderedElementsAreArray;

// Checks the built-in scenario as data, and once by loading it into a world. The two class values
// serve as keys by which FindByClass picks out the phone and the headset. ElementEnd and Contains
// then examine the raw SDP attribute bytes: the first proves that the nested lengths add up, the
// second that an expected run of bytes is present. A change to the scenario's devices or services
// has to be matched by the expected lists here.
constexpr std::uint32_t kSmartphoneClass = 0x5A020C;
constexpr std::uint32_t kHeadsetClass = 0x240404;

// Returns a pointer into s.devices, or null without a match, so the scenario must outlive the
// result; callers keep it in a named variable.
const RemoteDevice* FindByClass(const Scenario& s, std::uint32_t classOfDevice) {
  for (const auto& d : s.devices) {
    if (d.classOfDevice == classOfDevice) return &d;
  }
  return nullptr;
}

std::vector<std::uint16_t> Uuids(const RemoteDevice& d) {
  std::vector<std::uint16_t> uuids;
  for (const auto& s : d.services) uuids.push_back(s.uuid16);
  return uuids;
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Walks one SDP data element of the kinds these records use (uint8/16/32, UUID16, text and
// sequences with a one-byte length); the index just past it, or npos when it does not fit.
size_t ElementEnd(const std::vector<std::uint8_t>& e, size_t at) {
  constexpr size_t npos = std::string::npos;
  if (at >= e.size()) return npos;
  size_t end = npos;
  switch (e[at]) {
    case 0x08: end = at + 2; break;
    case 0x09: case 0x19: end = at + 3; break;
    case 0x0A: end = at + 5; break;
    // The length byte counts what follows the two-byte head. For 35 03 19 11 05 at index 0, the
    // end is 0 + 2 + 3 = 5.
    case 0x25: case 0x35: end = at + 1 < e.size() ? at + 2 + e[at + 1] : npos; break;
    default: return npos;
  }
  // npos is the largest size_t, so this one test catches both a missing length byte and an element
  // that runs past the buffer.
  if (end > e.size()) return npos;
  if (e[at] == 0x35) {
    // The children must end exactly where the sequence does. In 35 03 19 11 05 the inner element
    // starts at 2 and ends at 5, which closes the loop.
    for (size_t inner = at + 2; inner != end;) {
      inner = ElementEnd(e, inner);
      // Catches npos as well as a child that fits the buffer but overruns its parent; without it
      // the loop could step past end and miss it.
      if (inner > end) return npos;
    }
  }
  return end;
}

TEST(DefaultScenarioTest, HasAPoweredConnectableRadio) {
  const Scenario s = DefaultScenario();
  ASSERT_TRUE(s.radio.has_value());
  EXPECT_TRUE(s.radio->poweredOn);
  EXPECT_TRUE(s.radio->connectable);
  EXPECT_FALSE(s.radio->name.empty());
  EXPECT_NE(s.radio->address, 0u);
}

TEST(DefaultScenarioTest, HasAPairedSmartphoneWithItsServices) {
  const Scenario s = DefaultScenario();
  const RemoteDevice* phone = FindByClass(s, kSmartphoneClass);
  ASSERT_NE(phone, nullptr);
  EXPECT_TRUE(phone->paired);
  EXPECT_TRUE(phone->remembered);
  EXPECT_THAT(Uuids(*phone), UnorderedElementsAreArray<std::uint16_t>(
                                 {0x1103, 0x1105, 0x1106, 0x111F, 0x112F, 0x1132}));
}

TEST(DefaultScenarioTest, HasAPairedHeadsetWithItsServices) {
  const Scenario s = DefaultScenario();
  const RemoteDevice* headset = FindByClass(s, kHeadsetClass);
  ASSERT_NE(headset, nullptr);
  EXPECT_TRUE(headset->paired);
  EXPECT_THAT(Uuids(*headset), UnorderedElementsAreArray<std::uint16_t>({0x1108, 0x111E, 0x110B}));
}

TEST(DefaultScenarioTest, HasExactlyOneUnpairedDeviceBesides) {
  const Scenario s = DefaultScenario();
  // With the phone and the headset both paired, a total of three leaves one other device.
  ASSERT_EQ(s.devices.size(), 3u);
  EXPECT_EQ(std::count_if(s.devices.begin(), s.devices.end(),
                          [](const RemoteDevice& d) { return !d.paired && !d.remembered; }),
            1);
}

TEST(DefaultScenarioTest, KeepsTheRulesAScenarioFileMustKeep) {
  const Scenario s = DefaultScenario();
  // Starts with the radio's address, so a device that reuses it fails just like two devices
  // sharing one.
  std::set<Address> addresses{s.radio->address};
  for (const auto& d : s.devices) {
    EXPECT_TRUE(addresses.insert(d.address).second) << FormatAddress(d.address);
    EXPECT_LE(d.address, kAddressMask);
    EXPECT_LE(d.name.size(), kMaxDeviceNameBytes);
    EXPECT_FALSE(d.name.empty());
    for (const auto& svc : d.services) {
      // Exactly one of the two must be set: a service listens either on an RFCOMM channel or on a
      // PSM.
      EXPECT_TRUE((svc.rfcommChannel != 0) != (svc.psm != 0)) << svc.name;
      EXPECT_LE(svc.rfcommChannel, 30);
    }
  }
  ScopedWorld world;
  EXPECT_TRUE(world->Load(s));
  // Equality shows that loading neither drops nor adjusts anything in the scenario.
  EXPECT_EQ(world->Snapshot(), s);
}

TEST(DefaultScenarioTest, EachServiceHasARecordNamingItsClassAndWhereItListens) {
  for (const auto& d : DefaultScenario().devices) {
    for (const auto& svc : d.services) {
      SCOPED_TRACE(d.name + " / " + svc.name);
      const auto& attrs = svc.sdpAttributes;
      ASSERT_EQ(attrs.count(0x0000), 1u);
      // One type byte and four value bytes make up a 32-bit integer element.
      EXPECT_EQ(attrs.at(0x0000).size(), 5u);
      EXPECT_EQ(attrs.at(0x0001), (std::vector<std::uint8_t>{
                                      0x35, 0x03, 0x19, static_cast<std::uint8_t>(svc.uuid16 >> 8),
                                      static_cast<std::uint8_t>(svc.uuid16)}));
      for (const auto& [id, value] : attrs) {
        // Ending short of the value's size fails too, so trailing bytes are not tolerated.
        EXPECT_EQ(ElementEnd(value, 0), value.size()) << "attribute " << id;
      }
      const auto& protocols = attrs.at(0x0004);
      if (svc.rfcommChannel != 0) {
        EXPECT_TRUE(Contains(protocols, {0x19, 0x00, 0x03, 0x08, svc.rfcommChannel}));
      } else {
        // The PSM is a 16-bit integer with its high byte first, where the RFCOMM channel above
        // takes a single byte.
        EXPECT_TRUE(Contains(protocols, {0x19, 0x01, 0x00, 0x09,
                                         static_cast<std::uint8_t>(svc.psm >> 8),
                                         static_cast<std::uint8_t>(svc.psm)}));
      }
      // The text element has a one-byte length, so this form holds for names of up to 255 bytes.
      std::vector<std::uint8_t> name{0x25, static_cast<std::uint8_t>(svc.name.size())};
      name.insert(name.end(), svc.name.begin(), svc.name.end());
      EXPECT_EQ(attrs.at(0x0100), name);
    }
  }
}

TEST(DefaultScenarioTest, ObexServicesNameObexInTheirProtocolStack) {
  const std::set<std::uint16_t> obex{0x1105, 0x1106, 0x112F, 0x1132};
  for (const auto& d : DefaultScenario().devices) {
    for (const auto& svc : d.services) {
      // Comparing two booleans checks both directions: the listed services must name OBEX, and the
      // others must not.
      EXPECT_EQ(Contains(svc.sdpAttributes.at(0x0004), {0x19, 0x00, 0x08}),
                obex.contains(svc.uuid16))
          << svc.name;
    }
  }
}

}  // namespace
}  // namespace sim
