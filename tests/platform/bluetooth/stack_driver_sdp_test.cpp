// The stack driver's SDP requests through "\\.\ZELKRNL": exact lengths, searches read back by
// cookie, waits that stay pending until the search ends, and the limits of four searches.
#include "platform/bluetooth/stack_driver_sdp.h"

#include <gmock/gmock.h>

#include <thread>

#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/file/file_handle.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {

using Bytes = std::vector<BYTE>;

struct Answer {
  BOOL ok = FALSE;
  DWORD error = 0;
  DWORD returned = 0;
  Bytes reply;
  WORD U16(size_t at) const { return static_cast<WORD>(reply[at] | reply[at + 1] << 8); }
  ULONGLONG U64(size_t at) const {
    ULONGLONG v = 0;
    for (size_t i = 8; i-- > 0;) v = v << 8 | reply[at + i];
    return v;
  }
};

Answer Ioctl(HANDLE h, DWORD code, Bytes in, DWORD capacity = SDP_DRIVER_REPLY_BYTES) {
  Answer a;
  a.reply.assign(capacity, 0xEE);
  a.ok = DeviceIoControl(h, code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                         capacity ? a.reply.data() : nullptr, capacity, &a.returned, nullptr);
  a.error = a.ok ? 0 : GetLastError();
  return a;
}

