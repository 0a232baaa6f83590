// The device-type table: which service entries allow the Windows device, matched by GUID and,
// when asked, by exact name; bounded at 32 rows.
#include "stack/device_type_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/test_registry.h"
#include "platform/text/format.h"

namespace zel::stack::testing {
namespace {

// Seeds service rows into a test registry, then asks UseMsDevice about a GUID and an optional name
// and checks the 1 or 0 that comes back. The rows live in the process-wide devTypeTable, which is
// filled from the registry by the first query after a reset. A test must therefore seed before it
// asks, and the fixture resets the table before and after each test.
constexpr GUID kSerial = {0x00001101, 0, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr GUID kHeadset = {0x00001108, 0, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

// Number 1 becomes key "0001". The flag is the inverse of the answer: doNotUse 1 makes UseMsDevice
// give 0. UUID is the same in each row, even the headset's.
std::string Entry(int number, const char* guid, const char* name, int doNotUse) {
  return zel::text::FormatA(
      "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Services\\%04d]\r\n\"UUID\"=dword:00001101\r\n"
      "\"GUID\"=\"%s\"\r\n\"Name\"=\"%s\"\r\n\"DoNotUseMicrosoftDevice\"=dword:%08x\r\n\r\n",
      number, guid, name, doNotUse);
}

class DeviceTypeTableTest : public ::testing::Test {
 protected:
  void SetUp() override { RebuildDeviceTypeTableForTest(); }
  void TearDown() override { RebuildDeviceTypeTableForTest(); }
  // The header makes the rows a complete registry script. A failed assert leaves only this helper,
  // not the calling test.
  void Seed(const std::string& entries) { ASSERT_EQ(m_registry.Import(kHeader + entries), ERROR_SUCCESS); }
  registry::ScopedTestRegistry m_registry;
};

TEST_F(DeviceTypeTableTest, AnEmptyTableAllowsEveryWindowsDevice) {
  EXPECT_EQ(UseMsDevice(kSerial, nullptr), 1);
  EXPECT_EQ(UseMsDevice(kSerial, u"COM"), 1);
  EXPECT_EQ(devTypeTable.m_dwCount, 0u);
}

TEST_F(DeviceTypeTableTest, TheFirstMatchingRowDecides) {
  Seed(Entry(1, "{00001101-0000-1000-8000-00805F9B34FB}", "Serial A", 1) +
       Entry(2, "{00001101-0000-1000-8000-00805F9B34FB}", "Serial B", 0) +
       Entry(3, "{00001108-0000-1000-8000-00805F9B34FB}", "Headset", 0));
  // "Serial B" passes over row 1 because the name differs and reaches row 2, whose flag 0 gives 1.
  const struct {
    GUID guid;
    const char16_t* name;
    BOOL use;
  } cases[] = {
      {kSerial, nullptr, 0},        // any name: the first serial row says no
      {kSerial, u"Serial A", 0},
      {kSerial, u"Serial B", 1},
      {kSerial, u"serial a", 1},    // names match exactly
      {kSerial, u"Other", 1},       // no row has that name
      {kHeadset, nullptr, 1},
      {GUID{0x1234, 0, 0, {}}, nullptr, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(UseMsDevice(c.guid, c.name), c.use) << (c.name ? "named" : "unnamed");
  EXPECT_EQ(devTypeTable.m_dwCount, 3u);
}

TEST_F(DeviceTypeTableTest, TheTableIsBuiltOnceAndHoldsAtMost32Rows) {
  std::string entries;
  for (int i = 1; i <= 40; ++i)
    entries += Entry(i, "{00001108-0000-1000-8000-00805F9B34FB}", i == 40 ? "Last" : "Headset", i == 40 ? 1 : 0);
  Seed(entries);
  EXPECT_EQ(UseMsDevice(kHeadset, u"Last"), 1) << "the 40th entry is beyond the table";
  EXPECT_EQ(devTypeTable.m_dwCount, 32u);
  // Rewrites row 1 in the registry only, so the built table still answers 1 until the reset below.
  Seed(Entry(1, "{00001108-0000-1000-8000-00805F9B34FB}", "Headset", 1));
  EXPECT_EQ(UseMsDevice(kHeadset, u"Headset"), 1) << "a change after the build is not seen";
  RebuildDeviceTypeTableForTest();
  EXPECT_EQ(UseMsDevice(kHeadset, u"Headset"), 0);
}

}  // namespace
}  // namespace zel::stack::testing
