// Looking up a device's SDP records: each record comes back as its raw attribute list, chosen
// by the UUID asked for, from the stack's cache unless the lookup flushes it.
#include "platform/kernel/clock.h"
#include "platform/winsock/address_text.h"
#include "platform/winsock/winsock_faults.h"
#include "sim/sdp_record.h"
#include "tests/platform/winsock/lookup_helpers.h"
#include "tests/platform/winsock/winsock_fixture.h"

namespace {
using namespace winsock_test;
using Bytes = std::vector<BYTE>;

// Looks up the SDP records of a simulated phone and checks which ones match a UUID, what bytes
// come back and when the cache is used. Records turns a class and an address into a service query
// and runs it through RunLookup; Encoded gives the bytes expected from the phone's present state.
// A lookup that reaches the device stores its answer, and later ones without LUP_FLUSHCACHE are
// served from there, so the order of lookups within a test matters.
constexpr sim::Address kPhone = 0x025A11C01001;
constexpr DWORD kFromCache = LUP_RETURN_BLOB;
constexpr DWORD kFresh = LUP_FLUSHCACHE | LUP_RETURN_BLOB;

// Puts a short UUID into the first field of the Bluetooth base UUID: 0x1105 becomes
// 00001105-0000-1000-8000-00805F9B34FB.
GUID OnBase(DWORD shortUuid) { return {shortUuid, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}}; }

sim::Service Service(std::uint16_t uuid, sim::SdpAttributes attributes) {
  sim::Service s;
  s.uuid16 = uuid;
  s.sdpAttributes = std::move(attributes);
  return s;
}

// L2CAP/RFCOMM channel n: 35 0C 35 03 19 01 00 35 05 19 00 03 08 n
Bytes RfcommList(BYTE channel) {
  // The length bytes are fixed because a channel takes one byte: the L2CAP entry has 5 bytes and
  // the RFCOMM entry 7, which makes the outer 0x0C.
  return {0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, channel};
}

class RecordLookupTest : public WinsockTest {
 protected:
  void SetUp() override {
    WinsockTest::SetUp();
    sim::RemoteDevice phone;
    phone.address = kPhone;
    phone.paired = true;
    // Tests refer to these by index. Service 1 has no attributes and yields no record, so the
    // phone has two records, from indexes 0 and 2.
    phone.services = {
        Service(0x1105, {{0x0001, {0x35, 0x03, 0x19, 0x11, 0x05}}, {0x0004, RfcommList(12)}}),
        Service(0x1103, {}),  // no SDP record
        Service(0x110B, {{0x0001, {0x35, 0x03, 0x19, 0x11, 0x0B}},
                         {0x0004, {0x35, 0x08, 0x35, 0x06, 0x19, 0x01, 0x00, 0x09, 0x00, 0x19}}}),
    };
    m_world->AddDevice(phone);
    sim::RemoteDevice tag;
    tag.address = 0x025A11C04001;
    tag.lowEnergy = true;
    // The same services as the phone, so low energy is what keeps the tag's records from being
    // found.
    tag.services = phone.services;
    m_world->AddDevice(tag);
  }

  Outcome Records(GUID serviceClass, DWORD flags, sim::Address device = kPhone) {
    WString context = zel::winsock::FormatBluetoothAddress(device);
    WSAQUERYSETW qs{};
    qs.dwSize = sizeof(qs);
    qs.dwNameSpace = NS_BTH;
    qs.lpServiceClassId = &serviceClass;
    // The query points at the local context and the class parameter, and both last until RunLookup
    // returns.
    qs.lpszContext = context.data();
    // Next gets the same flags every time, LUP_FLUSHCACHE included, so it is the flags passed to
    // Begin that choose between cache and device.
    return RunLookup(qs, flags, LUP_FLUSHCACHE | LUP_RETURN_BLOB);
  }

  Bytes Encoded(size_t service) const {
    // Reads the world at the moment of the call, so the result changes after UpdateDevice, and the
    // phone must still be present.
    return sim::EncodeSdpRecord(m_world->Device(kPhone)->services[service].sdpAttributes);
  }
};

TEST_F(RecordLookupTest, TheL2capClassReturnsEveryRecordAsItsAttributeList) {
  // Both records name L2CAP, 0x0100, in their protocol list, so this class selects them all.
  const Outcome o = Records(OnBase(0x0100), kFresh);
  ASSERT_EQ(o.error, 0);
  ASSERT_EQ(o.blobs.size(), 2u);
  EXPECT_EQ(o.blobs[0], Encoded(0));
  EXPECT_EQ(o.blobs[1], Encoded(2));
  EXPECT_EQ(o.blobs[0][0], 0x35);  // one sequence of id/value pairs
  // Byte 1 is the length of the sequence; byte 2 starts the first attribute id, a 16-bit unsigned
  // integer.
  EXPECT_EQ(o.blobs[0][2], 0x09);
}

TEST_F(RecordLookupTest, TheClassPicksTheRecordsHoldingItsUuidAnywhere) {
  struct Case {
    GUID serviceClass;
    std::vector<Bytes> expected;
  };
  const Case cases[] = {
      {OnBase(0x1105), {Encoded(0)}},
      {OnBase(0x0003), {Encoded(0)}},  // RFCOMM, inside the protocol list
      {OnBase(0x110B), {Encoded(2)}},
  };
  for (const Case& c : cases) {
    const Outcome o = Records(c.serviceClass, kFresh);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.blobs, c.expected) << std::hex << c.serviceClass.Data1;
  }
  EXPECT_EQ(Records(OnBase(0x1106), kFresh).error, WSASERVICE_NOT_FOUND);
  GUID offBase = OnBase(0x1105);
  // Same short UUID, but the last byte of the base goes from 0xFB to 0xFC: the match covers the
  // full UUID, not just its first field.
  offBase.Data4[7] = 0xFC;
  EXPECT_EQ(Records(offBase, kFresh).error, WSASERVICE_NOT_FOUND);
}

