// The stack server's clients, scripts, call record, event dispatch and life (down, resume, reset).
#include "sim/stack_server.h"

#include <algorithm>

#include "sim/stack_server_core.h"

namespace sim {

// ---- Call records -------------------------------------------------------------------------------

bool StackCall::Has(std::string_view name) const {
  return std::any_of(args.begin(), args.end(), [&](const StackArg& a) { return a.name == name; });
}

// The first argument of that name decides. A missing argument and one holding text both answer 0;
// Has tells a missing argument from a real zero.
std::uint64_t StackCall::Number(std::string_view name) const {
  for (const auto& a : args)
    if (a.name == name) {
      const auto* n = std::get_if<std::uint64_t>(&a.value);
      return n ? *n : 0;
    }
  return 0;
}

std::string StackCall::Text(std::string_view name) const {
  for (const auto& a : args)
    if (a.name == name) {
      const auto* t = std::get_if<std::string>(&a.value);
      return t ? *t : std::string();
    }
  return {};
}

// ---- Core -------------------------------------------------------------------------------------

bool StackServer::Core::SessionConnected(StackSessionId session) const {
  auto it = sessions.find(session);
  return it != sessions.end() && it->second.connected;
}

// Uses up the oldest scripted result. A drained queue stays in the map, so an empty one counts as
// no script.
std::optional<StackRc> StackServer::Core::TakeScript(StackOp op) {
  auto it = scripts.find(op);
  if (it == scripts.end() || it->second.empty()) return std::nullopt;
  const StackRc rc = it->second.front();
  it->second.pop_front();
  return rc;
}

void StackServer::Core::Record(StackCall call) {
  if (calls.size() >= kMaxCalls) calls.pop_front();
  calls.push_back(std::move(call));
}

// An event with session 0 is for every session, yet it still reaches only those that are connected
// and listen for its kind. The shared pointers keep each queue alive after the lock is gone, even
// if CloseSession removes the session meanwhile.
std::vector<std::shared_ptr<StackSessionQueue>> StackServer::Core::Targets(const StackEvent& event) const {
  std::vector<std::shared_ptr<StackSessionQueue>> targets;
  for (const auto& [id, record] : sessions) {
    if (event.session != 0 && event.session != id) continue;
    if (record.connected && record.listening.count(event.kind)) targets.push_back(record.queue);
  }
  return targets;
}

// World flags change before the events are queued, so a client reacting to an event already finds
// the new connected state. The mutex is held only while targets are chosen. The result counts
// deliveries, not events: one event for three sessions and another for one give 4.
int StackServer::Core::Dispatch(StackOutbox& outbox) {
  for (const auto& [address, connected] : outbox.worldConnected) TheWorld().SetConnected(address, connected);
  int reached = 0;
  for (auto& event : outbox.events) {
    std::vector<std::shared_ptr<StackSessionQueue>> targets;
    {
      std::lock_guard<std::mutex> lock(mutex);
      targets = Targets(event);
    }
    for (const auto& queue : targets) queue->Push(event);
    reached += static_cast<int>(targets.size());
  }
  return reached;
}

bool StackRadioOn() {
  const std::optional<LocalRadio> radio = TheWorld().Radio();
  return radio && radio->poweredOn;
}

// The name is a preference, not a condition: with no enabled service of that name, the first
// enabled one of the class is returned. The pointer leads into device.services, so the caller must
// keep that device alive and unchanged while using it.
const Service* FindStackService(const RemoteDevice& device, std::uint16_t uuid16, std::string_view name) {
  const Service* first = nullptr;
  for (const auto& service : device.services) {
    if (!service.enabled || service.uuid16 != uuid16) continue;
    if (!name.empty() && service.name == name) return &service;
    if (!first) first = &service;
  }
  return first;
}

StackServiceInfo MakeStackServiceInfo(const RemoteDevice& device, const Service& service) {
  StackServiceInfo info;
  info.address = device.address;
  info.deviceName = device.name;
  info.deviceClass = device.classOfDevice;
  info.uuid16 = service.uuid16;
  info.name = service.name;
  info.psm = service.psm;
  info.rfcommChannel = service.rfcommChannel;
  info.sdpAttributes = service.sdpAttributes;
  return info;
}

// ---- Server -----------------------------------------------------------------------------------

StackServer::StackServer() : m_core(std::make_unique<Core>()) {}

// The queues are collected under the lock but stopped after it is released, so a delivery that is
// calling into the server can still take the mutex and finish.
StackServer::~StackServer() {
  std::vector<std::shared_ptr<StackSessionQueue>> queues;
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    for (auto& [id, record] : m_core->sessions) queues.push_back(record.queue);
    m_core->sessions.clear();
  }
  for (const auto& queue : queues) queue->Stop();
}

