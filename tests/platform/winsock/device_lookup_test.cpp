// Looking up devices in the Bluetooth name space: which devices the stack knows, what an
// inquiry adds, what each result holds, and the buffer and fault rules.
#include <variant>

#include "platform/kernel/clock.h"
#include "platform/winsock/winsock_faults.h"
#include "tests/platform/winsock/lookup_helpers.h"
#include "tests/platform/winsock/winsock_fixture.h"

namespace {
using namespace winsock_test;

// Runs device lookups against a simulated world and checks which devices come back, in what form
// and with which errors. SetUp fills the world; the tests then use RunLookup for a complete pass,
// or call Begin, Next and End themselves when buffer sizes or handles matter. Begin without
// LUP_FLUSHCACHE answers from what the stack knows, and with it runs an inquiry whose finds stay
// known. Faults set on the world script errors and delays, and LookupCalls returns a record of the
// lookups begun.
constexpr DWORD kListFlags = LUP_CONTAINERS | LUP_RETURN_NAME | LUP_RETURN_TYPE | LUP_RETURN_ADDR;  // 0x132

// Every device gets the same class of device, which a result carries in the first field of its
// service class GUID.
sim::RemoteDevice Device(sim::Address address, const char* name, bool paired, bool remembered = false) {
  sim::RemoteDevice d;
  d.address = address;
  d.name = name;
  d.classOfDevice = 0x5A020C;
  d.paired = paired;
  d.remembered = remembered;
  return d;
}

class DeviceLookupTest : public WinsockTest {
 protected:
  // The devices differ in how they reach a result. The phone and the headset are remembered and so
  // known from the start, the PC is neither paired nor remembered and needs an inquiry, and the
  // tag is low energy, so it stays out of the results even though it is paired.
  void SetUp() override {
    WinsockTest::SetUp();
    sim::RemoteDevice phone = Device(0x025A11C01001, "Mira's phone", true, true);
    phone.connected = true;
    m_world->AddDevice(phone);
    m_world->AddDevice(Device(0x025A11C02001, "Studio Headset", false, true));
    m_world->AddDevice(Device(0x025A11C03001, "Meeting room PC", false));
    sim::RemoteDevice tag = Device(0x025A11C04001, "Tag", true, true);
    tag.lowEnergy = true;
    m_world->AddDevice(tag);
  }