TEST_F(RecordLookupTest, TheCacheKeepsWhatTheDeviceSaidUntilAFlush) {
  // Kept before the update, because Encoded would return the new bytes afterwards.
  const Bytes before = Encoded(0);
  ASSERT_EQ(Records(OnBase(0x1105), kFresh).blobs, std::vector<Bytes>{before});
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.services[0].sdpAttributes[0x0100] = {0x25, 0x01, 0x41}; });
  EXPECT_EQ(Records(OnBase(0x1105), kFromCache).blobs, std::vector<Bytes>{before});
  EXPECT_EQ(Records(OnBase(0x1105), kFresh).blobs, std::vector<Bytes>{Encoded(0)});
  EXPECT_NE(Encoded(0), before);
  // The flush also replaced the cached record, so the cache now gives the new one.
  EXPECT_EQ(Records(OnBase(0x1105), kFromCache).blobs, std::vector<Bytes>{Encoded(0)});
}

TEST_F(RecordLookupTest, ACacheMissAsksTheDeviceAndACachedDeviceNeedNotBeThere) {
  // Nothing has been cached yet, so this lookup goes to the device despite the missing flush, and
  // it fills the cache for the one below.
  EXPECT_EQ(Records(OnBase(0x1105), kFromCache).blobs, std::vector<Bytes>{Encoded(0)});
  // Taken before the removal, since Encoded needs the phone in the world.
  const Bytes cached = Encoded(0);
  m_world->RemoveDevice(kPhone);
  EXPECT_EQ(Records(OnBase(0x1105), kFromCache).blobs, std::vector<Bytes>{cached});
  EXPECT_EQ(Records(OnBase(0x1105), kFresh).error, WSASERVICE_NOT_FOUND);
}

TEST_F(RecordLookupTest, UnknownAndLowEnergyDevicesHaveNoRecords) {
  EXPECT_EQ(Records(OnBase(0x0100), kFresh, 0x025A11C09999).error, WSASERVICE_NOT_FOUND);
  EXPECT_EQ(Records(OnBase(0x0100), kFresh, 0x025A11C04001).error, WSASERVICE_NOT_FOUND);
  m_world->SetRadioPower(false);
  EXPECT_EQ(Records(OnBase(0x0100), kFresh).error, WSASERVICE_NOT_FOUND);
}

TEST_F(RecordLookupTest, AServiceQueryNeedsAClassAndAnAddressContext) {
  WSAQUERYSETW qs{};
  qs.dwSize = sizeof(qs);
  qs.dwNameSpace = NS_BTH;
  WString context = u"(02:5A:11:C0:10:01)";
  qs.lpszContext = context.data();
  HANDLE lookup = nullptr;
  // A context without a class is refused; the second attempt has a class but an address of five
  // groups.
  EXPECT_EQ(WSALookupServiceBeginW(&qs, kFresh, &lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  GUID l2cap = OnBase(0x0100);
  qs.lpServiceClassId = &l2cap;
  WString bad = u"02:5A:11:C0:10";
  qs.lpszContext = bad.data();
  EXPECT_EQ(WSALookupServiceBeginW(&qs, kFresh, &lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  const std::vector<zel::winsock::LookupCall> calls = zel::winsock::LookupCalls();
  // Refused calls are recorded too, with the context, class and flags as given.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].context, u"(02:5A:11:C0:10:01)");
  EXPECT_FALSE(calls[0].devices);
  EXPECT_TRUE(calls[1].serviceClass == l2cap);
  // LUP_FLUSHCACHE, 0x1000, and LUP_RETURN_BLOB, 0x200.
  EXPECT_EQ(calls[1].controlFlags, 0x1200u);
}

TEST_F(RecordLookupTest, WithoutReturnBlobTheResultHasNoBlob) {
  GUID l2cap = OnBase(0x0100);
  WString context = zel::winsock::FormatBluetoothAddress(kPhone);
  WSAQUERYSETW qs{};
  qs.dwSize = sizeof(qs);
  qs.dwNameSpace = NS_BTH;
  qs.lpServiceClassId = &l2cap;
  qs.lpszContext = context.data();
  // Next asks for no parts, so its results have no blob and RunLookup adds an empty entry for each
  // of the two records.
  const Outcome o = RunLookup(qs, LUP_FLUSHCACHE, 0);
  ASSERT_EQ(o.blobs.size(), 2u);
  EXPECT_TRUE(o.blobs[0].empty());
}

TEST_F(RecordLookupTest, AskingTheDeviceTakesTheScriptedTime) {
  zel::clock::ScopedManualClock clock(zel::clock::AutoAdvance::Yes);
  m_world->SetFault(zel::winsock::kFaultLookupDelayMs, std::int64_t{2'500});
  const ULONGLONG start = GetTickCount64();
  ASSERT_EQ(Records(OnBase(0x0100), kFresh).error, 0);
  EXPECT_EQ(GetTickCount64() - start, 2'500u);
  ASSERT_EQ(Records(OnBase(0x0100), kFromCache).error, 0);
  // Unchanged from the check above: the lookup from the cache added no delay.
  EXPECT_EQ(GetTickCount64() - start, 2'500u);
}

}  // namespace
