// The simulated file-transfer server: connections over the devices' host directories, the
// fault table, and the answer thread that raises each answer as a stack-server event.
#include "sim/remote_fs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "sim/stack_server.h"

namespace sim {
namespace fs = std::filesystem;
using SteadyTime = std::chrono::steady_clock::time_point;

// Serves file-transfer requests from host directories and answers them later from a worker thread.
// A request locks Core's mutex, checks its handle and name, and passes through Core::Request,
// which records the call, applies a matching fault and queues an Answer. Run takes the answers by
// due time and raises each with the mutex released, so the queued closure can lock it again, look
// up the connection and do the work. Open and Close change the connection table during the call
// itself, while folder moves and file changes wait for the answer.
std::string_view FtpOpName(FtpOp op) {
  // The enum value is the index, so the names must stand in the order of FtpOp: Delete is 8 and
  // reads the ninth entry. A new operation goes in the same place in both lists.
  static constexpr std::string_view kNames[] = {"Open", "ChangeFolder", "Parent", "Root", "FolderListing", "Put",
                                                "Get", "CreateFolder", "Delete", "Abort", "Close"};
  return kNames[static_cast<size_t>(op)];
}

namespace {
struct Connection {
  StackSessionId session = 0;
  Address address = 0;
  // Empty at the root; {"Photos", "Trip"} stands for "/Photos/Trip".
  std::vector<std::string> folder;  // components below the root
};

// Orders the queue by due time, then by request order. The unique seq also keeps two answers with
// the same due time from counting as equal, which would make the set drop one of them. A request
// delayed by 50 ms is overtaken by one made just after it with no delay.
struct Answer {
  SteadyTime due;
  std::uint64_t seq;
  std::function<void()> raise;
  bool operator<(const Answer& o) const { return due != o.due ? due < o.due : seq < o.seq; }
};

// Builds the path form that faults and recorded calls use: {"Photos"} with "a.jpg" gives
// "/Photos/a.jpg", and no parts with no leaf gives "/".
std::string JoinPath(const std::vector<std::string>& parts, std::string_view leaf = {}) {
  std::string path;
  for (const auto& part : parts) path += "/" + part;
  if (!leaf.empty()) path += "/" + std::string(leaf);
  return path.empty() ? "/" : path;
}

// One plain component: no separators, NUL, "." or "..".
bool IsPlainName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the search set; without it the view would end before
  // the NUL and such names would pass. A name that passes adds exactly one level to the host path.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos;
}
}  // namespace

struct RemoteFileServer::Core {
  mutable std::mutex mutex;
  // wake tells the worker of a new answer or of stopping; idle tells WaitIdle that an answer was
  // raised or the queue was cleared.
  std::condition_variable wake, idle;
  std::map<Address, fs::path> devices;
  std::map<std::uint32_t, Connection> connections;
  std::map<std::uint32_t, StackSessionId> closed;  // handles closed before, for a second close
  std::map<std::pair<std::string, FtpOp>, FtpFault> faults;
  std::vector<FtpCall> calls;
  std::set<Answer> answers;
  // Answers taken from the set but still being raised. Without this count WaitIdle would take an
  // empty set for idle while a copy is still running.
  int raising = 0;
  std::uint64_t raised = 0;
  // Starts at 1, so a refused Open can record 0 as its handle. Reset leaves it alone, so a handle
  // from before a Reset does not come to mean a later connection.
  std::uint32_t nextHandle = 1;
  std::uint64_t nextSeq = 0;
  bool stopping = false;
  std::thread worker;
  std::uint64_t stateToken = 0;

  // The exact path is tried before "*", so a fault on "/a" overrides a general one for the same
  // operation. A fault found stays in the table and applies to later requests too.
  std::optional<FtpFault> FaultAt(const std::string& path, FtpOp op) const {
    for (const std::string& key : {path, std::string("*")}) {
      auto it = faults.find({key, op});
      if (it != faults.end()) return it->second;
    }
    return std::nullopt;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    // Stopping ends the loop even with answers queued; those are not raised.
    while (!stopping) {
      if (answers.empty()) {
        wake.wait(lock);
        continue;
      }
      // A copy, because the set's element is destroyed by the erase below before raise is called.
      const Answer first = *answers.begin();
      if (std::chrono::steady_clock::now() < first.due) {
        // After the wait the loop reads the queue afresh: a request with an earlier due time may
        // have come in, or Reset may have emptied the set.
        wake.wait_until(lock, first.due);
        continue;
      }
      answers.erase(answers.begin());
      ++raising;
      // The closures from OnConnection lock this same non-recursive mutex, so raising with it held
      // would deadlock. It also lets other threads make requests during the raise.
      lock.unlock();
      first.raise();
      lock.lock();
      --raising;
      ++raised;
      idle.notify_all();
    }
  }

