// The SDK's records: the constructor leaves no stale byte, and a record filled from the
// server's answer has each field at the offset its readers use, with texts cut safely.
#include "package/sdk/service_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zel::package::sdk {
namespace {

// Fills the SDK's records from simulated stack data and checks them as raw bytes at fixed offsets
// instead of through their members. A member that moves still compiles, so reading by number is
// what makes a layout change fail here. Bytes gives that view without copying, so its pointer is
// good for as long as the record lives.
const BYTE* Bytes(const void* p) { return static_cast<const BYTE*>(p); }

TEST(ServiceRecordTest, ConstructorZeroesEveryByteTheAddressToo) {
  alignas(tBT_SERVICE_INFO) BYTE storage[sizeof(tBT_SERVICE_INFO)];
  // The pattern is nonzero, so a byte that the constructor skips, padding included, is found by
  // the loop below.
  std::memset(storage, 0xA5, sizeof storage);
  auto* record = new (storage) tBT_SERVICE_INFO();
  for (size_t i = 0; i < sizeof storage; ++i) ASSERT_EQ(storage[i], 0) << "byte " << i;
  record->~tBT_SERVICE_INFO();
}

TEST(ServiceRecordTest, FilledFieldsSitAtTheirOffsets) {
  sim::StackServiceInfo info;
  info.address = 0x0011223344AB;
  info.deviceName = "Phone";
  info.uuid16 = 0x1106;
  info.name = "OBEX File Transfer";
  info.state = 2;
  info.connectionData = "COM5";
  info.psm = 0x1001;
  info.rfcommChannel = 7;
  info.sdpAttributes = {{0x0001, {0x35, 0x03, 0x19, 0x11, 0x06}}};
  tBT_SERVICE_INFO record;
  FillServiceRecord(info, &record);
  const BYTE* b = Bytes(&record);

  EXPECT_STREQ(reinterpret_cast<const char*>(b + 4), "OBEX File Transfer");
  DWORD data1 = 0;
  // Offset 105 is not a multiple of four, so the value is copied out instead of read through a
  // DWORD pointer.
  std::memcpy(&data1, b + 105, 4);
  EXPECT_EQ(data1, 0x1106u);
  // Ties the bare number to the member: the GUID starts at 105, and its remaining twelve bytes at
  // 109.
  EXPECT_EQ(b + 105 + 4, Bytes(&record.guidServiceClass) + 4);
  const BYTE base[] = {0x00, 0x00, 0x00, 0x10, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
  EXPECT_EQ(std::memcmp(b + 109, base, sizeof base), 0);
  EXPECT_NE(b[121] | b[122], 0);  // the attribute block has a length
  EXPECT_EQ(b[2122], 2);
  EXPECT_EQ(b[2126], 0);  // imaging features are the callers' to fill
  // The address is stored highest byte first, so a plain copy of the little-endian integer would
  // not match.
  const BYTE address[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};
  EXPECT_EQ(std::memcmp(b + 2130, address, 6), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 2136), "Phone");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 2384), "COM5");
  // The low byte comes first: 0x01 at 2432 and 0x10 at 2433 give 0x1001.
  EXPECT_EQ(b[2432] | b[2433] << 8, 0x1001);
  EXPECT_EQ(b[2434], 7);
}

TEST(ServiceRecordTest, LongNamesAreCutAtACharacterBoundary) {
  sim::StackServiceInfo info;
  // The field holds 100 bytes of text; the two-byte character would need bytes 100 and 101, so it
  // is dropped whole and 99 remain.
  info.name = std::string(99, 'a') + "\xC3\xA9" + "tail";  // "é" would straddle byte 100
  tBT_SERVICE_INFO record;
  FillServiceRecord(info, &record);
  EXPECT_EQ(std::strlen(record.szServiceName), 99u);
  // One-byte characters may fill all 100 bytes. Refilling the same record also shows that the
  // shorter text and its terminator are overwritten.
  info.name = std::string(100, 'b') + "c";
  FillServiceRecord(info, &record);
  EXPECT_EQ(std::string(record.szServiceName), std::string(100, 'b'));
}

TEST(ServiceRecordTest, ConnectionRecordCarriesTheAddressAtOffset117) {
  sim::StackConnectionInfo connection{0x0A0B0C0D0E0F, "Headset", 0x240404, 0x1108, "Headset", 9, 2};
  tBT_CONNECTION_INFO record;
  FillConnectionRecord(connection, &record);
  const BYTE* b = Bytes(&record);
  const BYTE address[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  EXPECT_EQ(std::memcmp(b + 117, address, 6), 0);
  EXPECT_STREQ(record.szServiceName, "Headset");
  EXPECT_STREQ(reinterpret_cast<const char*>(record.bdName), "Headset");
  // The class 0x240404 is laid out highest byte first, so index 0 holds 0x24.
  EXPECT_EQ(record.devClass[0], 0x24);
  EXPECT_EQ(record.devClass[2], 0x04);
  // The unary plus passes a temporary: EXPECT_EQ takes references, and a field of this record need
  // not be aligned for one.
  EXPECT_EQ(+record.wConnectionHandle, 9);
  EXPECT_EQ(+record.bState, ORV_APP_STATE_CONNECTED);
}

}  // namespace
}  // namespace zel::package::sdk
