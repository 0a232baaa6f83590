// The comm calls as requests to the port's device handler.
#include "platform/comm/comm.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/comm/serial_protocol.h"

namespace {

BOOL Request(HANDLE file, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
  DWORD returned = 0;
  return DeviceIoControl(file, code, const_cast<void*>(in), inSize, out, outSize, &returned, nullptr);
}

BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOL GetCommState(HANDLE file, DCB* dcb) {
  if (dcb == nullptr) return Invalid();
  DCB state{};
  if (!Request(file, zel::comm::kGetState, nullptr, 0, &state, sizeof state)) return FALSE;
  *dcb = state;
  return TRUE;
}

BOOL SetCommState(HANDLE file, DCB* dcb) {
  if (dcb == nullptr) return Invalid();
  return Request(file, zel::comm::kSetState, dcb, sizeof *dcb, nullptr, 0);
}

BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) {
  if (timeouts == nullptr) return Invalid();
  COMMTIMEOUTS t{};
  if (!Request(file, zel::comm::kGetTimeouts, nullptr, 0, &t, sizeof t)) return FALSE;
  *timeouts = t;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts) {
  if (timeouts == nullptr) return Invalid();
  return Request(file, zel::comm::kSetTimeouts, timeouts, sizeof *timeouts, nullptr, 0);
}

BOOL ClearCommError(HANDLE file, DWORD* errors, COMSTAT* stat) {
  zel::comm::ClearErrorReply reply{};
  if (!Request(file, zel::comm::kClearError, nullptr, 0, &reply, sizeof reply)) return FALSE;
  if (errors != nullptr) *errors = reply.errors;
  if (stat != nullptr) *stat = {reply.flags, reply.inQueue, reply.outQueue};
  return TRUE;
}

BOOL PurgeComm(HANDLE file, DWORD flags) {
  if ((flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) != 0) return Invalid();
  return Request(file, zel::comm::kPurge, &flags, sizeof flags, nullptr, 0);
}