  // Records the call; with the fault of path and op (if any) decides whether and how it is
  // answered. apply runs on the answer thread and returns the event to raise, or nothing.
  StackRc Request(StackSessionId session, FtpOp op, std::uint32_t handle, const std::string& path, StackRc rc,
                  std::function<std::optional<StackEvent>()> apply, StackEventKind kind) {
    // No fault reads as the all-clear default, which also keeps optimisers from seeing an
    // unset optional's fields.
    const FtpFault fault = (rc == kStackOk ? FaultAt(path, op) : std::nullopt).value_or(FtpFault{});
    if (fault.requestResult != kStackOk) rc = fault.requestResult;
    calls.push_back({session, op, handle, path, rc});
    // A transfer that breaks halfway still moves its first half, answered or not.
    if (rc != kStackOk || (fault.noAnswer && !fault.breakHalfway)) return rc;
    std::function<void()> raise;
    if (fault.stackDown) {
      raise = [] { TheStackServer().GoDown(); };
    } else if (fault.answerResult != kStackOk) {
      const StackEvent event{.kind = kind, .session = session, .handle = handle, .status = fault.answerResult};
      raise = [event] { TheStackServer().Fire(event); };
    } else {
      raise = [apply = std::move(apply), fAnswer = !fault.noAnswer] {
        if (auto event = apply(); event && fAnswer) TheStackServer().Fire(*event);
      };
    }
    const auto delay = std::chrono::milliseconds(fault.delayMs);
    answers.insert({std::chrono::steady_clock::now() + delay, nextSeq++, std::move(raise)});
    wake.notify_all();
    return kStackOk;
  }

  // The host directory of a connection's current folder; mutex held.
  fs::path FolderOf(const Connection& c) const {
    // Looked up at each use, so a directory replaced by AddDevice takes effect for connections
    // already open. at() throws for an unknown address, hence the rule that a device and its
    // connections go together.
    fs::path dir = devices.at(c.address);
    for (const auto& part : c.folder) dir /= part;
    return dir;
  }

  // Queued work for these connections then finds no handle and raises nothing. The handles are not
  // added to closed, so closing one after the stack is back gives kStackInvalidParameter. Devices
  // and faults stay.
  void DropAll() {
    std::lock_guard<std::mutex> lock(mutex);
    connections.clear();
  }
};

// The worker and the state callback hold a plain pointer to Core, which holds because the
// destructor ends both before m_core is released.
RemoteFileServer::RemoteFileServer() : m_core(std::make_shared<Core>()) {
  m_core->worker = std::thread([core = m_core.get()] { core->Run(); });
  // A stack that goes down takes every file-transfer connection with it.
  m_core->stateToken = TheStackServer().SubscribeState([core = m_core.get()](bool running) {
    if (!running) core->DropAll();
  });
}

// Unsubscribes first, so that no state change is passed to a Core about to go.
RemoteFileServer::~RemoteFileServer() {
  TheStackServer().UnsubscribeState(m_core->stateToken);
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    // Set under the mutex, so the worker cannot miss it between testing stopping and starting to
    // wait.
    m_core->stopping = true;
    m_core->wake.notify_all();
  }
  // Joined with the mutex released, since the worker has to lock it again to leave its wait or
  // finish a raise.
  m_core->worker.join();
}

void RemoteFileServer::AddDevice(Address address, fs::path root) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->devices[address] = std::move(root);
}

// Device and connections go under one lock; a connection left behind would make FolderOf throw on
// the worker thread. Their sessions get no event from here.
void RemoteFileServer::RemoveDevice(Address address) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->devices.erase(address);
  std::erase_if(m_core->connections, [&](const auto& c) { return c.second.address == address; });
}

