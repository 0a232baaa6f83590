// A phone's message store as the scenario describes it, behind its message-access server:
// messages in folders, what the phone answers about SMS support, and how often it sends
// notifications while they are switched on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr std::uint32_t kMapStatusUnread = 0;
inline constexpr std::uint32_t kMapStatusRead = 1;
inline constexpr size_t kMaxMapMessages = 10000;
inline constexpr size_t kMaxMapTextBytes = 64 * 1024;

struct MapMessage {
  std::uint32_t handle = 0;  // the phone's id of the message, unique in the store
  std::string folder = "inbox";
  std::string sender;        // UTF-8
  std::string time;          // "20270104T133000"
  std::string name;          // the sender's name, UTF-8
  std::uint32_t status = kMapStatusUnread;
  std::string text;          // UTF-8

  bool operator==(const MapMessage&) const = default;
};

struct MapStoreDescription {
  std::vector<MapMessage> messages;
  // What the phone's connect makes the stack record as "SmsSupported": 1 supported,
  // 2 not supported, 0 never recorded.
  std::uint32_t smsSupported = 1;
  // While notifications are on, a "new message" notification comes this often (0: never).
  std::uint32_t notifyEveryMs = 0;

  bool operator==(const MapStoreDescription&) const = default;
};

}  // namespace sim
