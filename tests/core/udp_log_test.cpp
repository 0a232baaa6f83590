// LogMsg datagrams received on loopback sockets. Each test listens on its own loopback
// address (all of 127/8 is loopback), so tests running side by side never share a port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/udp_log.h"
#include "platform/registry/test_registry.h"

namespace {

// Owns a UDP socket bound to one loopback address and the log port, and closes it at the end of
// the test. A failed bind is remembered instead of reported, so that the test can skip when the
// port is taken.
class Collector {
 public:
  // The address is in host byte order, as in the registry value: 0x7F4D0002 is 127.77.0.2.
  explicit Collector(DWORD address) {
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    at.sin_port = htons(LOG_UDP_PORT);
    m_bound = m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
  }
  ~Collector() {
    if (m_socket >= 0) close(m_socket);
  }
  bool Bound() const { return m_bound; }
  // The next datagram, or nothing when none comes within a second.
  std::optional<std::string> Receive() const {
    pollfd p{m_socket, POLLIN, 0};
    // 0 means the second ran out and -1 an error; both count as no datagram.
    if (poll(&p, 1, 1000) != 1) return std::nullopt;
    // Larger than the longest datagram expected here, 8 header bytes and 991 of text, so recv does
    // not cut it.
    char buffer[2048];
    const ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
  }
  // Looks without waiting, so it sees just what has already arrived. Call it after later traffic
  // has been received elsewhere.
  bool Quiet() const {
    pollfd p{m_socket, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
  }

 private:
  int m_socket = -1;
  bool m_bound = false;
};

// Builds the expected 8-byte header: type and length as 16-bit values, low byte first, then four
// zero bytes. Length 991 is 0x03DF and becomes DF 03.
std::string Header(WORD type, WORD length) {
  const char bytes[] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8), static_cast<char>(length & 0xFF),
                        static_cast<char>(length >> 8), 0, 0, 0, 0};
  // The size is passed because the header contains zero bytes, which would end a plain C string.
  return std::string(bytes, sizeof(bytes));
}

class UdpLogTest : public ::testing::Test {
 protected:
  // Address and socket are kept for the whole process, so each test starts from, and leaves
  // behind, a cleared state.
  void SetUp() override { zel::core::ResetUdpLogForTest(); }
  void TearDown() override { zel::core::ResetUdpLogForTest(); }
  void SetLogAddress(DWORD address) {
    char reg[256];
    // A .reg dword is written as eight hex digits, so 0x7F000001 becomes 7f000001.
    std::snprintf(reg, sizeof(reg),
                  "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Debug]\n"
                  "\"LogIPAddr\"=dword:%08x\n",
                  address);
    ASSERT_EQ(m_registry.Import(reg), ERROR_SUCCESS);
  }
  zel::registry::ScopedTestRegistry m_registry;
};

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// body.
#define REQUIRE_BOUND(collector) \
  if (!(collector).Bound()) GTEST_SKIP() << "the collector port is taken on this machine"

TEST_F(UdpLogTest, WithoutAnAddressNothingIsSentAndNoSocketOpened) {
  std::vector<std::string> seen;
  // The observer sees the formatted text even when no address is set and nothing is sent. It
  // refers to a local variable, so it is removed again before the test ends.
  zel::core::SetLogMsgObserver([&](int, std::string_view text) { seen.emplace_back(text); });
  LogMsg(0, "quiet %d", 1);
  zel::core::SetLogMsgObserver(nullptr);
  EXPECT_FALSE(zel::core::UdpLogHasSocket());
  EXPECT_EQ(seen, std::vector<std::string>({"quiet 1"}));
}

TEST_F(UdpLogTest, LoopbackCollectorReceivesTheExactDatagram) {
  Collector collector(0x7F000001);  // 127.0.0.1
  REQUIRE_BOUND(collector);
  SetLogAddress(0x7F000001);
  LogMsg(1, "OSIF:  %s %d '%S'", "line", 42, u"C:\\x");
  const auto datagram = collector.Receive();
  ASSERT_TRUE(datagram.has_value());
  const std::string text = "OSIF:  line 42 'C:\\x'";
  // The text has 21 characters, so the header's length bytes are 15 00. No NUL follows the text.
  EXPECT_EQ(*datagram, Header(1, static_cast<WORD>(text.size())) + text);
  EXPECT_TRUE(zel::core::UdpLogHasSocket());
}

TEST_F(UdpLogTest, LongMessagesAreCutAndEmptyOnesAreJustTheHeader) {
  Collector collector(0x7F4D0002);
  REQUIRE_BOUND(collector);
  SetLogAddress(0x7F4D0002);
  const std::string longText(2000, 'x');
  LogMsg(0, "%s", longText.c_str());
  LogMsg(7, "");
  const auto cut = collector.Receive();
  ASSERT_TRUE(cut.has_value());
  // 991 bytes of text and the 8-byte header make a datagram of 999 bytes. The header gives the
  // length after the cut, not the original 2000.
  EXPECT_EQ(*cut, Header(0, 991) + std::string(991, 'x'));
  const auto empty = collector.Receive();
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, Header(7, 0));
}

TEST_F(UdpLogTest, AddressIsReadOncePerProcess) {
  Collector first(0x7F4D0003);
  Collector second(0x7F4D0004);
  REQUIRE_BOUND(first);
  REQUIRE_BOUND(second);
  SetLogAddress(0x7F4D0003);
  LogMsg(0, "one");
  // The first message has already fixed the address, so "two" must still go to the first
  // collector.
  SetLogAddress(0x7F4D0004);
  LogMsg(0, "two");
  ASSERT_TRUE(first.Receive().has_value());
  const auto again = first.Receive();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->substr(8), "two");
  // Checked after "two" has arrived at the first collector, when a datagram sent to the second
  // would not still be waiting for its send.
  EXPECT_TRUE(second.Quiet());
}

TEST_F(UdpLogTest, SimultaneousFirstCallsShareOneSocketAndKeepLinesWhole) {
  Collector collector(0x7F4D0005);
  REQUIRE_BOUND(collector);
  SetLogAddress(0x7F4D0005);
  constexpr int kPerThread = 40;
  auto send = [](char c) {
    // Each message is 100 copies of one letter, so text mixed from both threads would show as a
    // line with two letters.
    for (int i = 0; i < kPerThread; ++i) LogMsg(0, "%s", std::string(100, c).c_str());
  };
  std::thread a(send, 'a');
  std::thread b(send, 'b');
  a.join();
  b.join();
  int received = 0;
  // Ends at 80 datagrams, or after a second of silence if some are missing; the count below then
  // fails.
  while (auto datagram = collector.Receive()) {
    // 8 header bytes and 100 of text.
    ASSERT_EQ(datagram->size(), 108u);
    const std::string text = datagram->substr(8);
    EXPECT_TRUE(text == std::string(100, 'a') || text == std::string(100, 'b'));
    if (++received == 2 * kPerThread) break;
  }
  EXPECT_EQ(received, 2 * kPerThread);
}

}  // namespace