// Replaces an earlier fault for the same path and operation. It is read when a request is made, so
// answers already queued keep the behaviour they were queued with.
void RemoteFileServer::InjectFault(std::string_view path, FtpOp op, const FtpFault& fault) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->faults[{std::string(path), op}] = fault;
}

void RemoteFileServer::ClearFaults() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->faults.clear();
}

// Opens a request on a handle: the lock lasts to the end of the calling method, and the method
// gets core, conn and lookupRc. A stopped stack is reported ahead of an unknown handle. On failure
// conn refers to an empty Connection, so the call can still be recorded, with session 0 and paths
// from the root.
#define SIM_FTP_CONNECTION(handle)                                                           \
  std::lock_guard<std::mutex> lock(m_core->mutex);                                           \
  Core& core = *m_core;                                                                      \
  auto found = core.connections.find(handle);                                                \
  const StackRc lookupRc = !TheStackServer().IsRunning() ? kStackNotConnected                \
                           : found == core.connections.end() ? kStackInvalidParameter : kStackOk; \
  Connection none;                                                                           \
  Connection& conn = lookupRc == kStackOk ? found->second : none

StackRc RemoteFileServer::Open(StackSessionId session, Address address, std::uint32_t* handle) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  Core& core = *m_core;
  StackRc rc = !TheStackServer().IsRunning() ? kStackNotConnected
               : !handle                     ? kStackInvalidParameter
               : core.devices.count(address) ? kStackOk
                                             : kStackDeviceUnknown;
  // Only a proposal at this point: the number is used up below if Request accepts, so an Open
  // refused by a fault leaves it for the next one.
  const std::uint32_t h = rc == kStackOk ? core.nextHandle : 0;
  rc = core.Request(session, FtpOp::Open, h, "/", rc,
                    [session, h] { return StackEvent{.kind = StackEventKind::FtpOpenResponse, .session = session, .handle = h}; },
                    StackEventKind::FtpOpenResponse);
  // The connection exists when the call returns, ahead of its answer, and an answerResult fault
  // does not take it away again.
  if (rc == kStackOk) {
    ++core.nextHandle;
    core.connections[h] = Connection{session, address, {}};
    *handle = h;
  }
  return rc;
}

namespace {
// Runs the change on the answer thread if the connection still exists there.
template <typename Change>
std::function<std::optional<StackEvent>()> OnConnection(RemoteFileServer::Core* core, std::uint32_t handle,
                                                        StackEventKind kind, Change change) {
  // The handle is looked up again when the answer is due, since a Close, a removed device or a
  // stopped stack may have dropped the connection since the request. change runs with the mutex
  // held, so it may use the connection and FolderOf but must not call anything that locks the
  // mutex.
  return [core, handle, kind, change]() -> std::optional<StackEvent> {
    std::lock_guard<std::mutex> lock(core->mutex);
    auto it = core->connections.find(handle);
    if (it == core->connections.end()) return std::nullopt;  // closed or dropped meanwhile
    StackEvent event{.kind = kind, .session = it->second.session, .handle = handle};
    change(it->second, event);
    return event;
  };
}
}  // namespace

// The recorded path comes from the folder at request time, while the move happens at the answer.
// Asking for "a" and then "b" from the root without waiting records "/a" and "/b" but, if both
// folders exist, ends in "/a/b".
StackRc RemoteFileServer::ChangeFolder(std::uint32_t handle, std::string_view name) {
  SIM_FTP_CONNECTION(handle);
  const StackRc rc = lookupRc != kStackOk ? lookupRc : IsPlainName(name) ? kStackOk : kStackInvalidParameter;
  const std::string child(name);
  return core.Request(conn.session, FtpOp::ChangeFolder, handle, JoinPath(conn.folder, child), rc,
                      OnConnection(&core, handle, StackEventKind::FtpChangeFolder,
                                   [&core, child](Connection& c, StackEvent& e) {
                                     std::error_code ec;
                                     const fs::path dir = core.FolderOf(c) / child;
                                     // symlink_status does not follow links, so a link to a
                                     // directory is answered with kFtpNotFound, in line with the
                                     // listing, which leaves links out.
                                     if (fs::is_directory(fs::symlink_status(dir, ec))) {
                                       c.folder.push_back(child);
                                       e.text = Utf8ToUtf16(child);
                                     } else {
                                       e.status = kFtpNotFound;
                                     }
                                   }),
                      StackEventKind::FtpChangeFolder);
}

