// The RFCOMM stream socket of the Bluetooth address family: opened, bound to the local radio
// (which gives the radio's address back through getsockname) and closed.
#include <cstring>

#include "platform/winsock/winsock.h"
#include "platform/winsock/winsock_state.h"
#include "sim/world.h"

namespace {
using zel::winsock::FailWith;
using zel::winsock::SocketObject;
using zel::winsock::State;
using zel::winsock::WinsockState;

// Implements sockets as kernel handles whose numeric value is also the key in the shared state's
// socket map. Each public call holds the state's mutex throughout, and bind, getsockname and
// closesocket first resolve the socket through FindSocketLocked. A socket needs an outstanding
// WSAStartup, then a bind that claims a channel in boundPorts, before getsockname can report an
// address. Closing gives the channel back.
HANDLE AsHandle(SOCKET s) { return reinterpret_cast<HANDLE>(s); }

SOCKET SocketFailure(int error) {
  WSASetLastError(error);
  return INVALID_SOCKET;
}

// The open socket, or null with WSANOTINITIALISED or WSAENOTSOCK set; the caller holds the lock.
std::shared_ptr<SocketObject> FindSocketLocked(WinsockState& state, SOCKET s) {
  if (state.startups == 0) {
    WSASetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  auto it = state.sockets.find(s);
  // The map entry alone is not enough: the handle must still name the same object, or the call
  // fails with WSAENOTSOCK.
  if (it == state.sockets.end() || zel::kernel::LookupHandle(AsHandle(s)) != it->second) {
    WSASetLastError(WSAENOTSOCK);
    return nullptr;
  }
  return it->second;
}

// Picks the lowest free channel: with 1, 2 and 4 taken it returns 3. When all 30 are taken it
// returns 0, which is no valid channel.
ULONG FirstFreePort(const WinsockState& state) {
  for (ULONG port = BT_PORT_MIN; port <= BT_PORT_MAX_RFCOMM; ++port) {
    if (!state.boundPorts.contains(port)) return port;
  }
  return 0;
}
}  // namespace

SOCKET socket(int af, int type, int protocol) {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.startups == 0) return SocketFailure(WSANOTINITIALISED);
  // The radio only has to exist here; whether it is powered on is checked in bind.
  if (af != AF_BTH || !sim::TheWorld().Radio()) return SocketFailure(WSAEAFNOSUPPORT);
  if (type != SOCK_STREAM) return SocketFailure(WSAESOCKTNOSUPPORT);
  if (protocol != BTHPROTO_RFCOMM) return SocketFailure(WSAEPROTONOSUPPORT);
  auto object = std::make_shared<SocketObject>();
  const HANDLE h = zel::kernel::InsertHandle(object);
  const auto s = reinterpret_cast<SOCKET>(h);
  // The move must stay after InsertHandle, which still needs the pointer.
  state.sockets[s] = std::move(object);
  return s;
}

int bind(SOCKET s, const SOCKADDR* name, int namelen) {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::shared_ptr<SocketObject> socket = FindSocketLocked(state, s);
  if (!socket) return SOCKET_ERROR;
  // Must precede the memcpy, which reads a full SOCKADDR_BTH from the caller.
  if (name == nullptr || namelen < static_cast<int>(sizeof(SOCKADDR_BTH))) return FailWith(WSAEFAULT);
  SOCKADDR_BTH address;
  std::memcpy(&address, name, sizeof(address));
  if (address.addressFamily != AF_BTH) return FailWith(WSAEAFNOSUPPORT);
  if (socket->bound) return FailWith(WSAEINVAL);
  const std::optional<sim::LocalRadio> radio = sim::TheWorld().Radio();
  if (!radio || !radio->poweredOn) return FailWith(WSAENETDOWN);
  if (address.btAddr != 0 && address.btAddr != radio->address) return FailWith(WSAEADDRNOTAVAIL);
  ULONG port = address.port;
  // BT_PORT_ANY has to be tested before the upper limit, since its value 0xFFFFFFFF would
  // otherwise be rejected as a channel above 30.
  if (port == 0 || port == BT_PORT_ANY) {
    port = FirstFreePort(state);
    if (port == 0) return FailWith(WSAEADDRINUSE);
  } else if (port > BT_PORT_MAX_RFCOMM) {
    return FailWith(WSAEINVAL);
  } else if (state.boundPorts.contains(port)) {
    return FailWith(WSAEADDRINUSE);
  }
  // State changes only after every check has passed, so a failed bind leaves the socket unbound
  // and it can be tried again.
  state.boundPorts.insert(port);
  socket->bound = true;
  socket->port = port;
  return 0;
}

int getsockname(SOCKET s, SOCKADDR* name, int* namelen) {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::shared_ptr<SocketObject> socket = FindSocketLocked(state, s);
  if (!socket) return SOCKET_ERROR;
  if (!socket->bound) return FailWith(WSAEINVAL);
  if (name == nullptr || namelen == nullptr || *namelen < static_cast<int>(sizeof(SOCKADDR_BTH))) {
    return FailWith(WSAEFAULT);
  }
  // The address is read from the radio now, not remembered from bind, so it follows a change of
  // radio. A radio that is off still gives its address.
  const std::optional<sim::LocalRadio> radio = sim::TheWorld().Radio();
  if (!radio) return FailWith(WSAENETDOWN);
  SOCKADDR_BTH address{};
  address.addressFamily = AF_BTH;
  address.btAddr = radio->address;
  address.port = socket->port;
  std::memcpy(name, &address, sizeof(address));
  *namelen = sizeof(SOCKADDR_BTH);
  return 0;
}

int closesocket(SOCKET s) {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const std::shared_ptr<SocketObject> socket = FindSocketLocked(state, s);
  if (!socket) return SOCKET_ERROR;
  // An unbound socket owns no channel, so there is nothing to release for it.
  if (socket->bound) state.boundPorts.erase(socket->port);
  state.sockets.erase(s);
  // The local shared pointer keeps the object alive after the map entry is gone, so it can still
  // be compared with what the handle names.
  zel::winsock::RemoveHandleOf(AsHandle(s), socket);
  return 0;
}
