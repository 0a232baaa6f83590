// What passes between the stack server and its clients: the services, links and connections
// it answers about, the events it raises, and the record of each request it was asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/address.h"
#include "sim/service.h"
#include "sim/stack_server_codes.h"
#include "sim/stack_server_ops.h"

namespace sim {

using StackSessionId = std::uint64_t;

// FF:FF:FF:FF:FF:FF in the state queries: any device.
inline constexpr Address kAnyDevice = kAddressMask;

struct StackConnectOptions {
  bool reconnect = false;  // get the connection back when the server resumes
  std::uint32_t timeoutSeconds = 0;
  bool startServer = false;  // not supported
  bool exclusive = false;  // not supported
};

// One service of a remote device.
struct StackServiceInfo {
  Address address = 0;
  std::string deviceName;
  std::uint32_t deviceClass = 0;
  std::uint16_t uuid16 = 0;
  std::string name;
  std::uint32_t state = 0;  // kStackState*; 0 when the list was asked for without state
  std::string connectionData;
  std::uint16_t psm = 0;
  std::uint8_t rfcommChannel = 0;
  SdpAttributes sdpAttributes;

  bool operator==(const StackServiceInfo&) const = default;
};

// The answer of the state and statistics queries.
struct StackLinkAnswer {
  std::uint32_t state = kStackStateDisconnected;
  std::uint32_t handle = 0;
  std::string connectionData;
  std::uint16_t batteryLevel = 0;
};

struct StackConnectionInfo {
  Address address = 0;
  std::string deviceName;
  std::uint32_t deviceClass = 0;
  std::uint16_t uuid16 = 0;
  std::string serviceName;
  std::uint32_t handle = 0;
  std::uint32_t state = kStackStateConnected;
};

// An event as the server raises it; each kind uses the fields its SDK callback carries.
struct StackEvent {
  StackEventKind kind = StackEventKind::LocalServiceState;
  StackSessionId session = 0;  // 0: every connected session that listens for the kind
  Address address = 0;
  std::uint32_t deviceClass = 0;
  std::string deviceName{};
  std::uint32_t handle = 0;  // connection or MAP handle
  std::uint32_t status = 0;  // status, result, error or state, as the kind has it
  std::int64_t channel = 0;  // HID interrupt channel
  std::uint16_t comPort = 0;  // LAP
  std::u16string text{};  // VR status data; a file-transfer folder listing or folder name
  std::uint64_t bytesDone = 0, bytesTotal = 0;  // file-transfer progress; bytesDone: a change's FtpFolder
  StackServiceInfo service{};  // LocalServiceState's record; LapState's service class

  bool operator==(const StackEvent&) const = default;
};

// One request as the server received it: numbers, and texts (addresses as
// "00:11:22:33:44:55", UUIDs in their 36-character form).
using StackArgValue = std::variant<std::uint64_t, std::string>;
struct StackArg {
  std::string name;
  StackArgValue value;
};

struct StackCall {
  StackSessionId session = 0;
  StackOp op = StackOp::ConnectToServer;
  std::vector<StackArg> args;
  StackRc result = kStackOk;
  bool scripted = false;  // the result came from ScriptResult

  bool Has(std::string_view name) const;
  // 0 when the argument is missing or a text.
  std::uint64_t Number(std::string_view name) const;
  // Empty when the argument is missing or a number.
  std::string Text(std::string_view name) const;
};

}  // namespace sim