StackRc RemoteFileServer::Parent(std::uint32_t handle) {
  SIM_FTP_CONNECTION(handle);
  // A copy used only for the path, which is the folder arrived at: from "/Photos/Trip" a fault
  // must be set on "/Photos" to match. The connection itself moves in the answer.
  std::vector<std::string> up = conn.folder;
  if (!up.empty()) up.pop_back();
  return core.Request(conn.session, FtpOp::Parent, handle, JoinPath(up), lookupRc,
                      OnConnection(&core, handle, StackEventKind::FtpChangeFolder,
                                   [](Connection& c, StackEvent& e) {
                                     e.bytesDone = 1;  // the SDK's parent step
                                     if (c.folder.empty()) e.status = kFtpNotFound;
                                     else c.folder.pop_back();
                                   }),
                      StackEventKind::FtpChangeFolder);
}

StackRc RemoteFileServer::Root(std::uint32_t handle) {
  SIM_FTP_CONNECTION(handle);
  return core.Request(conn.session, FtpOp::Root, handle, "/", lookupRc,
                      OnConnection(&core, handle, StackEventKind::FtpChangeFolder,
                                   [](Connection& c, StackEvent& e) {
                                     e.bytesDone = 2;  // the SDK's root step
                                     c.folder.clear();
                                   }),
                      StackEventKind::FtpChangeFolder);
}

// The document is built when the answer is raised, so it shows the changes of answers raised
// before it.
StackRc RemoteFileServer::FolderListing(std::uint32_t handle) {
  SIM_FTP_CONNECTION(handle);
  return core.Request(conn.session, FtpOp::FolderListing, handle, JoinPath(conn.folder), lookupRc,
                      OnConnection(&core, handle, StackEventKind::FtpFolderListing,
                                   [&core](Connection& c, StackEvent& e) {
                                     e.text = BuildFolderListing(core.FolderOf(c), c.folder.empty());
                                   }),
                      StackEventKind::FtpFolderListing);
}

namespace {
// The first count bytes of from into to (made anew); false on a host failure.
bool CopyHead(const fs::path& from, const fs::path& to, std::uintmax_t count) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  std::vector<char> bytes(static_cast<size_t>(count));
  return in.read(bytes.data(), static_cast<std::streamsize>(count)) &&
         out.write(bytes.data(), static_cast<std::streamsize>(count)) && out.flush();
}

// Copies from to to, raising progress events at the half and at the end before the answer.
// fBreak: only the first half arrives, and the answer is a lost link.
void CopyWithProgress(const fs::path& from, const fs::path& to, bool fBreak, StackEvent& e) {
  std::error_code ec;
  const auto size = fs::file_size(from, ec);
  if (ec || !fs::is_regular_file(from, ec)) {
    e.status = kFtpNotFound;
    return;
  }
  if (fBreak) {
    e.status = CopyHead(from, to, size / 2) ? kStackNoLink : kFtpForbidden;
    TheStackServer().Fire({.kind = StackEventKind::FtpProgress, .session = e.session, .handle = e.handle,
                           .bytesDone = size / 2, .bytesTotal = size});
    return;
  }
  TheStackServer().Fire({.kind = StackEventKind::FtpProgress, .session = e.session, .handle = e.handle,
                         .bytesDone = size / 2, .bytesTotal = size});
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
    e.status = kFtpForbidden;
    return;
  }
  // The last packet went: the transfer is complete before the answer comes.
  TheStackServer().Fire({.kind = StackEventKind::FtpProgress, .session = e.session, .handle = e.handle,
                         .bytesDone = size, .bytesTotal = size});
  e.bytesDone = e.bytesTotal = size;
}

// A name beside target that nothing has: where a put's bytes wait until they are whole.
fs::path PartFileBeside(const fs::path& target) {
  const std::string base = "." + target.filename().string() + ".part";
  fs::path part = target.parent_path() / base;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(part, ec)); ++n) part = target.parent_path() / (base + std::to_string(n));
  return part;
}

// Whether the fault at path and op makes a transfer break halfway; the core's mutex held.
bool BreaksHalfway(const RemoteFileServer::Core& core, const std::string& path, FtpOp op) {
  const auto fault = core.FaultAt(path, op);
  return fault && fault->breakHalfway;
}
}  // namespace