Bytes Le(ULONGLONG v, int bytes) {
  Bytes out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A variable-form search of every record of the address, in mode 1.
Bytes SearchAll(sim::Address address) {
  Bytes in = Cat({Le(16384, 4), Le(0, 2), Le(0, 2)});
  for (int i = 5; i >= 0; --i) in.push_back(static_cast<BYTE>(address >> (8 * i)));
  in.push_back(1);
  return in;
}

class StackDriverSdpTest : public BluetoothPlatformTest {
 protected:
  void SetUp() override {
    BluetoothPlatformTest::SetUp();
    ResetStackDriverSdp();
    m_driver = Open();
    ASSERT_NE(m_driver, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    CloseHandle(m_driver);
    ResetStackDriverSdp();
  }
  static HANDLE Open() {
    return CreateFileW(ZEL_STACK_DRIVER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  WORD Start() {
    const Answer a = Ioctl(m_driver, IOCTL_SDP_START_SEARCH, SearchAll(kPhone));
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
    return a.U16(SDP_REPLY_SEARCH_INDEX);
  }
  HANDLE m_driver = INVALID_HANDLE_VALUE;
};

struct LengthCase {
  DWORD code;
  size_t good;
};

TEST_F(StackDriverSdpTest, EveryRequestTakesExactlyItsLengthAndAFullReplyBuffer) {
  const LengthCase cases[] = {{IOCTL_SDP_ADD_ADDITION_PROTO_LISTS, 206}, {IOCTL_SDP_CREATE_RECORD, 19},
                              {IOCTL_SDP_DELETE_RECORD, 4},          {IOCTL_SDP_ADD_SEQUENCE, 2578},
                              {IOCTL_SDP_ADD_UUID_SEQUENCE, 28},     {IOCTL_SDP_ADD_PROTOCOL_LIST, 66},
                              {IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST, 8}, {IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST, 10},
                              {IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST, 26}, {IOCTL_SDP_DELETE_ATTRIBUTE, 6},
                              {IOCTL_SDP_SET_TRACE_LEVEL, 1},        {IOCTL_SDP_READ_NEXT_RECORD, 10},
                              {IOCTL_SDP_READ_ATTRIBUTE, 8},         {IOCTL_SDP_RELEASE_SEARCH, 2},
                              {IOCTL_SDP_WAIT_FOR_SEARCH, 2}};
  for (const LengthCase& c : cases) {
    EXPECT_EQ(Ioctl(m_driver, c.code, Bytes(c.good + 1)).error, ERROR_INVALID_PARAMETER) << std::hex << c.code;
    EXPECT_EQ(Ioctl(m_driver, c.code, Bytes(c.good - 1)).error, ERROR_INVALID_PARAMETER) << std::hex << c.code;
    const Answer small = Ioctl(m_driver, c.code, Bytes(c.good), SDP_DRIVER_REPLY_BYTES - 1);
    EXPECT_EQ(small.error, ERROR_INSUFFICIENT_BUFFER) << std::hex << c.code;
    EXPECT_EQ(small.returned, 0u);
  }
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_ADD_ATTRIBUTE, Bytes(10)).error, ERROR_INVALID_PARAMETER);
  // The add attribute's value is as long as its length field says, and at most 496 bytes.
  const Answer created = Ioctl(m_driver, IOCTL_SDP_CREATE_RECORD, Bytes(19));
  const Bytes handle(created.reply.begin() + SDP_REPLY_RECORD_HANDLE, created.reply.begin() + SDP_REPLY_RECORD_HANDLE + 4);
  EXPECT_EQ(handle, Le(0x10000, 4));
  const Answer mismatch = Ioctl(m_driver, IOCTL_SDP_ADD_ATTRIBUTE, Cat({handle, Le(1, 2), {1}, Le(2, 4), {7}}));
  EXPECT_EQ(mismatch.U16(SDP_REPLY_STATUS), SDP_DRIVER_BAD_VALUE);
  const Answer too_long = Ioctl(m_driver, IOCTL_SDP_ADD_ATTRIBUTE, Cat({handle, Le(1, 2), {4}, Le(497, 4), Bytes(497)}));
  EXPECT_EQ(too_long.U16(SDP_REPLY_STATUS), SDP_DRIVER_BAD_VALUE);
  const Answer fits = Ioctl(m_driver, IOCTL_SDP_ADD_ATTRIBUTE, Cat({handle, Le(1, 2), {1}, Le(1, 4), {7}}));
  EXPECT_EQ(fits.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_START_SEARCH, Cat({SearchAll(kPhone), {0}})).error, ERROR_INVALID_PARAMETER);
}

TEST_F(StackDriverSdpTest, ASearchIsReadBackByCookiesUntilReleased) {
  const WORD index = Start();
  const Answer wait = Ioctl(m_driver, IOCTL_SDP_WAIT_FOR_SEARCH, Le(index, 2));
  EXPECT_EQ(wait.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
  EXPECT_EQ(wait.returned, SDP_DRIVER_REPLY_BYTES);
  size_t records = 0;
  ULONGLONG record = 0, first_attr = 0;
  for (ULONGLONG previous = 0;; previous = record, ++records) {
    const Answer r = Ioctl(m_driver, IOCTL_SDP_READ_NEXT_RECORD, Cat({Le(index, 2), Le(previous, 8)}));
    ASSERT_EQ(r.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
    record = r.U64(SDP_REPLY_RECORD_COOKIE);
    if (record == 0) break;
    if (first_attr == 0) first_attr = r.U64(SDP_REPLY_FIRST_ATTR_COOKIE);
  }
  EXPECT_EQ(records, sim::TheWorld().Device(kPhone)->services.size());
  const Answer attr = Ioctl(m_driver, IOCTL_SDP_READ_ATTRIBUTE, Le(first_attr, 8));
  EXPECT_EQ(attr.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
  EXPECT_NE(attr.U16(SDP_REPLY_ATTR_LEN_TYPE), 0);

  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_RELEASE_SEARCH, Le(index, 2)).U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_READ_ATTRIBUTE, Le(first_attr, 8)).U16(SDP_REPLY_STATUS), SDP_DRIVER_NOT_FOUND);
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_WAIT_FOR_SEARCH, Le(index, 2)).U16(SDP_REPLY_STATUS), SDP_DRIVER_NOT_FOUND);
  const WORD again = Start();  // the index is free again, and the old cookies name nothing in it
  EXPECT_EQ(again, index);
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_READ_ATTRIBUTE, Le(first_attr, 8)).U16(SDP_REPLY_STATUS), SDP_DRIVER_NOT_FOUND);
}

