// The simulated IrMC / object-push phones: their objects, the runs of backups and
// synchronisations (one step per object on the server's thread), object-push connections,
// the faults and the call record.
#include "sim/pim_phone.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "sim/fault_number.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
  return true;
}

// "BEGIN:X" or "END:X" (blanks after the colon allowed), X upper-cased; empty otherwise.
std::string Marker(std::string_view line, std::string_view word) {
  if (!StartsWithNoCase(line, word)) return {};
  std::string_view rest = line.substr(word.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  std::string name(rest);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == text.npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

StackRc RcFault(std::string_view name) { return static_cast<StackRc>(NumberFault(name).value_or(0)); }

// The kind of the object's first BEGIN line.
std::string KindOf(std::string_view text) {
  for (std::string_view line : Lines(text))
    if (std::string kind = Marker(line, "BEGIN:"); !kind.empty()) return kind;
  return {};
}

struct PimObject {
  std::uint32_t dataType;
  std::string text;
  std::string name;  // "pb\0001.vcf"
  std::uint32_t current, total;
};

struct PhoneRun {
  std::uint64_t id = 0;
  Address address = 0;
  bool writeFiles = false;
  fs::path folder;
  std::vector<PimObject> objects;
  size_t next = 0;
  bool aborted = false;
  bool stalled = false;
  std::optional<std::int64_t> stallAfter, stackDownAfter;
  StackRc result = kStackOk;
};

struct Connection {
  StackSessionId session = 0;
  Address address = 0;
};

void AddObjects(std::vector<PimObject>* out, const std::vector<std::string>& texts, std::uint32_t dataType,
                const char* folder, const char* extension) {
  const auto total = static_cast<std::uint32_t>(texts.size());
  for (std::uint32_t i = 0; i < total; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s\\%04u.%s", folder, i + 1, extension);
    out->push_back({dataType, texts[i], name, i + 1, total});
  }
}

}  // namespace

std::vector<std::string> SplitPimObjects(std::string_view text, std::string_view kind) {
  std::vector<std::string> objects;
  const bool calendar = kind == "VCALENDAR";
  std::string header;  // the calendar's lines before its first entry
  std::string current;
  int depth = 0;        // inside the top-level object of the kind
  int entryDepth = 0;   // inside an event or to-do of a calendar
  bool tooLarge = false;
  auto finish = [&](std::string object) {
    if (!tooLarge && object.size() <= kMaxPimObjectBytes && objects.size() < kMaxPimObjects)
      objects.push_back(std::move(object));
    tooLarge = false;
  };
  for (std::string_view line : Lines(text)) {
    const std::string begin = Marker(line, "BEGIN:");
    const std::string end = Marker(line, "END:");
    const std::string withEol = std::string(line) + "\r\n";
    if (depth == 0) {
      if (begin == kind) {
        depth = 1;
        header.clear();
        current.clear();
        if (!calendar) current = withEol;
      }
      continue;
    }
    if (!calendar) {
      if (begin == kind) ++depth;
      if (end == kind && --depth == 0) {
        finish(current + withEol);
        current.clear();
        continue;
      }
      if (current.size() <= kMaxPimObjectBytes) current += withEol;
      else tooLarge = true;
      continue;
    }
    if (entryDepth == 0) {
      if (end == kind) {
        depth = 0;
      } else if (begin == "VEVENT" || begin == "VTODO") {
        entryDepth = 1;
        current = "BEGIN:VCALENDAR\r\n" + header + withEol;
      } else if (header.size() < 4096) {
        header += withEol;
      }
      continue;
    }
    if (!begin.empty()) ++entryDepth;
    if (current.size() <= kMaxPimObjectBytes) current += withEol;
    else tooLarge = true;
    if (!end.empty() && --entryDepth == 0) finish(current + "END:VCALENDAR\r\n");
  }
  return objects;
}

struct PimPhoneServer::Core {
  mutable std::mutex mutex;
  std::condition_variable wake, idle;
  std::map<Address, PimPhoneContents> phones;
  std::map<StackSessionId, PhoneRun> runs;
  std::map<std::uint32_t, Connection> connections;
  std::vector<PimCall> calls;
  std::deque<std::function<void()>> jobs;
  int working = 0;
  std::uint64_t nextRun = 1;
  std::uint32_t nextHandle = 1;
  bool stopping = false;
  std::thread worker;
  std::uint64_t stateToken = 0;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      if (jobs.empty()) {
        wake.wait(lock);
        continue;
      }
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      ++working;
      lock.unlock();
      job();
      lock.lock();
      --working;
      idle.notify_all();
    }
  }

  // Mutex held.
  void Queue(std::function<void()> job) {
    jobs.push_back(std::move(job));
    wake.notify_all();
  }
  StackRc Record(PimCall call) {
    calls.push_back(call);
    return call.result;
  }

  // One object of the session's run, or its end; runs on the worker.
  void Step(StackSessionId session, std::uint64_t runId) {
    std::vector<StackEvent> events;
    bool goDown = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = runs.find(session);
      if (it == runs.end() || it->second.id != runId) return;  // dropped with the stack, or reset
      PhoneRun& run = it->second;
      if (run.aborted) {
        events.push_back({.kind = StackEventKind::SyncAbort, .session = session, .status = kSyncAborted});
        runs.erase(it);
      } else if (run.stackDownAfter && static_cast<std::int64_t>(run.next) >= *run.stackDownAfter) {
        runs.erase(it);
        goDown = true;
      } else if (run.stallAfter && static_cast<std::int64_t>(run.next) >= *run.stallAfter) {
        run.stalled = true;  // silent until an abort
        return;
      } else if (run.next == run.objects.size()) {
        events.push_back({.kind = StackEventKind::SyncSynchronize, .session = session, .address = run.address,
                          .status = run.result});
        runs.erase(it);
      } else {
        const PimObject& object = run.objects[run.next++];
        if (run.writeFiles) {
          std::string host = object.name;
          std::replace(host.begin(), host.end(), '\\', '/');
          const fs::path file = run.folder / host;
          std::error_code ec;
          fs::create_directories(file.parent_path(), ec);
          std::ofstream out(file, std::ios::binary | std::ios::trunc);
          out << object.text;
        }
        events.push_back({.kind = StackEventKind::SyncProgress, .session = session, .address = run.address,
                          .handle = object.dataType, .bytesDone = object.current, .bytesTotal = object.total});
        events.push_back({.kind = StackEventKind::SyncObject, .session = session, .address = run.address,
                          .handle = object.dataType, .text = std::u16string(object.name.begin(), object.name.end()),
                          .bytesDone = kPimActionAdded});
        Queue([this, session, runId] { Step(session, runId); });
      }
    }
    if (goDown) TheStackServer().GoDown();
    for (const StackEvent& event : events) TheStackServer().Fire(event);
  }

  StackRc StartRun(StackSessionId session, PimOp op, Address address, std::uint32_t types, const fs::path& folder) {
    std::lock_guard<std::mutex> lock(mutex);
    PimCall call{session, op, address, types, folder.string(), kStackOk};
    const StackRc fault = RcFault("sync.start");
    auto phone = phones.find(address);
    call.result = !TheStackServer().IsRunning() ? kStackNotConnected
                  : fault != kStackOk          ? fault
                  : phone == phones.end()      ? kStackDeviceUnknown
                  : runs.count(session)        ? kSyncBusy
                                               : kStackOk;
    if (Record(call) != kStackOk) return call.result;
    PhoneRun run;
    run.id = nextRun++;
    run.address = address;
    run.writeFiles = op == PimOp::Backup;
    run.folder = folder;
    if (types & kPimBitContacts) AddObjects(&run.objects, phone->second.contacts, kPimDataContacts, "pb", "vcf");
    if (types & kPimBitCalendar) AddObjects(&run.objects, phone->second.calendar, kPimDataCalendar, "cal", "vcs");
    if (op == PimOp::Synchronize && (types & kPimBitNotes))
      AddObjects(&run.objects, phone->second.notes, kPimDataNotes, "nt", "vnt");
    if (op == PimOp::Backup) {
      run.result = RcFault("sync.backup.result");
      run.stallAfter = NumberFault("sync.backup.stallAfter");
      run.stackDownAfter = NumberFault("sync.backup.stackDownAfter");
    }
    const std::uint64_t id = run.id;
    runs[session] = std::move(run);
    Queue([this, session, id] { Step(session, id); });
    return kStackOk;
  }

  void StoreObject(Address address, const std::string& text) {
    auto phone = phones.find(address);
    if (phone == phones.end()) return;
    const std::string kind = KindOf(text);
    if (kind == "VCARD") {
      for (std::string& o : SplitPimObjects(text, "VCARD")) phone->second.contacts.push_back(std::move(o));
    } else if (kind == "VCALENDAR") {
      for (std::string& o : SplitPimObjects(text, "VCALENDAR")) phone->second.calendar.push_back(std::move(o));
    } else if (kind == "VNOTE") {
      for (std::string& o : SplitPimObjects(text, "VNOTE")) phone->second.notes.push_back(std::move(o));
    }
  }

  void DropAll() {
    std::lock_guard<std::mutex> lock(mutex);
    runs.clear();
    connections.clear();
  }
};

