// The service control manager as far as the system drives it: the "Spooler" service of the
// simulated machine, started and stopped with timed transitions on the clock.
#pragma once

#include "platform/base/win_error.h"
#include "platform/base/win_types.h"

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr DWORD SERVICE_CONTROL_STOP = 0x00000001;

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;

inline constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr DWORD ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
inline constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};

SC_HANDLE OpenSCManagerW(LPCWSTR machine, LPCWSTR database, DWORD access);
// Only "Spooler" exists (case-insensitive); ERROR_SERVICE_DOES_NOT_EXIST otherwise.
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD access);
BOOL CloseServiceHandle(SC_HANDLE handle);
// Start pending for the world's transition time, then running; ERROR_SERVICE_ALREADY_RUNNING
// unless stopped; the world's start fault fails with ERROR_SERVICE_REQUEST_TIMEOUT.
BOOL StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR* argv);
// SERVICE_CONTROL_STOP: stop pending, then stopped; ERROR_SERVICE_NOT_ACTIVE when not running.
BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);

namespace zel::service {

// The services take their state from the world again (tests; the command line).
void ResetServices();
// The spooler's state now (SERVICE_*), as the printer layers ask it.
DWORD SpoolerState();

}  // namespace zel::service