  // Keeps the order of the results, so the comparisons in the tests check order as well as
  // content.
  std::vector<BTH_ADDR> Addresses(DWORD flags) {
    WSAQUERYSETW qs = DeviceQuery();
    const Outcome o = RunLookup(qs, flags, flags);
    EXPECT_EQ(o.error, 0);
    std::vector<BTH_ADDR> addresses;
    for (const DeviceEntry& d : o.devices) addresses.push_back(d.address);
    return addresses;
  }
};

TEST_F(DeviceLookupTest, TheCacheHoldsKnownClassicDevicesUntilAnInquiryFindsMore) {
  EXPECT_EQ(Addresses(kListFlags), (std::vector<BTH_ADDR>{0x025A11C01001, 0x025A11C02001}));
  EXPECT_EQ(Addresses(kListFlags | LUP_FLUSHCACHE),
            (std::vector<BTH_ADDR>{0x025A11C01001, 0x025A11C02001, 0x025A11C03001}));
  // No flush this time, yet the PC is still there: the inquiry before it added the PC to the
  // cache. The three lookups depend on this order.
  EXPECT_EQ(Addresses(kListFlags), (std::vector<BTH_ADDR>{0x025A11C01001, 0x025A11C02001, 0x025A11C03001}));
}

TEST_F(DeviceLookupTest, AResultCarriesNameClassAddressesAndState) {
  WSAQUERYSETW qs = DeviceQuery();
  const Outcome o = RunLookup(qs, kListFlags, kListFlags);
  ASSERT_EQ(o.error, 0);
  ASSERT_EQ(o.devices.size(), 2u);
  const DeviceEntry& phone = o.devices[0];
  EXPECT_EQ(phone.name, u"Mira's phone");
  EXPECT_EQ(phone.classOfDevice, 0x5A020Cu);
  EXPECT_EQ(phone.address, 0x025A11C01001u);
  EXPECT_EQ(phone.localAddress, kRadioAddress);
  // Paired comes back as AUTHENTICATED, next to the separate connected and remembered bits. The
  // headset is just remembered, so it has one bit.
  EXPECT_EQ(phone.outputFlags, BTHNS_RESULT_DEVICE_CONNECTED | BTHNS_RESULT_DEVICE_REMEMBERED |
                                   BTHNS_RESULT_DEVICE_AUTHENTICATED);
  EXPECT_EQ(o.devices[1].outputFlags, BTHNS_RESULT_DEVICE_REMEMBERED);
}

TEST_F(DeviceLookupTest, OnlyTheAskedPartsAreReturned) {
  WSAQUERYSETW qs = DeviceQuery();
  HANDLE lookup = nullptr;
  ASSERT_EQ(WSALookupServiceBeginW(&qs, LUP_CONTAINERS, &lookup), 0);
  // The buffer is read as a structure with pointers in it, hence the alignment.
  alignas(8) BYTE buffer[512];
  DWORD size = sizeof(buffer);
  auto* r = reinterpret_cast<WSAQUERYSETW*>(buffer);
  // Begin asked for no parts at all; the flags of this call choose what is filled in, so the name
  // is set and the other pointers stay null.
  ASSERT_EQ(WSALookupServiceNextW(lookup, LUP_RETURN_NAME, &size, r), 0);
  EXPECT_EQ(WString(r->lpszServiceInstanceName), u"Mira's phone");
  EXPECT_EQ(r->lpServiceClassId, nullptr);
  EXPECT_EQ(r->lpcsaBuffer, nullptr);
  EXPECT_EQ(r->dwNumberOfCsAddrs, 0u);
  EXPECT_EQ(r->dwSize, sizeof(WSAQUERYSETW));
  EXPECT_EQ(r->dwNameSpace, NS_BTH);
  EXPECT_EQ(WSALookupServiceEnd(lookup), 0);
}

TEST_F(DeviceLookupTest, ATooSmallBufferGetsTheSizeAndKeepsTheResult) {
  WSAQUERYSETW qs = DeviceQuery();
  HANDLE lookup = nullptr;
  ASSERT_EQ(WSALookupServiceBeginW(&qs, kListFlags, &lookup), 0);
  alignas(8) BYTE buffer[1144];
  auto* r = reinterpret_cast<WSAQUERYSETW*>(buffer);
  // Room for the fixed structure but not for the name, class and addresses it points to, so the
  // call fails and writes back the size needed.
  DWORD size = sizeof(WSAQUERYSETW);
  EXPECT_EQ(WSALookupServiceNextW(lookup, kListFlags, &size, r), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_GT(size, sizeof(WSAQUERYSETW));
  EXPECT_LE(size, sizeof(buffer));
  DWORD exact = size;
  // A null result pointer is refused even with a sufficient size. The size goes in as a copy so
  // that the next call still has the value reported before.
  EXPECT_EQ(WSALookupServiceNextW(lookup, kListFlags, &exact, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // Neither failure used up the phone, so it is delivered now.
  ASSERT_EQ(WSALookupServiceNextW(lookup, kListFlags, &size, r), 0);
  EXPECT_EQ(WString(r->lpszServiceInstanceName), u"Mira's phone");

  size = sizeof(WSAQUERYSETW);  // the headset does not fit either; drop it and move on
  EXPECT_EQ(WSALookupServiceNextW(lookup, kListFlags, &size, r), SOCKET_ERROR);
  size = sizeof(buffer);
  // LUP_FLUSHPREVIOUS discards the headset that is still waiting. It was the second of two
  // results, so nothing is left.
  EXPECT_EQ(WSALookupServiceNextW(lookup, kListFlags | LUP_FLUSHPREVIOUS, &size, r), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSA_E_NO_MORE);
  EXPECT_EQ(WSALookupServiceEnd(lookup), 0);
}

TEST_F(DeviceLookupTest, MalformedCallsAndHandles) {
  WSAQUERYSETW qs = DeviceQuery();
  HANDLE lookup = nullptr;
  EXPECT_EQ(WSALookupServiceBeginW(nullptr, kListFlags, &lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(WSALookupServiceBeginW(&qs, kListFlags, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  qs.dwSize = 100;
  EXPECT_EQ(WSALookupServiceBeginW(&qs, kListFlags, &lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // Starting from a new query removes the previous bad field, so each refusal has one cause.
  qs = DeviceQuery();
  qs.dwNameSpace = 12;
  EXPECT_EQ(WSALookupServiceBeginW(&qs, kListFlags, &lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  qs = DeviceQuery();
  EXPECT_EQ(WSALookupServiceBeginW(&qs, LUP_RETURN_NAME, &lookup), SOCKET_ERROR);  // no context: no service
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

  DWORD size = 0;
  // A value that Begin did not hand out must be refused as a handle.
  const HANDLE bogus = reinterpret_cast<HANDLE>(0x1234);
  EXPECT_EQ(WSALookupServiceNextW(bogus, 0, &size, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSA_INVALID_HANDLE);
  EXPECT_EQ(WSALookupServiceEnd(bogus), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSA_INVALID_HANDLE);
  // The query was rebuilt above and is a valid device query, so Begin succeeds once the container
  // flag is back.
  ASSERT_EQ(WSALookupServiceBeginW(&qs, kListFlags, &lookup), 0);
  EXPECT_EQ(WSALookupServiceNextW(lookup, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(WSALookupServiceEnd(lookup), 0);
  // End closes the handle, so ending it a second time fails.
  EXPECT_EQ(WSALookupServiceEnd(lookup), SOCKET_ERROR);
}

TEST_F(DeviceLookupTest, NoWorkingRadioFindsNothing) {
  WSAQUERYSETW qs = DeviceQuery();
  m_world->SetRadioPower(false);
  // RunLookup reports an error from Begin or from Next in the same field, so this does not say
  // which call failed.
  EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, WSASERVICE_NOT_FOUND);
  m_world->SetRadio(std::nullopt);
  EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, WSASERVICE_NOT_FOUND);
}

TEST_F(DeviceLookupTest, ScriptedBeginErrorsCountDown) {
  m_world->SetFault(zel::winsock::kFaultLookupBeginError, std::int64_t{WSAETIMEDOUT});
  // With a count of 2, two lookups fail, the third succeeds, and the error fault is gone from the
  // world afterwards.
  m_world->SetFault(zel::winsock::kFaultLookupBeginErrorTimes, std::int64_t{2});
  WSAQUERYSETW qs = DeviceQuery();
  EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, WSAETIMEDOUT);
  EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, WSAETIMEDOUT);
  EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, 0);
  EXPECT_FALSE(m_world->Fault(zel::winsock::kFaultLookupBeginError).has_value());

  m_world->SetFault(zel::winsock::kFaultLookupBeginError, std::int64_t{WSASERVICE_NOT_FOUND});
  // Without a count the error stays in force for every lookup.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, WSASERVICE_NOT_FOUND);
  // Three lookups from the first part and three from the loop.
  EXPECT_EQ(zel::winsock::LookupCalls().size(), 6u);  // failed calls are recorded too
}

TEST_F(DeviceLookupTest, ScriptedNextErrorAfterSomeResults) {
  m_world->SetFault(zel::winsock::kFaultLookupNextError, std::int64_t{WSAETIMEDOUT});
  // One result is delivered before the error, and RunLookup keeps it next to the error code.
  m_world->SetFault(zel::winsock::kFaultLookupNextErrorAfter, std::int64_t{1});
  WSAQUERYSETW qs = DeviceQuery();
  const Outcome o = RunLookup(qs, kListFlags, kListFlags);
  EXPECT_EQ(o.error, WSAETIMEDOUT);
  EXPECT_EQ(o.devices.size(), 1u);
  // RunLookup takes WSA_E_NO_MORE as the normal end, so this gives an empty list and no error. The
  // "after" fault is cleared so that the first Next is hit.
  m_world->SetFault(zel::winsock::kFaultLookupNextError, std::int64_t{WSA_E_NO_MORE});
  m_world->ClearFault(zel::winsock::kFaultLookupNextErrorAfter);
  const Outcome none = RunLookup(qs, kListFlags, kListFlags);
  EXPECT_EQ(none.error, 0);
  EXPECT_TRUE(none.devices.empty());
}

TEST_F(DeviceLookupTest, AnInquiryTakesTheScriptedTimeOnTheClock) {
  // The scripted delay moves this clock forward, so the test measures 10,240 ms through
  // GetTickCount64 without waiting for them.
  zel::clock::ScopedManualClock clock(zel::clock::AutoAdvance::Yes);
  m_world->SetFault(zel::winsock::kFaultLookupDelayMs, std::int64_t{10'240});
  WSAQUERYSETW qs = DeviceQuery();
  const ULONGLONG before = GetTickCount64();
  EXPECT_EQ(RunLookup(qs, kListFlags, kListFlags).error, 0);
  EXPECT_EQ(GetTickCount64(), before);  // the cache answers at once
  EXPECT_EQ(RunLookup(qs, kListFlags | LUP_FLUSHCACHE, kListFlags).error, 0);
  EXPECT_EQ(GetTickCount64() - before, 10'240u);
}

TEST_F(DeviceLookupTest, RecordsWhatItWasAsked) {
  WSAQUERYSETW qs = DeviceQuery();
  RunLookup(qs, kListFlags, kListFlags);
  const std::vector<zel::winsock::LookupCall> calls = zel::winsock::LookupCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].devices);
  // The flags given to Begin: 0x002 containers, 0x010 name, 0x020 type and 0x100 address add up to
  // 0x132.
  EXPECT_EQ(calls[0].controlFlags, 0x132u);
  EXPECT_TRUE(calls[0].context.empty());
}

}  // namespace