// Ids count up from 1, which leaves 0 free to mean every session in an event. The new session is
// not connected and listens to nothing until Connect and Listen succeed.
StackSessionId StackServer::OpenSession(StackEventSink sink) {
  auto queue = StackSessionQueue::Start(std::move(sink));
  std::lock_guard<std::mutex> lock(m_core->mutex);
  const StackSessionId id = m_core->nextSession++;
  m_core->sessions[id].queue = std::move(queue);
  return id;
}

// Erasing the session first keeps later events from choosing it as a target; the queue is then
// stopped without the lock. An unknown or already closed id is ignored.
void StackServer::CloseSession(StackSessionId session) {
  std::shared_ptr<StackSessionQueue> queue;
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    auto it = m_core->sessions.find(session);
    if (it == m_core->sessions.end()) return;
    queue = std::move(it->second.queue);
    m_core->sessions.erase(it);
  }
  queue->Stop();
}

std::vector<StackSessionView> StackServer::Sessions() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  std::vector<StackSessionView> views;
  for (const auto& [id, record] : m_core->sessions) {
    StackSessionView view{id, record.connected, record.reconnect, {}};
    for (const auto& [kind, userData] : record.listening) view.listening.insert(kind);
    views.push_back(std::move(view));
  }
  return views;
}

StackRc StackServer::Connect(StackSessionId session, const StackConnectOptions& options) {
  std::vector<StackArg> args{NumberArg("reconnect", options.reconnect), NumberArg("timeout", options.timeoutSeconds),
                             NumberArg("startServer", options.startServer), NumberArg("exclusive", options.exclusive)};
  // The final false lets the request run without a connection, since this is what makes one. A
  // scripted result replaces the whole lambda, so even a scripted kStackOk leaves the session
  // unconnected.
  return m_core->Request(
      session, StackOp::ConnectToServer, std::move(args),
      [&](StackOutbox&) -> StackRc {
        auto it = m_core->sessions.find(session);
        if (it == m_core->sessions.end()) return kStackInvalidParameter;
        // Unsupported options are refused ahead of the running check, so they answer
        // kStackNotSupported even while the server is down.
        if (options.startServer || options.exclusive) return kStackNotSupported;
        if (!m_core->running) return kStackServerNotRunning;
        // Only a non-zero integer fault refuses the client: a fault of 79 returns 79 and leaves
        // the session's fields untouched. Zero or a value of another type lets the connection go
        // ahead.
        if (const std::optional<FaultValue> fault = TheWorld().Fault(kStackConnectFault)) {
          if (const auto* code = std::get_if<std::int64_t>(&*fault); code && *code != 0)
            return static_cast<StackRc>(*code);
        }
        it->second.connected = true;
        it->second.reconnect = options.reconnect;
        // A connected session carries no loss mark; GoDown sets it again if this connection drops.
        it->second.lostAtDown = false;
        return kStackOk;
      },
      false);
}

