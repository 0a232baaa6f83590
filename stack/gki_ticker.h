// A host for the kernel's tick: a thread that calls GKI_timer_tick every 10 ms on the one clock
// until it is stopped. Tests drive the tick by hand instead.
#pragma once

#include "platform/base/win_types.h"

class GkiTicker {
 public:
  GkiTicker();  // starts ticking; Running() is false when the thread could not start
  ~GkiTicker();
  GkiTicker(const GkiTicker&) = delete;
  GkiTicker& operator=(const GkiTicker&) = delete;
  bool Running() const { return m_thread != nullptr; }

 private:
  static DWORD Run(LPVOID self);
  HANDLE m_stop = nullptr;
  HANDLE m_thread = nullptr;
};
