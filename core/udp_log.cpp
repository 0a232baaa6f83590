// LogMsg over UDP: the log address is read from the registry once per process; each line is
// one datagram (type, length, two zero words, text) sent to that address on port 37926.
#include "core/udp_log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/registry/registry.h"
#include "platform/text/format.h"

namespace {

constexpr DWORD kLogAddressUnread = 255;
constexpr DWORD kLogAddressOff = 0;
constexpr LPCWSTR kDebugKey = u"Software\\Veltrix\\BTConfig\\Debug";
constexpr LPCWSTR kLogAddressValue = u"LogIPAddr";

// Simultaneous first calls from two threads must prepare a single socket: the preparation
// runs under g_initMutex, and the flag is published only once the socket is in place.
std::mutex g_initMutex;
std::atomic<bool> socket_initialized{false};
DWORD g_logAddress = kLogAddressUnread;
std::atomic<int> log_sock{-1};

std::mutex g_observerMutex;
zel::core::LogMsgObserver g_observer;
std::atomic<bool> g_hasObserver{false};

DWORD ReadLogAddress() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDebugKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return kLogAddressOff;
  DWORD address = kLogAddressOff;
  DWORD type = REG_NONE;
  DWORD size = sizeof(address);
  LSTATUS rc = RegQueryValueExW(hKey, kLogAddressValue, nullptr, &type, reinterpret_cast<BYTE*>(&address), &size);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(address)) return kLogAddressOff;
  return address;
}

// Steps of the once-per-process preparation; any failure leaves logging off.
void PrepareSocket() {
  if (g_logAddress == kLogAddressUnread) {
    g_logAddress = ReadLogAddress();
    if (g_logAddress == kLogAddressOff) return;
    // Starting the socket library needs nothing on this platform.
  }
  if (g_logAddress == kLogAddressOff) return;
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    close(s);
    return;
  }
  log_sock.store(s, std::memory_order_relaxed);
}

void NotifyObserver(int traceType, std::string_view text) {
  std::lock_guard<std::mutex> lock(g_observerMutex);
  if (g_observer) g_observer(traceType, text);
}

}  // namespace

void initSocket() {
  if (socket_initialized.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(g_initMutex);
  if (socket_initialized.load(std::memory_order_relaxed)) return;
  PrepareSocket();
  socket_initialized.store(true, std::memory_order_release);
}

void VLogMsg(int traceType, const char* format, va_list args) {
  initSocket();
  const bool observed = g_hasObserver.load(std::memory_order_acquire);
  const int sock = log_sock.load(std::memory_order_relaxed);
  if (sock < 0 && !observed) return;  // nobody would see the line: skip the formatting

  std::string text = zel::text::VFormatA(format != nullptr ? format : "", args);
  const size_t length = std::min(text.size(), LOG_MSG_MAX_TEXT);

  if (sock >= 0) {
    BYTE datagram[LOG_DATAGRAM_HEADER_BYTES + LOG_MSG_MAX_TEXT];
    const WORD type = static_cast<WORD>(traceType);
    const WORD textLength = static_cast<WORD>(length);
    // Little-endian words: type, length, 0, reserved 0.
    datagram[0] = static_cast<BYTE>(type & 0xFF);
    datagram[1] = static_cast<BYTE>(type >> 8);
    datagram[2] = static_cast<BYTE>(textLength & 0xFF);
    datagram[3] = static_cast<BYTE>(textLength >> 8);
    std::memset(datagram + 4, 0, 4);
    std::memcpy(datagram + LOG_DATAGRAM_HEADER_BYTES, text.data(), length);

    sockaddr_in collector{};
    collector.sin_family = AF_INET;
    collector.sin_addr.s_addr = htonl(g_logAddress);
    collector.sin_port = htons(LOG_UDP_PORT);
    // One send per line, so lines of different threads never interleave; failures are ignored.
    (void)sendto(sock, datagram, LOG_DATAGRAM_HEADER_BYTES + length, MSG_NOSIGNAL,
                 reinterpret_cast<sockaddr*>(&collector), sizeof(collector));
  }
  if (observed) NotifyObserver(traceType, std::string_view(text.data(), length));
}

void LogMsg(int traceType, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VLogMsg(traceType, format, args);
  va_end(args);
}

namespace zel::core {

void SetLogMsgObserver(LogMsgObserver observer) {
  std::lock_guard<std::mutex> lock(g_observerMutex);
  g_observer = std::move(observer);
  g_hasObserver.store(static_cast<bool>(g_observer), std::memory_order_release);
}

void ResetUdpLogForTest() {
  std::lock_guard<std::mutex> lock(g_initMutex);
  const int sock = log_sock.exchange(-1);
  if (sock >= 0) close(sock);
  g_logAddress = kLogAddressUnread;
  socket_initialized.store(false, std::memory_order_release);
}

bool UdpLogHasSocket() { return log_sock.load() >= 0; }

}  // namespace zel::core