StackRc RemoteFileServer::Put(std::uint32_t handle, const fs::path& localFile) {
  SIM_FTP_CONNECTION(handle);
  const std::string name = localFile.filename().string();
  const StackRc rc = lookupRc != kStackOk ? lookupRc : IsPlainName(name) ? kStackOk : kStackInvalidParameter;
  const std::string path = JoinPath(conn.folder, name);
  const bool fBreak = BreaksHalfway(core, path, FtpOp::Put);
  return core.Request(conn.session, FtpOp::Put, handle, path, rc,
                      OnConnection(&core, handle, StackEventKind::FtpPutResponse,
                                   [&core, localFile, name, fBreak](Connection& c, StackEvent& e) {
                                     e.text = Utf8ToUtf16(name);
                                     const fs::path target = core.FolderOf(c) / name;
                                     const fs::path part = PartFileBeside(target);
                                     CopyWithProgress(localFile, part, fBreak, e);
                                     std::error_code ec;
                                     if (e.status == kStackOk) fs::rename(part, target, ec);
                                     if (ec) e.status = kFtpForbidden;  // a folder of the name
                                     if (e.status != kStackOk) fs::remove(part, ec);
                                   }),
                      StackEventKind::FtpPutResponse);
}

StackRc RemoteFileServer::Get(std::uint32_t handle, std::string_view name, const fs::path& localFile) {
  SIM_FTP_CONNECTION(handle);
  const StackRc rc = lookupRc != kStackOk ? lookupRc : IsPlainName(name) ? kStackOk : kStackInvalidParameter;
  const std::string item(name);
  const std::string path = JoinPath(conn.folder, item);
  const bool fBreak = BreaksHalfway(core, path, FtpOp::Get);
  // The bytes go where the client asked, as they arrive: keeping a partial file away from a
  // real name is the client's part.
  return core.Request(conn.session, FtpOp::Get, handle, path, rc,
                      OnConnection(&core, handle, StackEventKind::FtpGetResponse,
                                   [&core, localFile, item, fBreak](Connection& c, StackEvent& e) {
                                     e.text = Utf8ToUtf16(item);
                                     CopyWithProgress(core.FolderOf(c) / item, localFile, fBreak, e);
                                   }),
                      StackEventKind::FtpGetResponse);
}

StackRc RemoteFileServer::CreateFolder(std::uint32_t handle, std::string_view name) {
  SIM_FTP_CONNECTION(handle);
  const StackRc rc = lookupRc != kStackOk ? lookupRc : IsPlainName(name) ? kStackOk : kStackInvalidParameter;
  const std::string item(name);
  return core.Request(conn.session, FtpOp::CreateFolder, handle, JoinPath(conn.folder, item), rc,
                      OnConnection(&core, handle, StackEventKind::FtpCreateResponse,
                                   [&core, item](Connection& c, StackEvent& e) {
                                     // As an OBEX server does: creating enters the folder, and a
                                     // folder that is there already is entered with success.
                                     std::error_code ec;
                                     e.text = Utf8ToUtf16(item);
                                     const fs::path folder = core.FolderOf(c) / item;
                                     // create_directory returns false for a folder already there,
                                     // so the second test separates that case from a real failure,
                                     // such as a file of the same name.
                                     if (fs::create_directory(folder, ec) || fs::is_directory(folder, ec))
                                       c.folder.push_back(item);
                                     else
                                       e.status = kFtpForbidden;
                                   }),
                      StackEventKind::FtpCreateResponse);
}

StackRc RemoteFileServer::Delete(std::uint32_t handle, std::string_view name) {
  SIM_FTP_CONNECTION(handle);
  const StackRc rc = lookupRc != kStackOk ? lookupRc : IsPlainName(name) ? kStackOk : kStackInvalidParameter;
  const std::string item(name);
  return core.Request(conn.session, FtpOp::Delete, handle, JoinPath(conn.folder, item), rc,
                      OnConnection(&core, handle, StackEventKind::FtpDeleteResponse,
                                   [&core, item](Connection& c, StackEvent& e) {
                                     std::error_code ec;
                                     const fs::path target = core.FolderOf(c) / item;
                                     e.text = Utf8ToUtf16(item);
                                     // Looks at the entry itself, so even a link whose target is
                                     // missing counts as present, and remove then takes the link,
                                     // not its target.
                                     if (!fs::exists(fs::symlink_status(target, ec))) e.status = kFtpNotFound;
                                     else if (!fs::remove(target, ec)) e.status = kFtpForbidden;  // a full folder
                                   }),
                      StackEventKind::FtpDeleteResponse);
}