// A session has one registration per kind, so listening again replaces the user data. Indexing
// sessions directly cannot create an entry here, because Request has already found the session
// connected under the same lock.
StackRc StackServer::Listen(StackSessionId session, StackEventKind kind, std::uint64_t userData) {
  std::vector<StackArg> args{TextArg("event", std::string(StackEventName(kind))), NumberArg("userData", userData)};
  return m_core->Request(session, StackOp::SetCallback, std::move(args), [&](StackOutbox&) {
    m_core->sessions[session].listening[kind] = userData;
    return kStackOk;
  });
}

StackRc StackServer::StopListening(StackSessionId session, StackEventKind kind) {
  std::vector<StackArg> args{TextArg("event", std::string(StackEventName(kind)))};
  // No connection is required, so a client can still unregister after GoDown has disconnected it.
  // A kind that was not registered, or an unknown session, also answers kStackOk.
  return m_core->Request(
      session, StackOp::ClearCallback, std::move(args),
      [&](StackOutbox&) {
        auto it = m_core->sessions.find(session);
        if (it != m_core->sessions.end()) it->second.listening.erase(kind);
        return kStackOk;
      },
      false);
}

StackRc StackServer::StopListeningAll(StackSessionId session) {
  return m_core->Request(
      session, StackOp::ClearAllCallbacks, {},
      [&](StackOutbox&) {
        auto it = m_core->sessions.find(session);
        if (it != m_core->sessions.end()) it->second.listening.clear();
        return kStackOk;
      },
      false);
}

// New results queue behind those still waiting. Scripting 5 twice and then 0 once makes the next
// three requests of op answer 5, 5 and 0, after which they run normally again.
void StackServer::ScriptResult(StackOp op, StackRc rc, unsigned times) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  auto& queue = m_core->scripts[op];
  queue.insert(queue.end(), times, rc);
}

void StackServer::ClearScripts() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->scripts.clear();
}

std::vector<StackCall> StackServer::Calls() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return {m_core->calls.begin(), m_core->calls.end()};
}

std::vector<StackCall> StackServer::Calls(StackOp op) const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  std::vector<StackCall> calls;
  std::copy_if(m_core->calls.begin(), m_core->calls.end(), std::back_inserter(calls),
               [op](const StackCall& c) { return c.op == op; });
  return calls;
}

void StackServer::ClearCalls() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->calls.clear();
}

// Goes straight to Dispatch, so it uses up no script and leaves no call record. While the server
// is down no session is connected, and the answer is 0.
int StackServer::Fire(const StackEvent& event) {
  StackOutbox outbox;
  outbox.events.push_back(event);
  return m_core->Dispatch(outbox);
}

void StackServer::WaitIdle() { m_core->WaitIdle(); }

void StackServer::Core::WaitIdle() {
  // An event being delivered may queue more, for any session: go round until a pass finds
  // every other session idle.
  for (;;) {
    std::vector<std::shared_ptr<StackSessionQueue>> queues;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (const auto& [id, record] : sessions)
        if (!record.queue->OnDeliveryThread()) queues.push_back(record.queue);
    }
    for (const auto& queue : queues) queue->WaitIdle();
    if (std::all_of(queues.begin(), queues.end(), [](const auto& q) { return q->IsIdle(); })) return;
  }
}

// Creates the device's state entry when there is none, without asking whether the world knows the
// address, and raises no event.
void StackServer::SetBatteryLevel(Address address, std::uint16_t percent) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->Device(address).batteryLevel = percent;
}

void StackServer::SetActiveSyncState(Address address, std::uint32_t state) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->Device(address).activeSyncState = state;
}

