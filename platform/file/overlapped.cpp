// OVERLAPPED bookkeeping and GetOverlappedResult.
#include "platform/file/overlapped.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device_file.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"

namespace zel::file {

namespace {
// Packs a Win32 result into an OVERLAPPED record and reads it back. Starting an operation marks
// the record pending, completing it stores the result and signals the event, and
// GetOverlappedResult settles device requests before decoding. A failure carries this constant in
// the upper 16 bits of the status and the error in the lower: 5 is stored as 0xC0070005.
constexpr ULONG_PTR kWin32ErrorStatus = 0xC0070000u;
}

void RecordOverlapped(OVERLAPPED* ov, DWORD error, DWORD bytes) {
  ov->InternalHigh = bytes;
  ov->Internal = error == ERROR_SUCCESS ? 0 : (kWin32ErrorStatus | (error & 0xFFFF));
}

void CompleteOverlapped(OVERLAPPED* ov, DWORD error, DWORD bytes) {
  RecordOverlapped(ov, error, bytes);
  // Signalled last, so a thread woken by the event finds the result already recorded.
  if (ov->hEvent) SetEvent(ov->hEvent);
}

void StartOverlapped(OVERLAPPED* ov) {
  ov->Internal = STATUS_PENDING;
  ov->InternalHigh = 0;
  if (ov->hEvent) ResetEvent(ov->hEvent);
}

DWORD OverlappedError(const OVERLAPPED& ov) {
  // A status without the marker reads as success, STATUS_PENDING included, so the request has to
  // be finished first.
  return (ov.Internal & 0xFFFF0000u) == kWin32ErrorStatus ? static_cast<DWORD>(ov.Internal & 0xFFFF)
                                                          : ERROR_SUCCESS;
}

}  // namespace zel::file

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED ov, LPDWORD bytesTransferred, BOOL wait) {
  using namespace zel::file;
  if (ov == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto device = zel::kernel::LookupHandleAs<DeviceFile>(file)) {
    if (!device->Settle(ov, wait != FALSE)) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
  } else if (!zel::kernel::LookupHandle(file)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Set before the error check, so a failed operation still reports its byte count.
  if (bytesTransferred) *bytesTransferred = static_cast<DWORD>(ov->InternalHigh);
  const DWORD error = OverlappedError(*ov);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
