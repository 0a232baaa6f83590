// WSAStartup and WSACleanup: version negotiation, the per-process count, and what the last
// clean-up closes.
#include <gtest/gtest.h>

#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock.h"
#include "platform/winsock/winsock_inspection.h"
#include "sim/world.h"

namespace {

// Checks the start count and what depends on it, so unlike the shared fixture this one leaves
// Winsock unstarted and each test makes its own WSAStartup calls. The state is reset before and
// after each test, since the count would otherwise carry over. WSAStartup returns its error
// directly, while the other calls return a failure value and leave the code in WSAGetLastError.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::winsock::ResetForTest(); }
  void TearDown() override { zel::winsock::ResetForTest(); }
  sim::ScopedWorld m_world;
};

TEST_F(StartupTest, NegotiatesTheVersionUpToTwoPointTwo) {
  struct Case {
    WORD requested;
    int result;
    WORD granted;
  };
  // A request above 2.2 is granted 2.2, as with 3.0, and one below 1.1 is refused.
  const Case cases[] = {
      {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
      {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
      {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
      {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, 0},
      {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
  };
  for (const Case& c : cases) {
    WSADATA data{};
    EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << std::hex << c.requested;
    // A refused start must not be matched by a clean-up; the zero count after the loop shows that
    // it was not counted.
    if (c.result == 0) {
      EXPECT_EQ(data.wVersion, c.granted) << std::hex << c.requested;
      EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
      EXPECT_EQ(WSACleanup(), 0);
    }
  }
  EXPECT_EQ(zel::winsock::StartupCount(), 0);
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
  EXPECT_EQ(zel::winsock::StartupCount(), 0);
}

TEST_F(StartupTest, EveryStartNeedsItsCleanup) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(zel::winsock::StartupCount(), 2);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  // Two starts allow two clean-ups, so the third finds the count at zero.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(StartupTest, CallsBeforeStartFailNotInitialised) {
  EXPECT_EQ(socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSAQUERYSETW qs{};
  qs.dwSize = sizeof(qs);
  qs.dwNameSpace = NS_BTH;
  HANDLE lookup = nullptr;
  EXPECT_EQ(WSALookupServiceBeginW(&qs, LUP_CONTAINERS, &lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(StartupTest, TheLastCleanupClosesSocketsAndLookups) {
  // Opening a Bluetooth socket needs a radio, which this fixture does not set.
  sim::LocalRadio radio;
  radio.address = 0x025A11C00001;
  m_world->SetRadio(radio);
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const SOCKET s = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  ASSERT_NE(s, INVALID_SOCKET);
  WSAQUERYSETW qs{};
  qs.dwSize = sizeof(qs);
  qs.dwNameSpace = NS_BTH;
  HANDLE lookup = nullptr;
  ASSERT_EQ(WSALookupServiceBeginW(&qs, LUP_CONTAINERS, &lookup), 0);

  ASSERT_EQ(WSACleanup(), 0);  // one start still outstanding: both stay open
  // Raises the count from 1 back to 2, so the two clean-ups below bring it to zero.
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(closesocket(s), 0);
  const SOCKET other = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  ASSERT_EQ(WSACleanup(), 0);
  ASSERT_EQ(WSACleanup(), 0);

  // Without this start the stale handles would fail with WSANOTINITIALISED, which would not show
  // that they were closed.
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(closesocket(other), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSALookupServiceEnd(lookup), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSA_INVALID_HANDLE);
  EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace
