// The service name of one service class on a device, from its cached records.
#include <gmock/gmock.h>

#include <cstring>

#include "core/trace.h"
#include "platform/winsock/winsock_error.h"
#include "platform/winsock/winsock_faults.h"
#include "platform/debug/debug_output.h"
#include "stack/sdp_discovery.h"
#include "tests/stack/sdp_test_world.h"

namespace {
using namespace sdp_test;

// Asks for the service name of one class on a simulated device and checks the answer, the buffer
// and the length. The buffer is filled with 0x5A before each test, so untouched bytes can be told
// from written ones. Lookup passes the capacity in through m_length and finds the resulting length
// there. The buffer has 300 bytes and the default capacity is 256, so a write just past the
// capacity lands where a test can see it.
class SdpServiceNameTest : public SdpTest {
 protected:
  void SetUp() override {
    SdpTest::SetUp();
    AddRadio(*m_world);
    std::memset(m_name, 0x5A, sizeof(m_name));
  }

  BOOL Lookup(UINT16 uuid, DWORD capacity = 256) {
    m_length = capacity;
    return MsGetServiceNameFromSDP(kDevice, uuid, m_name, &m_length);
  }

  char m_name[300];
  DWORD m_length = 0;
};

TEST_F(SdpServiceNameTest, ReturnsTheNameOfTheFirstRecordOfTheClass) {
  AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset"), RfcommService(0x111E, 1, "Handsfree"),
                       RfcommService(0x1108, 3, "Second headset")});
  ASSERT_TRUE(Lookup(0x111E));
  EXPECT_EQ(m_length, 9u);
  EXPECT_STREQ(m_name, "Handsfree");
  ASSERT_TRUE(Lookup(0x1108));
  EXPECT_STREQ(m_name, "Headset");
  const std::vector<zel::winsock::LookupCall> calls = zel::winsock::LookupCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].controlFlags, 0x0200u);  // from the cache
}

TEST_F(SdpServiceNameTest, ALongNameIsCutToTheCapacityLessOne) {
  AddDevice(*m_world, {ServiceWithRecord(0x1115, {{0x0001, "35 03 19 11 15"}, {0x0004, "35 03 19 01 00"}})});
  // A text header with a two-byte length, 0x012c = 300; the resize then adds that many letters
  // after its 3 bytes.
  Bytes name = HexBytes("26 01 2c");
  name.resize(3 + 300, 'n');
  m_world->UpdateDevice(kDeviceAddress, [&](sim::RemoteDevice& d) { d.services[0].sdpAttributes[0x0100] = name; });
  ASSERT_TRUE(Lookup(0x1115, 256));
  // 255 characters and the terminator fill the capacity of 256; the length leaves the terminator
  // out.
  EXPECT_EQ(m_length, 255u);
  EXPECT_EQ(std::string(m_name, 255), std::string(255, 'n'));
  EXPECT_EQ(m_name[255], '\0');
  EXPECT_EQ(m_name[256], 0x5A);  // nothing written past the capacity
}

TEST_F(SdpServiceNameTest, ARecordWithoutATextNameLeavesTheBufferAlone) {
  AddDevice(*m_world, {ServiceWithRecord(0x1115, {{0x0001, "35 03 19 11 15"}, {0x0004, "35 03 19 01 00"}}),
                       ServiceWithRecord(0x1116, {{0x0001, "35 03 19 11 16"}, {0x0004, "35 03 19 01 00"},
                                                  {0x0100, "35 03 19 01 00"}})});
  for (UINT16 uuid : {0x1115, 0x1116}) {
    // Success means that a record of the class exists, not that a name was written: the length
    // still holds the capacity. The second record does have the name attribute, but as a sequence.
    ASSERT_TRUE(Lookup(uuid)) << uuid;
    EXPECT_EQ(m_length, 256u) << uuid;
    EXPECT_EQ(m_name[0], 0x5A) << uuid;
  }
}

TEST_F(SdpServiceNameTest, NoRecordOfTheClassTracesAndFails) {
  m_registry.Import(
      "Windows Registry Editor Version 5.00\n"
      "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Debug]\n"
      "\"app_trace_level\"=dword:00000001\n");
  // The trace level comes from the registry, so the state is reset after the import to have the
  // new value read, and again at the end so that later tests do not inherit it.
  zel::core::ResetTraceStateForTest();
  AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset")});
  zel::debug::ScopedCapture capture;
  EXPECT_FALSE(Lookup(0x1112));
  EXPECT_THAT(capture.Lines(), ::testing::Contains("ZELA: CZelApplExtDlg::GetServiceNameFromSDP: service not found\n"));
  EXPECT_EQ(m_name[0], 0x5A);
  zel::core::ResetTraceStateForTest();
}

TEST_F(SdpServiceNameTest, AFailedDiscoveryOrUnusableArgumentsFail) {
  AddDevice(*m_world, {RfcommService(0x1108, 2, "Headset")});
  m_world->SetFault(zel::winsock::kFaultLookupBeginError, std::int64_t{WSAETIMEDOUT});
  EXPECT_FALSE(Lookup(0x1108));
  // Has to go before the next calls, or they would fail because of the fault and not because of
  // their arguments.
  m_world->ClearFault(zel::winsock::kFaultLookupBeginError);
  EXPECT_FALSE(Lookup(0x1108, 0));  // no room even for the terminator
  DWORD length = 256;
  EXPECT_FALSE(MsGetServiceNameFromSDP(kDevice, 0x1108, nullptr, &length));
  EXPECT_FALSE(MsGetServiceNameFromSDP(kDevice, 0x1108, m_name, nullptr));
  EXPECT_FALSE(MsGetServiceNameFromSDP(nullptr, 0x1108, m_name, &length));
  EXPECT_EQ(m_name[0], 0x5A);
  // A capacity of 1 is the smallest that works: it holds the terminator alone, so the name is cut
  // to length 0.
  ASSERT_TRUE(Lookup(0x1108, 1));
  EXPECT_EQ(m_length, 0u);
  EXPECT_EQ(m_name[0], '\0');
}

}  // namespace
