// The package's kernel stack driver, "\\.\ZELKRNL" (and its alias "\\.\ZELKRNL.VXD"), over the
// world's driver model (sim/stack_driver.h): application registration, read masks and event
// reads that stay pending until an event the application asks for is queued, and the
// security, inquiry, link, SCO and local-device requests. SDP requests go to
// platform/bluetooth/stack_driver_sdp.h. Every request is checked for its exact input length
// (ERROR_INVALID_PARAMETER) and reply room (ERROR_INSUFFICIENT_BUFFER); unknown codes answer
// ERROR_INVALID_FUNCTION; an absent driver (the scenario's drivers.stack.present) cannot be
// opened (ERROR_FILE_NOT_FOUND).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/bluetooth/stack_driver_codes.h"

namespace zel::bluetooth {

// World faults, per request name (the names of StackDriverRequestName):
// "kernel.<request>.error" (a Win32 error the request fails with) and
// "kernel.<request>.status" (the status byte a 269-byte reply carries). Also
// "kernel.open.error" (opening fails with it), "kernel.register.handle" (the handle a
// registration answers, without registering), "kernel.readEvent.noEvent" (n: the next n event
// reads answer status 0x1000 at once) and "kernel.remname.active" (true, or n: the next n
// checks find a remote-name request running).
inline constexpr char kKernelOpenErrorFault[] = "kernel.open.error";
inline constexpr char kKernelRegisterHandleFault[] = "kernel.register.handle";
inline constexpr char kKernelNoEventFault[] = "kernel.readEvent.noEvent";
inline constexpr char kKernelRemnameActiveFault[] = "kernel.remname.active";

void RegisterStackDriverDevice();

// The request's name in fault names ("setPinType"); empty for a code the driver does not know.
std::string StackDriverRequestName(DWORD code);

struct StackDriverRequest {
  std::uint64_t openId = 0;
  DWORD code = 0;
  std::vector<BYTE> input;
};
// Every request the driver was given since it was registered or cleared, in order.
std::vector<StackDriverRequest> StackDriverRequests();
void ClearStackDriverRequests();
// Event reads now pending in the driver.
size_t PendingStackDriverReads();

}  // namespace zel::bluetooth