TEST_F(StackDriverSdpTest, AWaitStaysPendingUntilTheSearchEnds) {
  m_world->SetFault(kSdpSearchHoldFault, true);
  const WORD index = Start();
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_READ_NEXT_RECORD, Cat({Le(index, 2), Le(0, 8)})).U16(SDP_REPLY_STATUS),
            SDP_DRIVER_SEARCH_RUNNING);
  const HANDLE reader = Open();
  Answer wait;
  std::thread waiter([&] { wait = Ioctl(reader, IOCTL_SDP_WAIT_FOR_SEARCH, Le(index, 2)); });
  while (StackDriverSdpSearches().at(0).pendingWaits == 0) std::this_thread::yield();
  FinishHeldStackDriverSdpSearches();
  waiter.join();
  EXPECT_EQ(wait.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
  EXPECT_EQ(wait.U16(SDP_REPLY_SEARCH_INDEX), index);
  CloseHandle(reader);
}

TEST_F(StackDriverSdpTest, APendingWaitEndsWhenCancelledOrReleased) {
  m_world->SetFault(kSdpSearchHoldFault, true);
  const WORD index = Start();
  const HANDLE reader = Open();
  Answer cancelled;
  std::thread first([&] { cancelled = Ioctl(reader, IOCTL_SDP_WAIT_FOR_SEARCH, Le(index, 2)); });
  while (StackDriverSdpSearches().at(0).pendingWaits == 0) std::this_thread::yield();
  EXPECT_TRUE(CancelIoEx(reader, nullptr));
  first.join();
  EXPECT_EQ(cancelled.error, ERROR_OPERATION_ABORTED);
  EXPECT_EQ(StackDriverSdpSearches().at(0).pendingWaits, 0u);

  Answer released;
  std::thread second([&] { released = Ioctl(reader, IOCTL_SDP_WAIT_FOR_SEARCH, Le(index, 2)); });
  while (StackDriverSdpSearches().at(0).pendingWaits == 0) std::this_thread::yield();
  Ioctl(m_driver, IOCTL_SDP_RELEASE_SEARCH, Le(index, 2));
  second.join();
  EXPECT_TRUE(released.ok);
  EXPECT_EQ(released.returned, 0u);  // the search is gone
  CloseHandle(reader);
}

TEST_F(StackDriverSdpTest, FourSearchesAtATimeAndNoneWithTheRadioOff) {
  for (int i = 0; i < SDP_DRIVER_SEARCHES; ++i) EXPECT_EQ(Start(), i);
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_START_SEARCH, SearchAll(kPhone)).U16(SDP_REPLY_STATUS), SDP_DRIVER_FULL);
  Ioctl(m_driver, IOCTL_SDP_RELEASE_SEARCH, Le(2, 2));
  ASSERT_TRUE(m_world->SetRadioPower(false));
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_START_SEARCH, SearchAll(kPhone)).U16(SDP_REPLY_STATUS), SDP_DRIVER_RADIO_OFF);
}

TEST_F(StackDriverSdpTest, OlderDriversTakeOnlyTheFixedForm) {
  sim::Scenario s = m_world->Snapshot();
  s.drivers.stack.version = 0x10314;
  ASSERT_TRUE(m_world->Load(s));
  EXPECT_EQ(Ioctl(m_driver, IOCTL_SDP_START_SEARCH, SearchAll(kPhone)).error, ERROR_INSUFFICIENT_BUFFER);
  Bytes fixed(SDP_START_SEARCH_FIXED_BYTES, 0);
  for (int i = 0; i < 6; ++i) fixed[328 + static_cast<size_t>(i)] = static_cast<BYTE>(kPhone >> (8 * (5 - i)));
  fixed[4] = 1;  // one UUID filter: OBEX Object Push
  fixed[6] = 2;
  fixed[8] = 0x05;
  fixed[9] = 0x11;
  const Answer a = Ioctl(m_driver, IOCTL_SDP_START_SEARCH, fixed);
  ASSERT_EQ(a.U16(SDP_REPLY_STATUS), SDP_DRIVER_OK);
  const auto searches = StackDriverSdpSearches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].uuidFilters, 1);
  EXPECT_EQ(searches[0].records, 1u);
}

}  // namespace
}  // namespace zel::bluetooth::testing
