// The lock guard and the critical-section wrappers.
#include "core/lock.h"

cLock::~cLock() {
  // A guard without a section never counts an entry, so the null pointer is not used here.
  for (; m_lCount > 0; --m_lCount) LeaveCriticalSection(m_pCritSec);
}

void cLock::Lock() {
  if (m_pCritSec == nullptr) return;
  EnterCriticalSection(m_pCritSec);
  // Counted only once the section is held.
  ++m_lCount;
}

LPCRITICAL_SECTION InitCritSec(LPCRITICAL_SECTION pCritSec) {
  if (pCritSec != nullptr) InitializeCriticalSection(pCritSec);
  return pCritSec;
}

void DeleteCritSec(LPCRITICAL_SECTION pCritSec) {
  if (pCritSec != nullptr) DeleteCriticalSection(pCritSec);
}
