// cLock: a scope guard over a critical section that someone else owns, leaving it once for
// every time this guard entered it; and the wrappers that set such sections up and down.
#pragma once

#include "platform/base/win_types.h"
#include "platform/kernel/sync.h"

class cLock {
 public:
  // No section: Lock does nothing.
  explicit cLock(LPCRITICAL_SECTION pCritSec = nullptr) : m_pCritSec(pCritSec) {}
  ~cLock();
  cLock(const cLock&) = delete;
  cLock& operator=(const cLock&) = delete;

  void Lock();

 private:
  LPCRITICAL_SECTION m_pCritSec;
  LONG m_lCount = 0;  // entries still to leave
};

// Initialises the section and returns it.
LPCRITICAL_SECTION InitCritSec(LPCRITICAL_SECTION pCritSec);
void DeleteCritSec(LPCRITICAL_SECTION pCritSec);