namespace {
// Listeners are copied under the lock and called outside it, so one may subscribe or unsubscribe
// from within its call. A listener removed by another thread after the copy is still called this
// once.
void NotifyState(StackServer::Core& core, bool running) {
  std::vector<StackStateListener> listeners;
  {
    std::lock_guard<std::mutex> lock(core.listenerMutex);
    for (const auto& [token, listener] : core.stateListeners) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener(running);
}
}  // namespace

void StackServer::GoDown() {
  StackOutbox outbox;
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    // A second call while down changes nothing and notifies no one.
    if (!m_core->running) return;
    m_core->running = false;
    for (auto& [id, record] : m_core->sessions) {
      if (!record.connected) continue;
      // Queued directly rather than through the outbox: Dispatch picks its targets later, when
      // connected is already false, and would skip this session.
      if (record.listening.count(StackEventKind::StackState))
        record.queue->Push({.kind = StackEventKind::StackState, .session = id, .status = kStackDown});
      record.connected = false;
      // Marks the sessions Resume may bring back. One that was not connected at this moment gets
      // no mark here.
      record.lostAtDown = true;
    }
    for (auto& [address, device] : m_core->devices) {
      // Only a device with a connected link has its world flag cleared; one whose links were all
      // disconnected just loses the entries. Discovered classes, battery level and ActiveSync
      // state survive.
      const bool hadLink = std::any_of(device.links.begin(), device.links.end(),
                                       [](const StackLink& l) { return l.state == kStackStateConnected; });
      if (hadLink) outbox.worldConnected.emplace_back(address, false);
      device.links.clear();
    }
    m_core->vdpState = kStackVdpIdle;
    m_core->vdpAddress = 0;
  }
  m_core->Dispatch(outbox);
  // Comes last, so state listeners find the links gone and the world updated, and can call the
  // server because no lock is held.
  NotifyState(*m_core, false);
}

void StackServer::Resume() {
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    if (m_core->running) return;
    m_core->running = true;
    for (auto& [id, record] : m_core->sessions) {
      // Both are needed: the session lost its connection at the down and asked for reconnecting.
      // Others stay unconnected until they call Connect themselves. Links are not restored for
      // anyone.
      if (!record.lostAtDown || !record.reconnect) continue;
      record.connected = true;
      record.lostAtDown = false;
      if (record.listening.count(StackEventKind::StackState))
        record.queue->Push({.kind = StackEventKind::StackState, .session = id, .status = kStackUp});
    }
  }
  NotifyState(*m_core, true);
}

bool StackServer::IsRunning() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return m_core->running;
}

// Listeners have their own mutex, apart from the one that guards requests. Tokens count up and are
// not reused, so a stale token cannot remove someone else's listener.
std::uint64_t StackServer::SubscribeState(StackStateListener listener) {
  std::lock_guard<std::mutex> lock(m_core->listenerMutex);
  const std::uint64_t token = m_core->nextListener++;
  m_core->stateListeners.emplace(token, std::move(listener));
  return token;
}

void StackServer::UnsubscribeState(std::uint64_t token) {
  std::lock_guard<std::mutex> lock(m_core->listenerMutex);
  m_core->stateListeners.erase(token);
}

void StackServer::Reset() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->running = true;
  for (auto& [id, record] : m_core->sessions) {
    record.connected = false;
    record.lostAtDown = false;
    record.listening.clear();
  }
  m_core->scripts.clear();
  m_core->calls.clear();
  m_core->devices.clear();
  m_core->vdpState = kStackVdpIdle;
  m_core->vdpAddress = 0;
  m_core->nextHandle = 1;
  m_core->linkTiming = LinkEventTiming::Queued;
  m_core->heldLinkEvents.clear();
}

StackServer& TheStackServer() {
  // Never destroyed: SDK objects that live in other static objects may still close their
  // sessions at exit, after a static server would be gone.
  static StackServer* const server = new StackServer;
  return *server;
}

// Sessions opened outside the scope stay open through both resets, but must connect and listen
// again afterwards.
ScopedStackServer::ScopedStackServer() { TheStackServer().Reset(); }
ScopedStackServer::~ScopedStackServer() { TheStackServer().Reset(); }

}  // namespace sim
