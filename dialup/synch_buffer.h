// cSynchBuffer: the queue of bytes the modem's writer thread sends, guarded by a mutex, with
// an event set while bytes are pending.
#pragma once

#include <atomic>

#include "platform/base/win_types.h"

class cSynchBuffer {
 public:
  static constexpr DWORD kBytes = 2048;

  cSynchBuffer();
  ~cSynchBuffer();
  cSynchBuffer(const cSynchBuffer&) = delete;
  cSynchBuffer& operator=(const cSynchBuffer&) = delete;

  // Refused (false, nothing queued) when the queue cannot take all of it.
  bool put(const char* Data, DWORD DataLen);
  // Waits until bytes are pending and moves them to Out(); 0 once aborted.
  DWORD get();
  const char* Out() const { return m_out; }
  // Ends a waiting get; every later get answers 0 until Resume.
  void abort();
  // Clears the abort, and the data event when nothing is pending, so the writer waits again.
  void Resume();
  bool Valid() const { return m_mutex != nullptr && m_data != nullptr; }

 private:
  char m_out[kBytes] = {};
  std::atomic<bool> m_abort{false};
  HANDLE m_mutex;
  HANDLE m_data;  // manual reset
  char m_pending[kBytes] = {};
  DWORD m_length = 0;
};
