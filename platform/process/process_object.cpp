// Process objects and the list of running processes.
#include "platform/process/process_object.h"

#include <algorithm>
#include <unistd.h>

#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/module/module.h"
#include "platform/system/system_info.h"

namespace zel::process::detail {

namespace {

// Ids of stand-ins come from their own range and step, as the original's are multiples of 4.
constexpr DWORD kFirstProcessId = 0x1000;
constexpr DWORD kProcessIdStep = 4;

struct Running {
  std::mutex lock;
  DWORD nextId = kFirstProcessId;
  std::vector<std::shared_ptr<Process>> processes;
};

Running& TheRunning() {
  static auto* running = new Running;  // outlives static destructors of callers
  return *running;
}

std::u16string MainModuleFileName() {
  WCHAR path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::u16string full(path, n);
  const size_t slash = full.find_last_of(u"\\/");
  return slash == std::u16string::npos ? full : full.substr(slash + 1);
}

}  // namespace

// Closes the event for a process whose thread was never created; after a normal run RunProgram has
// closed it already and this does nothing.
Process::~Process() { CloseTerminateEvent(); }

DWORD Process::ExitCode() const {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  return m_ended ? m_exitCode : STILL_ACTIVE;
}

bool Process::HasEnded() const {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  return m_ended;
}

// The flag, the exit code and the wake-up change under one lock, so ExitCode cannot see the flag
// set with the old code. A later call leaves the first exit code in place.
bool Process::End(DWORD exitCode) {
  std::lock_guard<std::mutex> g(kernel::DispatcherLock());
  if (m_ended) return false;
  m_ended = true;
  m_exitCode = exitCode;
  WakeWaiters();
  return true;
}

void Process::SetTerminateEvent(HANDLE event) {
  std::lock_guard<std::mutex> g(m_eventLock);
  m_terminateEvent = event;
}

// The lock is held across SetEvent so that CloseTerminateEvent on the program's thread cannot
// close the handle in between.
void Process::SignalTerminate() {
  std::lock_guard<std::mutex> g(m_eventLock);
  if (m_terminateEvent) SetEvent(m_terminateEvent);
}

void Process::CloseTerminateEvent() {
  std::lock_guard<std::mutex> g(m_eventLock);
  if (m_terminateEvent) CloseHandle(m_terminateEvent);
  m_terminateEvent = nullptr;
}

DWORD NewProcessId() {
  auto& r = TheRunning();
  std::lock_guard<std::mutex> g(r.lock);
  DWORD id = r.nextId;
  if (id == static_cast<DWORD>(getpid())) id += kProcessIdStep;
  r.nextId = id + kProcessIdStep;
  return id;
}

std::shared_ptr<Process> SelfProcess() {
  static const auto self = std::make_shared<Process>(static_cast<DWORD>(getpid()), MainModuleFileName(), true);
  return self;
}

void AddRunning(std::shared_ptr<Process> process) {
  auto& r = TheRunning();
  std::lock_guard<std::mutex> g(r.lock);
  r.processes.push_back(std::move(process));
}

void RemoveRunning(DWORD processId) {
  auto& r = TheRunning();
  std::lock_guard<std::mutex> g(r.lock);
  std::erase_if(r.processes, [processId](const auto& p) { return p->Id() == processId; });
}

// Ended processes are filtered out because End runs before RemoveRunning, leaving a moment when
// one is still listed. HasEnded takes the DispatcherLock while the list lock is held, so the list
// lock must not be taken under the DispatcherLock.
std::vector<std::shared_ptr<Process>> RunningProcesses() {
  std::vector<std::shared_ptr<Process>> list{SelfProcess()};
  auto& r = TheRunning();
  std::lock_guard<std::mutex> g(r.lock);
  for (const auto& p : r.processes)
    if (!p->HasEnded()) list.push_back(p);
  return list;
}

std::shared_ptr<Process> FindRunning(DWORD processId) {
  for (auto& p : RunningProcesses())
    if (p->Id() == processId) return p;
  return nullptr;
}

std::shared_ptr<Process> ProcessOfHandle(HANDLE handle) {
  // GetCurrentProcess gives a fixed pseudo handle rather than one from InsertHandle, so it is
  // matched before the table lookup.
  if (handle == GetCurrentProcess()) return SelfProcess();
  return kernel::LookupHandleAs<Process>(handle);
}

}  // namespace zel::process::detail
