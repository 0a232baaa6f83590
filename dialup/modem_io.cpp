// Overlapped transfers, the message-pumping wait and COM port names.
#include "dialup/modem_io.h"

#include <cstdio>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/comm/comm.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"

cIO_OVERLAPPED::cIO_OVERLAPPED() : OVERLAPPED{} { hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

cIO_OVERLAPPED::~cIO_OVERLAPPED() {
  if (hEvent) CloseHandle(hEvent);
}

int cIO_OVERLAPPED::Read(HANDLE hCom, void* buf, DWORD Count, const std::atomic<LONG>* keepGoing) {
  ResetEvent(hEvent);
  if (!ReadFile(hCom, buf, Count, nullptr, this) && GetLastError() != ERROR_IO_PENDING) {
    DWORD errors = 0;
    return ClearCommError(hCom, &errors, nullptr) ? 0 : kPortGone;
  }
  if (keepGoing != nullptr && *keepGoing == 0) CancelIoEx(hCom, this);
  return Wait(hCom);
}

bool cIO_OVERLAPPED::Write(HANDLE hCom, const void* buf, DWORD Count) {
  if (Count == 0) return true;
  ResetEvent(hEvent);
  if (!WriteFile(hCom, buf, Count, nullptr, this) && GetLastError() != ERROR_IO_PENDING) return false;
  return Wait(hCom) == static_cast<int>(Count);
}

int cIO_OVERLAPPED::Wait(HANDLE hCom) {
  if (WaitForSingleObject(hEvent, INFINITE) != WAIT_OBJECT_0) return -1;
  DWORD transferred = 0;
  if (!GetOverlappedResult(hCom, this, &transferred, FALSE)) return -1;
  return static_cast<int>(transferred);
}

DWORD WaitWithMessageLoop(HANDLE hEvent, DWORD timeout) {
  DWORD start = GetTickCount();
  DWORD left = timeout;
  while (true) {
    const DWORD result = MsgWaitForMultipleObjects(1, &hEvent, FALSE, left, QS_ALLINPUT);
    if (result != WAIT_OBJECT_0 + 1) return result == WAIT_OBJECT_0 ? 0 : result;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (WaitForSingleObject(hEvent, 0) == WAIT_OBJECT_0) return 0;
    }
    if (timeout != INFINITE) {
      const DWORD now = GetTickCount();
      const DWORD elapsed = now - start;
      if (elapsed >= left) return WAIT_TIMEOUT;
      left -= elapsed;
      start = now;
    }
  }
}

char* GetLongComPortName(const char* sczPortName, char* buf, size_t bufSize) {
  if (buf == nullptr || bufSize == 0) return buf;
  const char* name = sczPortName != nullptr ? sczPortName : "";
  if (std::strlen(name) > 4 && std::strncmp(name, "COM", 3) == 0) {
    std::snprintf(buf, bufSize, "\\\\.\\%s", name);
  } else {
    std::snprintf(buf, bufSize, "%s", name);
  }
  return buf;
}
