// CScopedLock: enters a critical section for the life of the guard, the form every member
// operation of the folder tree takes its lock in.
#pragma once

#include "core/lock.h"

class CScopedLock {
 public:
  explicit CScopedLock(LPCRITICAL_SECTION pCritSec) : m_lock(pCritSec) { m_lock.Lock(); }

 private:
  cLock m_lock;
};
