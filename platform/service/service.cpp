// The "Spooler" service: a state, the time of its last request and where it is heading; the
// state is worked out from the clock when asked.
#include "platform/service/service.h"

#include <memory>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/case_fold.h"
#include "sim/world.h"

namespace zel::service {
namespace {

struct Spooler {
  bool known = false;  // taken from the world yet
  DWORD state = SERVICE_RUNNING;
  DWORD target = SERVICE_RUNNING;
  ULONGLONG changeDue = 0;
  DWORD transitionMs = 0;
  bool startFails = false;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
Spooler& TheSpooler() {
  static Spooler spooler;
  return spooler;
}

// With Lock held.
Spooler& Current() {
  Spooler& s = TheSpooler();
  if (!s.known) {
    const sim::SimSpooler world = sim::TheWorld().Snapshot().printers.spooler;
    s.known = true;
    s.state = s.target = world.running ? SERVICE_RUNNING : SERVICE_STOPPED;
    s.transitionMs = world.transitionMs;
    s.startFails = world.startFails;
  }
  if (s.state != s.target && GetTickCount64() >= s.changeDue) s.state = s.target;
  return s;
}

class ServiceHandle : public kernel::KernelObject {
 public:
  explicit ServiceHandle(bool manager) : isManager(manager) {}
  const bool isManager;
};

std::shared_ptr<ServiceHandle> HandleOf(SC_HANDLE h, bool wantManager) {
  auto object = kernel::LookupHandleAs<ServiceHandle>(reinterpret_cast<HANDLE>(h));
  if (!object || object->isManager != wantManager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

SC_HANDLE NewHandle(bool manager) {
  return reinterpret_cast<SC_HANDLE>(kernel::InsertHandle(std::make_shared<ServiceHandle>(manager)));
}

void Fill(const Spooler& s, SERVICE_STATUS* status) {
  *status = SERVICE_STATUS{0x10, s.state, s.state == SERVICE_RUNNING ? 1u : 0u, 0, 0, 0, s.transitionMs};
}

}  // namespace

void ResetServices() {
  std::lock_guard<std::mutex> hold(Lock());
  TheSpooler() = Spooler{};
}

DWORD SpoolerState() {
  std::lock_guard<std::mutex> hold(Lock());
  return Current().state;
}

}  // namespace zel::service

using namespace zel::service;

SC_HANDLE OpenSCManagerW(LPCWSTR, LPCWSTR, DWORD) { return NewHandle(true); }

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD) {
  if (!HandleOf(manager, true)) return nullptr;
  if (name == nullptr || zel::text::CompareNoCase(name, u"Spooler") != 0) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return NewHandle(false);
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  return CloseHandle(reinterpret_cast<HANDLE>(handle));
}

BOOL StartServiceW(SC_HANDLE service, DWORD, LPCWSTR*) {
  if (!HandleOf(service, false)) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  Spooler& s = Current();
  if (s.state != SERVICE_STOPPED) {
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  if (s.startFails) {
    SetLastError(ERROR_SERVICE_REQUEST_TIMEOUT);
    return FALSE;
  }
  s.state = SERVICE_START_PENDING;
  s.target = SERVICE_RUNNING;
  s.changeDue = GetTickCount64() + s.transitionMs;
  Current();
  return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
  if (!HandleOf(service, false)) return FALSE;
  if (control != SERVICE_CONTROL_STOP) {
    SetLastError(ERROR_INVALID_SERVICE_CONTROL);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(Lock());
  Spooler& s = Current();
  if (s.state != SERVICE_RUNNING) {
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  s.state = SERVICE_STOP_PENDING;
  s.target = SERVICE_STOPPED;
  s.changeDue = GetTickCount64() + s.transitionMs;
  Current();
  if (status) Fill(s, status);
  return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
  if (!HandleOf(service, false)) return FALSE;
  if (!status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> hold(Lock());
  Fill(Current(), status);
  return TRUE;
}
