// Internal to platform/process: the kernel object behind a process handle and the list of
// processes that run now (this one and the stand-ins started since).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/waitable.h"

namespace zel::process::detail {

class Process : public kernel::Waitable {
 public:
  Process(DWORD id, std::u16string exeFile, bool self) : m_id(id), m_exeFile(std::move(exeFile)), m_self(self) {}
  ~Process() override;

  bool IsSignaledFor(DWORD) const override { return m_ended; }
  DWORD Id() const { return m_id; }
  const std::u16string& ExeFile() const { return m_exeFile; }
  bool IsSelf() const { return m_self; }

  DWORD ExitCode() const;  // STILL_ACTIVE while it runs
  bool HasEnded() const;
  // The first end counts: true when this call ended the process.
  bool End(DWORD exitCode);

  // The event TerminateProcess signals; the process owns and closes it.
  void SetTerminateEvent(HANDLE event);
  void SignalTerminate();
  void CloseTerminateEvent();

 private:
  const DWORD m_id;
  const std::u16string m_exeFile;  // file name only, as the process list shows it
  const bool m_self;
  bool m_ended = false;  // DispatcherLock
  DWORD m_exitCode = 0;  // DispatcherLock
  std::mutex m_eventLock;
  HANDLE m_terminateEvent = nullptr;
};

DWORD NewProcessId();
// This process: always running, never ended by a stand-in.
std::shared_ptr<Process> SelfProcess();
void AddRunning(std::shared_ptr<Process> process);
void RemoveRunning(DWORD processId);
// This process first, then the stand-ins in the order they started.
std::vector<std::shared_ptr<Process>> RunningProcesses();
std::shared_ptr<Process> FindRunning(DWORD processId);
// The process behind a handle; GetCurrentProcess() is this process. Null when the handle is
// not a process.
std::shared_ptr<Process> ProcessOfHandle(HANDLE handle);

}  // namespace zel::process::detail
