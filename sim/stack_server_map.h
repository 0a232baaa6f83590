// The message-access servers of the world's phones behind the stack server: connections by
// handle, each in a current folder of the phone's message store (the device's messageStore),
// and the requests that list, read, send and delete messages there. Requests answer at once
// with a code; their results come later as MapStatus, MapMessageNotify and MapReadComplete
// events to the asking session, on the stack server's delivery thread.
//
// Event fields: MapStatus: address, class, name, handle, status (kStackStateConnected or
// kStackStateDisconnected). MapMessageNotify: handle, status (kMapNotify*), bytesDone = value1
// (the message's index in its folder), bytesTotal = value2 (its handle in the store),
// deviceName = the sender (UTF-8). MapReadComplete: handle, bytesDone = index, status = the
// message's status, deviceName = sender, service.name = the sender's name, service.connectionData
// = time, text = the message.
//
// Faults (numbers as JSON numbers or hex strings):
//   "map.connect.error"  a non-zero number: the answer of every connect (the phone refuses)
//   "map.send.error"     a non-zero number: the answer of every send (nothing is stored)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/map_store_description.h"
#include "sim/stack_server_records.h"

namespace sim {

inline constexpr std::uint16_t kMapServiceClass = 0x1132;
inline constexpr std::uint32_t kMapNotifyListed = 1;   // a download lists this message
inline constexpr std::uint32_t kMapNotifyNew = 2;      // a new message arrived
inline constexpr std::uint32_t kMapNotifySent = 3;     // the message was sent
inline constexpr std::uint32_t kMapNotifyDeleted = 4;  // the message was deleted

enum class MapOp : std::uint8_t {
  Connect, DisconnectBda, Disconnect, SetNotification, Download, Read, Delete, Send, SetFolder
};

struct MapCall {
  StackSessionId session = 0;
  MapOp op = MapOp::Connect;
  Address address = 0;
  std::uint32_t handle = 0;
  std::vector<std::int64_t> numbers{};
  std::vector<std::string> texts{};
  StackRc result = kStackOk;
};

class MapServer {
 public:
  MapServer();
  ~MapServer();
  MapServer(const MapServer&) = delete;
  MapServer& operator=(const MapServer&) = delete;

  // A phone with a message store; the session gets MapStatus connected with the new handle.
  StackRc Connect(StackSessionId session, Address address, std::uint32_t* handle);
  StackRc DisconnectBda(StackSessionId session, Address address);
  StackRc Disconnect(StackSessionId session, std::uint32_t handle);
  StackRc SetNotification(StackSessionId session, std::uint32_t handle, bool enable);
  // One kMapNotifyListed notification per message of the folder (unread ones only when asked).
  StackRc Download(StackSessionId session, std::uint32_t handle, bool unreadOnly);
  // index: the message's position in the current folder; the message becomes read.
  StackRc Read(StackSessionId session, std::uint32_t handle, std::int32_t index);
  StackRc Delete(StackSessionId session, std::uint32_t handle, std::int32_t index, std::int32_t type,
                 std::int32_t value);
  // Stored in "sent" with the recipient as its address (texts UTF-8).
  StackRc Send(StackSessionId session, std::uint32_t handle, std::string_view recipient, std::string_view text);
  StackRc SetFolder(StackSessionId session, std::uint32_t handle, std::string_view folder);
  // A message reaches the phone: stored in its folder, and a kMapNotifyNew notification goes
  // to every connection of that phone with notifications on. False without such a phone.
  bool Deliver(Address address, MapMessage message);

  // What the phone's connect answered about SMS support (its store's smsSupported), 0 when
  // the device has no store.
  std::uint32_t SmsSupported(Address address) const;

  void ScriptResult(MapOp op, StackRc rc);
  std::vector<MapCall> Calls() const;
  void Reset();

  struct Core;

 private:
  std::unique_ptr<Core> m_core;
};

MapServer& TheMapServer();

}  // namespace sim
