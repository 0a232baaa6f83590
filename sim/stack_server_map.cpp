// The phones' message-access servers: connection state under one lock, the stores in the
// world, results raised through the stack server once the lock is released.
#include "sim/stack_server_map.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "sim/fault_number.h"
#include "sim/remote_fs.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace sim {

struct MapConnection {
  StackSessionId session = 0;
  Address address = 0;
  std::string folder = "inbox";
  bool notify = false;
};

struct MapServer::Core {
  std::mutex mutex;
  std::map<std::uint32_t, MapConnection> connections;
  std::uint32_t nextHandle = 0x100;
  std::map<MapOp, std::deque<StackRc>> scripts;
  std::deque<MapCall> calls;
  static constexpr size_t kMaxCalls = 65536;
};

namespace {
constexpr const char* kStandardFolders[] = {"inbox", "outbox", "sent", "deleted", "draft"};

StackRc RcFault(std::string_view name) { return static_cast<StackRc>(NumberFault(name).value_or(0)); }

// Indexes into the store of the messages of a folder, in store order.
std::vector<size_t> FolderMessages(const MapStoreDescription& store, const std::string& folder) {
  std::vector<size_t> out;
  for (size_t i = 0; i < store.messages.size(); ++i)
    if (store.messages[i].folder == folder) out.push_back(i);
  return out;
}

StackEvent Notify(const MapConnection& c, std::uint32_t handle, std::uint32_t status, size_t index,
                  const MapMessage& m) {
  StackEvent e;
  e.kind = StackEventKind::MapMessageNotify;
  e.session = c.session;
  e.address = c.address;
  e.handle = handle;
  e.status = status;
  e.bytesDone = index;
  e.bytesTotal = m.handle;
  e.deviceName = m.sender;
  return e;
}

void FireAll(const std::vector<StackEvent>& events) {
  for (const StackEvent& e : events) TheStackServer().Fire(e);
}
}  // namespace

MapServer::MapServer() : m_core(std::make_unique<Core>()) {}
MapServer::~MapServer() = default;

namespace {
// Records the call and runs the work unless a script answers first; the events it made go
// out once the lock is released.
template <class Work>
StackRc Request(MapServer::Core& core, StackSessionId session, MapOp op, MapCall call, Work&& work) {
  std::vector<StackEvent> events;
  StackRc rc = kStackOk;
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    call.session = session;
    call.op = op;
    auto& script = core.scripts[op];
    if (!script.empty()) {
      rc = script.front();
      script.pop_front();
    } else if (!TheStackServer().IsRunning()) {
      rc = kStackNotConnected;
    } else {
      rc = work(events);
    }
    call.result = rc;
    core.calls.push_back(std::move(call));
    if (core.calls.size() > MapServer::Core::kMaxCalls) core.calls.pop_front();
  }
  FireAll(events);
  return rc;
}
}  // namespace

StackRc MapServer::Connect(StackSessionId session, Address address, std::uint32_t* handle) {
  return Request(*m_core, session, MapOp::Connect, MapCall{.address = address},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    const std::optional<RemoteDevice> device = TheWorld().Device(address);
    if (handle == nullptr) return kStackInvalidParameter;
    if (const StackRc fault = RcFault("map.connect.error"); fault != kStackOk) return fault;
    if (!device) return kStackDeviceUnknown;
    if (!device->messageStore) return kStackServiceNotFound;
    const std::uint32_t h = m_core->nextHandle++;
    m_core->connections[h] = MapConnection{session, address};
    *handle = h;
    StackEvent e;
    e.kind = StackEventKind::MapStatus;
    e.session = session;
    e.address = address;
    e.deviceClass = device->classOfDevice;
    e.deviceName = device->name;
    e.handle = h;
    e.status = kStackStateConnected;
    events.push_back(e);
    return kStackOk;
  });
}

