// The RFCOMM socket: which sockets open, and how bind and getsockname give the local radio's
// address and a channel.
#include <cstring>

#include "tests/platform/winsock/winsock_fixture.h"

namespace {
using winsock_test::kRadioAddress;
using winsock_test::WinsockTest;

// Drives RFCOMM sockets from opening through bind and getsockname to close, on a Winsock the
// fixture has already started with a radio at kRadioAddress. The tests take an address from
// AnyLocal, where the radio address and port are zero, change at most one field and pass it to
// Bind. A failure is read in two steps: the return value, then WSAGetLastError before another call
// can replace the code.
SOCKADDR_BTH AnyLocal() {
  SOCKADDR_BTH a{};
  a.addressFamily = AF_BTH;
  return a;
}

// The length is a parameter so that a test can claim fewer bytes than the structure's 30.
int Bind(SOCKET s, const SOCKADDR_BTH& a, int length = sizeof(SOCKADDR_BTH)) {
  return bind(s, reinterpret_cast<const SOCKADDR*>(&a), length);
}

using RfcommSocketTest = WinsockTest;

TEST_F(RfcommSocketTest, OnlyTheBluetoothRfcommStreamSocketOpens) {
  struct Case {
    int af, type, protocol;
    int error;
  };
  // Each refused row differs from the accepted first row in one argument, so the error code
  // belongs to that argument.
  const Case cases[] = {
      {AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM, 0},
      {2, SOCK_STREAM, BTHPROTO_RFCOMM, WSAEAFNOSUPPORT},
      {AF_BTH, 2, BTHPROTO_RFCOMM, WSAESOCKTNOSUPPORT},
      {AF_BTH, SOCK_STREAM, BTHPROTO_L2CAP, WSAEPROTONOSUPPORT},
  };
  for (const Case& c : cases) {
    const SOCKET s = socket(c.af, c.type, c.protocol);
    if (c.error == 0) {
      ASSERT_NE(s, INVALID_SOCKET);
      EXPECT_EQ(closesocket(s), 0);
    } else {
      EXPECT_EQ(s, INVALID_SOCKET);
      EXPECT_EQ(WSAGetLastError(), c.error) << c.af << " " << c.type << " " << c.protocol;
    }
  }
}

TEST_F(RfcommSocketTest, WithoutARadioTheAddressFamilyIsMissing) {
  m_world->SetRadio(std::nullopt);
  EXPECT_EQ(socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
}

TEST_F(RfcommSocketTest, BindThenGetsocknameGivesTheRadioAddress) {
  const SOCKET s = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  ASSERT_EQ(Bind(s, AnyLocal()), 0);
  SOCKADDR_BTH bound;
  // The pattern fill proves that getsockname itself wrote the zero service class checked below.
  std::memset(&bound, 0xCC, sizeof(bound));
  int length = sizeof(bound);
  ASSERT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&bound), &length), 0);
  EXPECT_EQ(length, 30);
  // SOCKADDR_BTH is packed and EXPECT_EQ takes references; the unary plus makes a temporary, so no
  // reference binds to a misaligned field.
  EXPECT_EQ(+bound.addressFamily, AF_BTH);
  EXPECT_EQ(+bound.btAddr, kRadioAddress);
  EXPECT_EQ(+bound.port, 1u);
  const GUID serviceClass = bound.serviceClassId;
  EXPECT_TRUE(serviceClass == GUID{});
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(RfcommSocketTest, BindRefusals) {
  const SOCKET s = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  SOCKADDR_BTH other = AnyLocal();
  other.btAddr = 0x025A11C01001;
  SOCKADDR_BTH wrongFamily = AnyLocal();
  wrongFamily.addressFamily = 2;
  SOCKADDR_BTH badChannel = AnyLocal();
  // RFCOMM channels run from 1 to 30, so 31 is the first value above the range.
  badChannel.port = 31;

  // These four refusals must leave the socket unbound: getsockname below still fails, and the
  // later bind to the radio's own address succeeds.
  EXPECT_EQ(Bind(s, AnyLocal(), 29), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(Bind(s, wrongFamily), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(Bind(s, other), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  EXPECT_EQ(Bind(s, badChannel), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

  int length = sizeof(SOCKADDR_BTH);
  SOCKADDR_BTH out{};
  EXPECT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&out), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);  // not bound yet

  SOCKADDR_BTH own = AnyLocal();
  own.btAddr = kRadioAddress;
  ASSERT_EQ(Bind(s, own), 0);
  EXPECT_EQ(Bind(s, AnyLocal()), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);  // already bound
  length = 29;
  EXPECT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&out), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  closesocket(s);
}

TEST_F(RfcommSocketTest, BindWithTheRadioOffFailsNetworkDown) {
  m_world->SetRadioPower(false);
  // With the radio switched off the socket still opens, unlike with no radio at all; the failure
  // comes at bind.
  const SOCKET s = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(Bind(s, AnyLocal()), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETDOWN);
  closesocket(s);
}

TEST_F(RfcommSocketTest, ChannelsAreHandedOutOnceUntilTheSocketCloses) {
  const SOCKET a = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  const SOCKET b = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  SOCKADDR_BTH five = AnyLocal();
  five.port = 5;
  ASSERT_EQ(Bind(a, five), 0);
  EXPECT_EQ(Bind(b, five), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  SOCKADDR_BTH any = AnyLocal();
  any.port = BT_PORT_ANY;
  ASSERT_EQ(Bind(b, any), 0);
  SOCKADDR_BTH out{};
  int length = sizeof(out);
  ASSERT_EQ(getsockname(b, reinterpret_cast<SOCKADDR*>(&out), &length), 0);
  EXPECT_EQ(+out.port, 1u);
  ASSERT_EQ(closesocket(a), 0);
  const SOCKET c = socket(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM);
  EXPECT_EQ(Bind(c, five), 0);
  // Had c been given a's old handle value, this call would succeed and close c.
  EXPECT_EQ(closesocket(a), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  closesocket(b);
  closesocket(c);
}

}  // namespace