// Changes nothing on the connection and leaves queued answers in place.
StackRc RemoteFileServer::Abort(std::uint32_t handle) {
  SIM_FTP_CONNECTION(handle);
  return core.Request(conn.session, FtpOp::Abort, handle, JoinPath(conn.folder), lookupRc,
                      OnConnection(&core, handle, StackEventKind::FtpAbortResponse, [](Connection&, StackEvent&) {}),
                      StackEventKind::FtpAbortResponse);
}

StackRc RemoteFileServer::Close(std::uint32_t handle) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  Core& core = *m_core;
  auto open = core.connections.find(handle);
  auto closed = core.closed.find(handle);
  StackRc rc = !TheStackServer().IsRunning() ? kStackNotConnected
               : (open != core.connections.end() || closed != core.closed.end()) ? kStackOk
                                                                                 : kStackInvalidParameter;
  // The closed table keeps the session, so a second close is still answered to the one that opened
  // the handle.
  const StackSessionId session = open != core.connections.end() ? open->second.session
                                 : closed != core.closed.end()  ? closed->second
                                                                : 0;
  const std::string path = open != core.connections.end() ? JoinPath(open->second.folder) : "/";
  rc = core.Request(session, FtpOp::Close, handle, path, rc,
                    [session, handle] {
                      return StackEvent{.kind = StackEventKind::FtpCloseResponse, .session = session, .handle = handle};
                    },
                    StackEventKind::FtpCloseResponse);
  // Done only once the request is accepted, so a fault that refuses the close leaves the
  // connection open. Work still queued for the handle then finds no connection and raises nothing,
  // while the close answer does not need one.
  if (rc == kStackOk && open != core.connections.end()) {
    core.closed[handle] = session;
    core.connections.erase(open);
  }
  return rc;
}

size_t RemoteFileServer::OpenConnections() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return m_core->connections.size();
}

// Gives "/" at the root, and shows a folder change only after its answer has been raised.
std::string RemoteFileServer::CurrentFolder(std::uint32_t handle) const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  auto it = m_core->connections.find(handle);
  return it == m_core->connections.end() ? std::string() : JoinPath(it->second.folder);
}

std::vector<FtpCall> RemoteFileServer::Calls() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return m_core->calls;
}

std::vector<FtpCall> RemoteFileServer::Calls(FtpOp op) const {
  // Calls() takes the lock itself; locking here as well would deadlock.
  std::vector<FtpCall> all = Calls();
  std::erase_if(all, [op](const FtpCall& c) { return c.op != op; });
  return all;
}

void RemoteFileServer::WaitIdle() {
  // A delivered answer may make its client ask again: go round until nothing is left.
  // The count of answers raised tells whether one reached a session after its queue was seen idle.
  for (;;) {
    std::uint64_t raisedBefore;
    {
      std::unique_lock<std::mutex> lock(m_core->mutex);
      m_core->idle.wait(lock, [&] { return m_core->answers.empty() && m_core->raising == 0; });
      raisedBefore = m_core->raised;
    }
    // Called without the mutex, because clients handling their events may make new requests that
    // need it.
    TheStackServer().WaitIdle();
    std::lock_guard<std::mutex> lock(m_core->mutex);
    // If raised was 4 before the wait and a client's new request was answered meanwhile, it is now
    // 5: the queue looks empty, but that event may not be delivered yet, so another round is
    // needed.
    if (m_core->answers.empty() && m_core->raising == 0 && m_core->raised == raisedBefore) return;
  }
}

// nextHandle, nextSeq and raised keep counting. An answer being raised at this moment is not
// stopped, but if it has yet to look up its connection it finds none.
void RemoteFileServer::Reset() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->devices.clear();
  m_core->connections.clear();
  m_core->closed.clear();
  m_core->faults.clear();
  m_core->calls.clear();
  m_core->answers.clear();
  // Clearing the queue can make WaitIdle's condition true with no answer raised to signal it.
  m_core->idle.notify_all();
}

RemoteFileServer& TheRemoteFileServer() {
  static RemoteFileServer server;
  return server;
}

}  // namespace sim