PimPhoneServer::PimPhoneServer() : m_core(std::make_shared<Core>()) {
  m_core->worker = std::thread([core = m_core.get()] { core->Run(); });
  // A stack that goes down takes every run and connection with it, without a word.
  m_core->stateToken = TheStackServer().SubscribeState([core = m_core.get()](bool running) {
    if (!running) core->DropAll();
  });
}

PimPhoneServer::~PimPhoneServer() {
  TheStackServer().UnsubscribeState(m_core->stateToken);
  {
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->stopping = true;
    m_core->wake.notify_all();
  }
  m_core->worker.join();
}

void PimPhoneServer::AddPhone(Address address, PimPhoneContents contents) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->phones[address] = std::move(contents);
}

void PimPhoneServer::RemovePhone(Address address) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->phones.erase(address);
}

PimPhoneContents PimPhoneServer::Contents(Address address) const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  auto it = m_core->phones.find(address);
  return it != m_core->phones.end() ? it->second : PimPhoneContents{};
}

StackRc PimPhoneServer::Synchronize(StackSessionId session, Address address, std::uint32_t types) {
  return m_core->StartRun(session, PimOp::Synchronize, address, types, {});
}

StackRc PimPhoneServer::Backup(StackSessionId session, Address address, std::uint32_t types, const fs::path& folder) {
  return m_core->StartRun(session, PimOp::Backup, address, types, folder);
}

