// The modem port's small helpers: overlapped transfers with their own event, waiting while
// the caller's window messages keep being dispatched, and the long form of a COM port name.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"

class cIO_OVERLAPPED : public OVERLAPPED {
 public:
  // Read's answer when the read could not start and clearing the port's error failed too:
  // the port is gone.
  static constexpr int kPortGone = -2;

  cIO_OVERLAPPED();
  ~cIO_OVERLAPPED();
  cIO_OVERLAPPED(const cIO_OVERLAPPED&) = delete;
  cIO_OVERLAPPED& operator=(const cIO_OVERLAPPED&) = delete;

  // Bytes read; 0 when the read could not start (the port's error is cleared); kPortGone;
  // -1 on a wait or completion failure (a purge ends a read this way). A read that started
  // after keepGoing was cleared is cancelled at once, since the purge meant to end it may
  // have come before it.
  int Read(HANDLE hCom, void* buf, DWORD Count, const std::atomic<LONG>* keepGoing = nullptr);
  // True when every byte was written; an empty request does nothing.
  bool Write(HANDLE hCom, const void* buf, DWORD Count);
  // Bytes transferred, or -1.
  int Wait(HANDLE hCom);
};

// 0 when the event is signalled, else the last wait result (WAIT_TIMEOUT, WAIT_FAILED).
// Window messages of the calling thread are dispatched meanwhile.
DWORD WaitWithMessageLoop(HANDLE hEvent, DWORD timeout);

// "\\.\%s" for a name of more than four characters that begins with "COM" (COM10 on), else
// the name; cut to fit bufSize. Returns buf.
char* GetLongComPortName(const char* sczPortName, char* buf, size_t bufSize);