StackRc MapServer::DisconnectBda(StackSessionId session, Address address) {
  const std::optional<RemoteDevice> device = TheWorld().Device(address);
  return Request(*m_core, session, MapOp::DisconnectBda, MapCall{.address = address},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    bool any = false;
    for (auto it = m_core->connections.begin(); it != m_core->connections.end();) {
      if (it->second.address == address && it->second.session == session) {
        StackEvent e;
        e.kind = StackEventKind::MapStatus;
        e.session = session;
        e.address = address;
        if (device) {
          e.deviceClass = device->classOfDevice;
          e.deviceName = device->name;
        }
        e.handle = it->first;
        e.status = kStackStateDisconnected;
        events.push_back(e);
        it = m_core->connections.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
    return any ? kStackOk : kStackServiceNotConnected;
  });
}

StackRc MapServer::Disconnect(StackSessionId session, std::uint32_t handle) {
  return Request(*m_core, session, MapOp::Disconnect, MapCall{.handle = handle},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    StackEvent e;
    e.kind = StackEventKind::MapStatus;
    e.session = it->second.session;
    e.address = it->second.address;
    if (const std::optional<RemoteDevice> d = TheWorld().Device(e.address)) {
      e.deviceClass = d->classOfDevice;
      e.deviceName = d->name;
    }
    e.handle = handle;
    e.status = kStackStateDisconnected;
    events.push_back(e);
    m_core->connections.erase(it);
    return kStackOk;
  });
}

StackRc MapServer::SetNotification(StackSessionId session, std::uint32_t handle, bool enable) {
  return Request(*m_core, session, MapOp::SetNotification, MapCall{.handle = handle, .numbers = {enable ? 1 : 0}},
                 [&](std::vector<StackEvent>&) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    it->second.notify = enable;
    return kStackOk;
  });
}

StackRc MapServer::Download(StackSessionId session, std::uint32_t handle, bool unreadOnly) {
  return Request(*m_core, session, MapOp::Download, MapCall{.handle = handle, .numbers = {unreadOnly ? 1 : 0}},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    const std::optional<RemoteDevice> device = TheWorld().Device(it->second.address);
    if (!device || !device->messageStore) return kStackDeviceUnknown;
    const auto indexes = FolderMessages(*device->messageStore, it->second.folder);
    for (size_t n = 0; n < indexes.size(); ++n) {
      const MapMessage& m = device->messageStore->messages[indexes[n]];
      if (!unreadOnly || m.status == kMapStatusUnread) events.push_back(Notify(it->second, handle, kMapNotifyListed, n, m));
    }
    return kStackOk;
  });
}

StackRc MapServer::Read(StackSessionId session, std::uint32_t handle, std::int32_t index) {
  return Request(*m_core, session, MapOp::Read, MapCall{.handle = handle, .numbers = {index}},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    std::optional<MapMessage> read;
    const std::string folder = it->second.folder;
    TheWorld().UpdateDevice(it->second.address, [&](RemoteDevice& d) {
      if (!d.messageStore) return;
      const auto indexes = FolderMessages(*d.messageStore, folder);
      if (index < 0 || static_cast<size_t>(index) >= indexes.size()) return;
      MapMessage& m = d.messageStore->messages[indexes[static_cast<size_t>(index)]];
      read = m;
      m.status = kMapStatusRead;
    });
    if (!read) return kStackInvalidParameter;
    StackEvent e;
    e.kind = StackEventKind::MapReadComplete;
    e.session = it->second.session;
    e.address = it->second.address;
    e.handle = handle;
    e.bytesDone = static_cast<std::uint64_t>(index);
    e.status = read->status;
    e.deviceName = read->sender;
    e.service.name = read->name;
    e.service.connectionData = read->time;
    e.text = Utf8ToUtf16(read->text);
    events.push_back(e);
    return kStackOk;
  });
}