StackRc PimPhoneServer::Abort(StackSessionId session) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  Core& core = *m_core;
  auto it = core.runs.find(session);
  PimCall call{session, PimOp::Abort, 0, 0, {}, kStackOk};
  call.result = !TheStackServer().IsRunning() ? kStackNotConnected
                : it == core.runs.end() || it->second.aborted ? kSyncNotRunning
                                                              : kStackOk;
  if (core.Record(call) != kStackOk) return call.result;
  it->second.aborted = true;
  // A running run ends at its next step; a stalled one needs a step of its own.
  if (it->second.stalled) core.Queue([&core, session, id = it->second.id] { core.Step(session, id); });
  return kStackOk;
}

StackRc PimPhoneServer::OppOpen(StackSessionId session, Address address, std::uint32_t* handle) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  Core& core = *m_core;
  PimCall call{session, PimOp::OppOpen, address, 0, {}, kStackOk};
  call.result = !TheStackServer().IsRunning() ? kStackNotConnected
                : handle == nullptr          ? kStackInvalidParameter
                : core.phones.count(address) ? kStackOk
                                             : kStackDeviceUnknown;
  if (core.Record(call) != kStackOk) return call.result;
  const std::uint32_t h = core.nextHandle++;
  *handle = h;
  const StackRc error = RcFault("opp.open.error");
  if (error == kStackOk) core.connections[h] = {session, address};
  core.Queue([session, h, error] {
    TheStackServer().Fire({.kind = StackEventKind::OppOpen, .session = session, .handle = h, .status = error});
  });
  return kStackOk;
}

StackRc PimPhoneServer::OppPush(StackSessionId session, std::uint32_t handle, const fs::path& file) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  Core& core = *m_core;
  PimCall call{session, PimOp::OppPush, 0, 0, file.string(), kStackOk};
  auto it = core.connections.find(handle);
  std::string text;
  if (it != core.connections.end()) {
    call.address = it->second.address;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec && size <= kMaxPimObjectBytes) {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  call.result = !TheStackServer().IsRunning()        ? kStackNotConnected
                : it == core.connections.end()       ? kStackInvalidParameter
                : it->second.session != session     ? kStackInvalidParameter
                : KindOf(text).empty()               ? kStackInvalidParameter
                                                     : kStackOk;
  if (core.Record(call) != kStackOk) return call.result;
  const Address address = it->second.address;
  const StackRc error = RcFault("opp.push.error");
  const bool stackDown = NumberFault("opp.push.stackDown").value_or(0) != 0;
  const std::string leaf = file.filename().string();
  core.Queue([&core, session, handle, address, error, stackDown, leaf, text = std::move(text)] {
    if (stackDown) {
      TheStackServer().GoDown();
      return;
    }
    if (error == kStackOk) {
      std::lock_guard<std::mutex> hold(core.mutex);
      core.StoreObject(address, text);
    }
    TheStackServer().Fire({.kind = StackEventKind::OppPush, .session = session, .handle = handle, .status = error,
                           .text = std::u16string(leaf.begin(), leaf.end())});
  });
  return kStackOk;
}

StackRc PimPhoneServer::OppClose(std::uint32_t handle) {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  Core& core = *m_core;
  auto it = core.connections.find(handle);
  PimCall call{it != core.connections.end() ? it->second.session : 0, PimOp::OppClose, 0, 0, {}, kStackOk};
  call.result = it == core.connections.end() ? kStackInvalidParameter : kStackOk;
  if (it != core.connections.end()) core.connections.erase(it);
  return core.Record(call);
}

std::vector<PimCall> PimPhoneServer::Calls() const {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  return m_core->calls;
}

std::vector<PimCall> PimPhoneServer::Calls(PimOp op) const {
  std::vector<PimCall> all = Calls();
  std::erase_if(all, [op](const PimCall& c) { return c.op != op; });
  return all;
}

void PimPhoneServer::WaitIdle() {
  {
    std::unique_lock<std::mutex> lock(m_core->mutex);
    m_core->idle.wait(lock, [&] { return m_core->jobs.empty() && m_core->working == 0; });
  }
  TheStackServer().WaitIdle();
}

void PimPhoneServer::Reset() {
  std::lock_guard<std::mutex> lock(m_core->mutex);
  m_core->phones.clear();
  m_core->runs.clear();
  m_core->connections.clear();
  m_core->calls.clear();
  m_core->jobs.clear();
  m_core->idle.notify_all();
}

PimPhoneServer& ThePimPhoneServer() {
  static PimPhoneServer server;
  return server;
}

}  // namespace sim
