// The security and pairing requests: the exact bytes each operation sends and its result for
// the driver's answers, and the arguments refused before anything is sent.
#include <gtest/gtest.h>

#include <functional>

#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "stack/btm_if_service_security.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

// Calls the security and pairing functions with the driver open but without a reader thread, so
// everything happens on the test's own thread and the request list can be read right after a call.
// SecurityTest registers, empties that list, and leaves the tests to compare the input bytes per
// control code. World faults supply the driver's refusals and failures. The service table behind
// the security levels belongs to the client and is also filled and searched directly.
const BYTE kPin[4] = {'1', '2', '3', '4'};
// The digits of the two words differ so that byte order shows: 0x11223344 is sent as 44332211 and
// 0x55667788 as 88776655.
const UINT32 kWords[2] = {0x11223344, 0x55667788};

class SecurityTest : public DriverClientTest {
 protected:
  void SetUp() override {
    DriverClientTest::SetUp();
    ASSERT_TRUE(btm_if_register(false));  // the driver open, no reader
    // Drops what the registration itself sent, so that tests can expect an empty list when a call
    // is refused.
    bluetooth::ClearStackDriverRequests();
  }
  // When there is not exactly one request the count is returned as text. The comparison then fails
  // with a readable message and nothing indexes an empty list.
  std::string OnlyRequest(DWORD code) {
    const auto sent = Sent(code);
    return sent.size() == 1 ? Hex(sent[0].data(), sent[0].size()) : "requests: " + std::to_string(sent.size());
  }
};

