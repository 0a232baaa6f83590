// The tick thread: the wait on the stop event is the 10 ms timer, so the tick follows the clock.
#include "stack/gki_ticker.h"

#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "stack/gki.h"

namespace {
constexpr DWORD kTickMs = 10;
}

GkiTicker::GkiTicker() {
  m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_stop) m_thread = CreateThread(nullptr, 0, &GkiTicker::Run, this, 0, nullptr);
}

GkiTicker::~GkiTicker() {
  if (m_thread) {
    SetEvent(m_stop);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
  }
  if (m_stop) CloseHandle(m_stop);
}

DWORD GkiTicker::Run(LPVOID self) {
  const HANDLE stop = static_cast<GkiTicker*>(self)->m_stop;
  while (WaitForSingleObject(stop, kTickMs) == WAIT_TIMEOUT) GKI_timer_tick();
  return 0;
}
