// The stack driver's search: which records and attributes it answers, and each value in the
// discovery database's own form.
#include "sim/driver_sdp_search.h"

#include <gtest/gtest.h>

#include "tests/sim/sdp_test_bytes.h"

namespace {
using sim_test::HexBytes;
using Bytes = std::vector<std::uint8_t>;

// Makes one service per element, in the same order, with only its SDP attributes set; an empty
// attribute set still makes a service. The list is taken by value so that each record can be moved
// out of it.
sim::RemoteDevice DeviceWith(std::vector<sim::SdpAttributes> records) {
  sim::RemoteDevice d;
  for (auto& r : records) {
    sim::Service s;
    s.sdpAttributes = std::move(r);
    d.services.push_back(std::move(s));
  }
  return d;
}

// The element is in wire form, descriptor byte first and numbers big-endian. lengthAndType holds
// the type in its top hex digit and the value's byte count in the rest, so 0x1002 is type 1 with 2
// bytes. Rows marked "-" put 0 there, which is not compared because the test returns first.
struct ValueCase {
  const char* element;
  std::uint16_t lengthAndType;
  const char* value;  // "-": the attribute is left out
};

class DriverValueTest : public ::testing::TestWithParam<ValueCase> {};

// Attribute 0x0000 goes in front of the one under test, so the record still exists when the value
// is left out. Results are linked by index: firstAttribute leads to the handle, and its next leads
// to 0x0300 or to kNoDriverSdpNode.
TEST_P(DriverValueTest, IsInTheDatabaseForm) {
  const ValueCase& c = GetParam();
  const auto result = sim::DriverSdpSearch(DeviceWith({{{0x0000, HexBytes("0a 00 01 00 00")}, {0x0300, HexBytes(c.element)}}}),
                                           {}, {});
  ASSERT_EQ(result.records.size(), 1u);
  const sim::DriverSdpAttribute& handle = result.attributes[static_cast<size_t>(result.records[0].firstAttribute)];
  if (std::string(c.value) == "-") {
    EXPECT_EQ(handle.next, sim::kNoDriverSdpNode);
    return;
  }
  // Has to stop the test on failure, because the index is used as a subscript straight after.
  ASSERT_NE(handle.next, sim::kNoDriverSdpNode);
  const sim::DriverSdpAttribute& a = result.attributes[static_cast<size_t>(handle.next)];
  EXPECT_EQ(a.id, 0x0300);
  EXPECT_EQ(a.lengthAndType, c.lengthAndType);
  EXPECT_EQ(a.value, HexBytes(c.value));
}

// Integers of 2 and 4 bytes are turned round (12 34 becomes 34 12), while the 8-byte one keeps its
// order. A UUID takes its shortest form: 00 00 11 05, alone or on the Bluetooth base UUID, shrinks
// to 05 11, but 00 01 11 05 needs 4 bytes. The row ending in fc is off the base, so it stays at 16
// bytes in wire order.
INSTANTIATE_TEST_SUITE_P(
    Elements, DriverValueTest,
    ::testing::Values(ValueCase{"08 07", 0x1001, "07"}, ValueCase{"09 12 34", 0x1002, "34 12"},
                      ValueCase{"0a 01 02 03 04", 0x1004, "04 03 02 01"},
                      ValueCase{"0b 01 02 03 04 05 06 07 08", 0x1008, "01 02 03 04 05 06 07 08"},
                      ValueCase{"11 ff fe", 0x2002, "fe ff"}, ValueCase{"19 11 05", 0x3002, "05 11"},
                      ValueCase{"1a 00 00 11 05", 0x3002, "05 11"}, ValueCase{"1a 00 01 11 05", 0x3004, "05 11 01 00"},
                      ValueCase{"1c 00 00 11 05 00 00 10 00 80 00 00 80 5f 9b 34 fb", 0x3002, "05 11"},
                      ValueCase{"1c 00 01 11 05 00 00 10 00 80 00 00 80 5f 9b 34 fb", 0x3004, "05 11 01 00"},
                      ValueCase{"1c 12 34 56 78 00 00 10 00 80 00 00 80 5f 9b 34 fc", 0x3010,
                                "12 34 56 78 00 00 10 00 80 00 00 80 5f 9b 34 fc"},
                      ValueCase{"1b 01 02 03 04 05 06 07 08", 0, "-"}, ValueCase{"25 03 61 62 63", 0x4003, "61 62 63"},
                      ValueCase{"45 02 61 62", 0x8002, "61 62"}, ValueCase{"28 01", 0x5001, "01"},
                      ValueCase{"29 01 00", 0, "-"}, ValueCase{"00", 0x0000, ""}));

TEST(DriverSdpSearchTest, SequencesBecomeChildrenAndDeepOnesAreLeftOut) {
  // A sequence holding a UUID and sequences nested down to depth 5, which holds a UUID.
  const Bytes value = HexBytes("35 10 19 11 05 35 0b 35 09 35 07 35 05 35 03 19 00 01");
  const auto result = sim::DriverSdpSearch(DeviceWith({{{0x0001, value}}}), {}, {});
  ASSERT_EQ(result.records.size(), 1u);
  int at = result.records[0].firstAttribute;
  const sim::DriverSdpAttribute& top = result.attributes[static_cast<size_t>(at)];
  EXPECT_TRUE(top.HasChildren());
  // Type 6 with 0x10 = 16 content bytes: 3 for the UUID and 13 for the nested sequence, counted as
  // on the wire although the innermost part is left out.
  EXPECT_EQ(top.lengthAndType, 0x6010);
  const sim::DriverSdpAttribute& uuid = result.attributes[static_cast<size_t>(top.firstChild)];
  EXPECT_EQ(uuid.value, HexBytes("05 11"));
  // Starts at 1 for the top sequence, then adds one each for 35 0b, 35 09, 35 07 and 35 05, which
  // makes 5. The last of these has no child, since 35 03 was dropped.
  int depth = 1;
  for (at = uuid.next; at != sim::kNoDriverSdpNode; at = result.attributes[static_cast<size_t>(at)].firstChild) ++depth;
  EXPECT_EQ(depth, 5);  // the sequences at depths 1 to 4 stay; the one at depth 5 goes with its UUID
}

TEST(DriverSdpSearchTest, RecordsHoldEveryUuidAskedAndOnlyTheAttributesAsked) {
  const sim::SdpAttributes push = {{0x0001, HexBytes("35 03 19 11 05")}, {0x0100, HexBytes("25 01 50")}};
  const sim::SdpAttributes ftp = {{0x0001, HexBytes("35 06 19 11 06 19 11 05")}, {0x0100, HexBytes("25 01 46")}};
  const sim::RemoteDevice d = DeviceWith({push, {}, ftp});
  EXPECT_EQ(sim::DriverSdpSearch(d, {}, {}).records.size(), 2u);  // the empty record is none
  EXPECT_EQ(sim::DriverSdpSearch(d, {sim::SdpUuidFromShort(0x1105)}, {}).records.size(), 2u);
  // Both UUIDs must be in the same record, so only ftp matches; push has 0x1105 alone. The search
  // looks at attribute 0x0001 even though only 0x0100 is asked for and returned, and the 'F'
  // (0x46) shows which record it came from.
  const auto both = sim::DriverSdpSearch(d, {sim::SdpUuidFromShort(0x1105), sim::SdpUuidFromShort(0x1106)}, {0x0100});
  ASSERT_EQ(both.records.size(), 1u);
  const sim::DriverSdpAttribute& name = both.attributes[static_cast<size_t>(both.records[0].firstAttribute)];
  EXPECT_EQ(name.id, 0x0100);
  EXPECT_EQ(name.value, Bytes{'F'});
  EXPECT_EQ(name.next, sim::kNoDriverSdpNode);
}

// The sequence at 0x0001 claims 9 bytes but has 2. The handle before it is kept, while the name at
// 0x0100 is lost with it, although its own bytes are well formed.
TEST(DriverSdpSearchTest, AValueThatDoesNotDecodeEndsItsRecord) {
  const auto result = sim::DriverSdpSearch(
      DeviceWith({{{0x0000, HexBytes("0a 00 01 00 00")}, {0x0001, HexBytes("35 09 19 11")}, {0x0100, HexBytes("25 01 50")}}}),
      {}, {});
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.attributes[static_cast<size_t>(result.records[0].firstAttribute)].next, sim::kNoDriverSdpNode);
}

}  // namespace