StackRc MapServer::Delete(StackSessionId session, std::uint32_t handle, std::int32_t index, std::int32_t type,
                          std::int32_t value) {
  return Request(*m_core, session, MapOp::Delete, MapCall{.handle = handle, .numbers = {index, type, value}},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    std::optional<MapMessage> removed;
    const std::string folder = it->second.folder;
    TheWorld().UpdateDevice(it->second.address, [&](RemoteDevice& d) {
      if (!d.messageStore) return;
      const auto indexes = FolderMessages(*d.messageStore, folder);
      if (index < 0 || static_cast<size_t>(index) >= indexes.size()) return;
      auto at = d.messageStore->messages.begin() + static_cast<std::ptrdiff_t>(indexes[static_cast<size_t>(index)]);
      removed = *at;
      d.messageStore->messages.erase(at);
    });
    if (!removed) return kStackInvalidParameter;
    events.push_back(Notify(it->second, handle, kMapNotifyDeleted, static_cast<size_t>(index), *removed));
    return kStackOk;
  });
}

StackRc MapServer::Send(StackSessionId session, std::uint32_t handle, std::string_view recipient,
                        std::string_view text) {
  return Request(*m_core, session, MapOp::Send, MapCall{.handle = handle, .texts = {std::string(recipient), std::string(text)}},
                 [&](std::vector<StackEvent>& events) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    if (recipient.empty() || text.size() > kMaxMapTextBytes) return kStackInvalidParameter;
    if (const StackRc fault = RcFault("map.send.error"); fault != kStackOk) return fault;
    MapMessage sent;
    sent.folder = "sent";
    sent.sender = std::string(recipient);
    sent.status = kMapStatusRead;
    sent.text = std::string(text);
    size_t index = 0;
    bool stored = false;
    TheWorld().UpdateDevice(it->second.address, [&](RemoteDevice& d) {
      if (!d.messageStore || d.messageStore->messages.size() >= kMaxMapMessages) return;
      std::uint32_t top = 0;
      for (const auto& m : d.messageStore->messages) top = std::max(top, m.handle);
      sent.handle = top + 1;
      index = FolderMessages(*d.messageStore, "sent").size();
      d.messageStore->messages.push_back(sent);
      stored = true;
    });
    if (!stored) return kStackBusy;
    events.push_back(Notify(it->second, handle, kMapNotifySent, index, sent));
    return kStackOk;
  });
}

StackRc MapServer::SetFolder(StackSessionId session, std::uint32_t handle, std::string_view folder) {
  return Request(*m_core, session, MapOp::SetFolder, MapCall{.handle = handle, .texts = {std::string(folder)}},
                 [&](std::vector<StackEvent>&) -> StackRc {
    auto it = m_core->connections.find(handle);
    if (it == m_core->connections.end()) return kStackServiceNotConnected;
    const std::optional<RemoteDevice> device = TheWorld().Device(it->second.address);
    bool known = false;
    for (const char* f : kStandardFolders) known = known || folder == f;
    if (device && device->messageStore)
      for (const auto& m : device->messageStore->messages) known = known || m.folder == folder;
    if (!known) return kStackInvalidParameter;
    it->second.folder = std::string(folder);
    return kStackOk;
  });
}

bool MapServer::Deliver(Address address, MapMessage message) {
  size_t index = 0;
  bool stored = false;
  TheWorld().UpdateDevice(address, [&](RemoteDevice& d) {
    if (!d.messageStore || d.messageStore->messages.size() >= kMaxMapMessages) return;
    index = FolderMessages(*d.messageStore, message.folder).size();
    d.messageStore->messages.push_back(message);
    stored = true;
  });
  if (!stored) return false;
  std::vector<StackEvent> events;
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    for (const auto& [handle, c] : m_core->connections)
      if (c.address == address && c.notify && c.folder == message.folder)
        events.push_back(Notify(c, handle, kMapNotifyNew, index, message));
  }
  FireAll(events);
  return true;
}

std::uint32_t MapServer::SmsSupported(Address address) const {
  const std::optional<RemoteDevice> device = TheWorld().Device(address);
  return device && device->messageStore ? device->messageStore->smsSupported : 0;
}

void MapServer::ScriptResult(MapOp op, StackRc rc) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->scripts[op].push_back(rc);
}

std::vector<MapCall> MapServer::Calls() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return {m_core->calls.begin(), m_core->calls.end()};
}

void MapServer::Reset() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->connections.clear();
  m_core->scripts.clear();
  m_core->calls.clear();
}

MapServer& TheMapServer() {
  static MapServer server;
  return server;
}

}  // namespace sim