TEST_F(SecurityTest, EachRequestSendsItsBytes) {
  // A PIN takes a 16-byte field whatever its length: the four digits 31323334 are followed by 12
  // zero bytes, written as 24 hex zeros. The bond request is thus 6 + 1 + 16 + 8 = 31 bytes:
  // address, length, PIN and the two words.
  const std::string zeros16(32, '0');
  const struct {
    const char* name;
    std::function<void()> call;
    DWORD code;
    std::string bytes;
  } cases[] = {
      {"trace level", [] { EXPECT_EQ(BTM_SetTraceLevel(3), 0); }, IOCTL_BTM_SET_TRACE_LEVEL, "03"},
      {"security mode", [] { BTM_SetSecurityMode(2); }, IOCTL_BTM_SET_SECURITY_MODE, "02"},
      {"pin type", [] { BTM_SetPinType(1, kPin, 4); }, IOCTL_BTM_SET_PIN_TYPE, "010431323334" + std::string(24, '0')},
      {"pairable", [] { BTM_SetPairableMode(TRUE, FALSE); }, IOCTL_BTM_SET_PAIRABLE_MODE, "0100"},
      {"confirm", [] { BTM_ConfirmReqReply(1, kPhoneBda); }, IOCTL_BTM_SET_PAIRABLE_MODE, "025a11c0100101"},
      {"unpair", [] { EXPECT_EQ(BTM_UnpairDevice(kPhoneBda), 1); }, IOCTL_BTM_UNPAIR_DEVICE, "025a11c01001"},
      {"delete", [] { EXPECT_TRUE(BTM_DeleteDevice(kPhoneBda)); }, IOCTL_BTM_DELETE_DEVICE, "025a11c01001"},
      {"pin reply", [] { BTM_PINCodeReply(kPhoneBda, kWords); }, IOCTL_BTM_PIN_CODE_REPLY,
       "025a11c010010b00" + zeros16 + "4433221188776655"},
      {"authorized", [] { BTM_DeviceAuthorized(kPhoneBda, kWords); }, IOCTL_BTM_DEVICE_AUTHORIZED,
       "025a11c010010b4433221188776655"},
      {"bond", [] { EXPECT_EQ(BTM_SecBond(kPhoneBda, 4, kPin, kWords), 1); }, IOCTL_BTM_SEC_BOND,
       "025a11c010010431323334" + std::string(24, '0') + "4433221188776655"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, requests of an earlier case would still be counted by OnlyRequest.
    bluetooth::ClearStackDriverRequests();
    c.call();
    EXPECT_EQ(OnlyRequest(c.code), c.bytes);
  }
}

TEST_F(SecurityTest, SecurityLevelRegistersTheSdpServer) {
  ASSERT_TRUE(BTM_SetSecurityLevel(5));
  const auto sent = Sent(IOCTL_BTM_SET_SECURITY_LEVEL);
  ASSERT_EQ(sent.size(), 1u);
  // 100 bytes of name and the 17 compared below, 4 + 1 + 4 + 8. The first four hold the argument
  // 5, low byte first.
  ASSERT_EQ(sent[0].size(), 117u);
  EXPECT_STREQ(reinterpret_cast<const char*>(sent[0].data()), "Service Discovery");
  EXPECT_EQ(Hex(sent[0].data() + 100, 17), "05000000" "00" "00000100" "0000000000000000");
  const tBTM_SEC_SERV_REC& entry = btm_sec_service_table()[5];
  EXPECT_EQ(entry.first_state, 1);
  EXPECT_EQ(entry.service_id, 5);
  // The mask 0x87 picks bit 7 and the three lowest bits: the first must be set and the others
  // clear. The remaining flag bits are deliberately not compared.
  EXPECT_EQ(entry.security_flags & 0x87, 0x80);
  EXPECT_STREQ(entry.service_name, "Service Discovery");
}

TEST_F(SecurityTest, SecurityLevelOutsideTheTableIsRefused) {
  EXPECT_FALSE(BTM_SetSecurityLevel(64));
  EXPECT_TRUE(Sent(IOCTL_BTM_SET_SECURITY_LEVEL).empty());
}

TEST_F(SecurityTest, SecurityLevelIsFalseUnlessTheDriverAccepts) {
  // Two ways to be turned down: first the request succeeds but carries a status of 6, then the
  // request itself fails. The function answers false to both.
  m_world->SetFault("kernel.setSecurityLevel.status", std::int64_t{6});
  EXPECT_FALSE(BTM_SetSecurityLevel(1));
  m_world->SetFault("kernel.setSecurityLevel.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_FALSE(BTM_SetSecurityLevel(1));
  UseWindowsStack();
  EXPECT_TRUE(BTM_SetSecurityLevel(2));  // recorded, nothing sent
  EXPECT_EQ(btm_sec_service_table()[2].service_id, 2);
}

TEST_F(SecurityTest, AddDeviceLaysOutItsRecordAndCutsTheName) {
  // The name is 300 characters with no terminator, so the copy has to be bounded by the field and
  // not by the text.
  BYTE name[300];
  std::memset(name, 'x', sizeof name);
  const BYTE cls[3] = {0x5A, 0x02, 0x0C};
  const BYTE features[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE key[16];
  for (int i = 0; i < 16; ++i) key[i] = static_cast<BYTE>(0xA0 + i);
  ASSERT_TRUE(BTM_AddDevice(kPhoneBda, cls, name, features, kWords, key));
  const auto sent = Sent(IOCTL_BTM_ADD_DEVICE);
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<BYTE>& r = sent[0];
  // 6 address + 3 class + 248 name + 8 features + 8 words + 16 key = 289, which gives the offsets
  // 9, 257, 265 and 273 used below.
  ASSERT_EQ(r.size(), 289u);
  EXPECT_EQ(Hex(r.data(), 9), "025a11c010015a020c");
  // The string is read up to its terminator, so this also shows that byte 256, the last of the
  // name field, is zero after 247 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[9])), std::string(247, 'x'));
  EXPECT_EQ(Hex(&r[257], 8), "0102030405060708");
  EXPECT_EQ(Hex(&r[265], 8), "4433221188776655");
  EXPECT_EQ(Hex(&r[273], 16), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  EXPECT_TRUE(BTM_AddDevice(kPhoneBda, cls, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SecurityTest, AddAndDeleteOpenTheDriverForTheirRequestWhenClosed) {
  btm_if_shutdown();
  ASSERT_EQ(btm_if_driver_handle(), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(BTM_DeleteDevice(kPhoneBda));
  // The driver is closed again after the request, so a caller that had no connection is not left
  // holding one.
  EXPECT_EQ(btm_if_driver_handle(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Sent(IOCTL_BTM_DELETE_DEVICE).size(), 1u);
  EXPECT_FALSE(m_world->Device(kPhone)->paired);
}

TEST_F(SecurityTest, FailedRequestsAnswerTheirFailure) {
  m_world->SetFault("kernel.unpairDevice.error", std::int64_t{ERROR_GEN_FAILURE});
  m_world->SetFault("kernel.secBond.error", std::int64_t{ERROR_GEN_FAILURE});
  m_world->SetFault("kernel.deleteDevice.error", std::int64_t{ERROR_GEN_FAILURE});
  LogCapture log;
  EXPECT_EQ(BTM_UnpairDevice(kPhoneBda), 9);
  // A null PIN of length 0 is accepted as an argument: the 9 is the driver's failure, not a
  // refusal beforehand.
  EXPECT_EQ(BTM_SecBond(kPhoneBda, 0, nullptr, nullptr), 9);
  EXPECT_FALSE(BTM_DeleteDevice(kPhoneBda));
  EXPECT_TRUE(log.Contains("BTM_IF - BTM_UnpairDevice IOCtl failed, Code: 31"));
}

TEST_F(SecurityTest, PinsLongerThanTheirFieldAreRefused) {
  // One byte more than the 16-byte field. BTM_SetPinType returns nothing that could be checked, so
  // the empty request list is the evidence for it.
  const BYTE pin[17] = {};
  BTM_SetPinType(1, pin, 17);
  EXPECT_EQ(BTM_SecBond(kPhoneBda, 17, pin, nullptr), BTM_IF_ILLEGAL_VALUE);
  EXPECT_TRUE(bluetooth::StackDriverRequests().empty());
}

TEST_F(SecurityTest, BondNeedsTheLocalDeviceUp) {
  m_world->SetRadioPower(false);
  // The Windows radio of the world is off too.
  EXPECT_EQ(BTM_SecBond(kPhoneBda, 4, kPin, nullptr), BTM_IF_DEVICE_NOT_UP);
  EXPECT_TRUE(Sent(IOCTL_BTM_SEC_BOND).empty());
}

TEST_F(SecurityTest, BondWaitsForARunningRemoteNameRequest) {
  // The driver reports a running name request three times and a finished one the fourth time. That
  // makes four queries with three waits of 100 ms between them, 300 ms in total. The manual clock
  // makes the exact comparison possible.
  m_world->SetFault("kernel.remname.active", std::int64_t{3});
  clock::ScopedManualClock manual(clock::AutoAdvance::Yes);
  const ULONGLONG before = GetTickCount64();
  EXPECT_EQ(BTM_SecBond(kPhoneBda, 4, kPin, nullptr), 1);
  EXPECT_EQ(GetTickCount64() - before, 300u);
  EXPECT_EQ(Sent(IOCTL_BTM_IS_REMNAME_ACTIVE).size(), 4u);
}

TEST_F(SecurityTest, TheWindowsStackBondsNothingHere) {
  UseWindowsStack();
  // The result is 0 here, while a bond started through the driver returns 1.
  EXPECT_EQ(BTM_SecBond(kPhoneBda, 4, kPin, nullptr), 0);
  EXPECT_TRUE(Sent(IOCTL_BTM_SEC_BOND).empty());
}

TEST_F(SecurityTest, ServiceLookupsFindOnlyActiveEntriesOfKindThree) {
  tBTM_SEC_SERV_REC* table = btm_sec_service_table();
  table[10] = tBTM_SEC_SERV_REC{3, 0, 0x1234, 3, 0, 0, 0, 0x0080, 10, ""};
  table[11] = tBTM_SEC_SERV_REC{3, 0, 0x1234, 3, 0, 0, 0, 0x0093, 11, ""};
  // Placed before the two matching entries, so a search that ignored the active state would return
  // this one first.
  table[9] = tBTM_SEC_SERV_REC{3, 0, 0x1234, 2, 0, 0, 0, 0x0080, 9, ""};  // not active
  EXPECT_EQ(btm_sec_find_service(0x1234), &table[10]);
  UINT32 flags = 0xdeadbeef, id = 0xdeadbeef;
  EXPECT_TRUE(btm_sec_get_service_security(0x1234, &flags, &id));
  EXPECT_EQ(flags, 0x80u);
  EXPECT_EQ(id, 10u);
  // Zero flags take entry 10 out of the search although its service number still matches, and the
  // next match, 11, is found.
  table[10].security_flags = 0;
  EXPECT_EQ(btm_sec_find_service(0x1234), &table[11]);
  flags = id = 0xdeadbeef;
  EXPECT_FALSE(btm_sec_get_service_security(0x9999, &flags, &id));
  // A failed lookup leaves the caller's variables as they were, so they hold nothing useful unless
  // the result was true.
  EXPECT_EQ(flags, 0xdeadbeefu);
  // The table is the client's and outlives this test's locals, so the entries are emptied by hand.
  for (int i = 9; i <= 11; ++i) table[i] = tBTM_SEC_SERV_REC{};
}

}  // namespace
}  // namespace zel::stack::testing
