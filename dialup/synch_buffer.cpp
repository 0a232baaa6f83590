// The writer thread's send queue.
#include "dialup/synch_buffer.h"

#include <cstring>

#include "platform/kernel/sync.h"

cSynchBuffer::cSynchBuffer()
    : m_mutex(CreateMutexW(nullptr, FALSE, nullptr)), m_data(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

cSynchBuffer::~cSynchBuffer() {
  if (m_mutex) CloseHandle(m_mutex);
  if (m_data) CloseHandle(m_data);
}

bool cSynchBuffer::put(const char* Data, DWORD DataLen) {
  if (DataLen == 0) return true;
  if (Data == nullptr || !Valid()) return false;
  WaitForSingleObject(m_mutex, INFINITE);
  const bool fits = DataLen <= kBytes - m_length;
  if (fits) {
    if (m_length == 0) SetEvent(m_data);
    std::memcpy(m_pending + m_length, Data, DataLen);
    m_length += DataLen;
  }
  ReleaseMutex(m_mutex);
  return fits;
}

DWORD cSynchBuffer::get() {
  if (m_abort || !Valid()) return 0;
  const HANDLE both[2] = {m_mutex, m_data};
  if (WaitForMultipleObjects(2, both, TRUE, INFINITE) != WAIT_OBJECT_0) return 0;
  DWORD count = 0;
  if (!m_abort) {
    count = m_length;
    std::memcpy(m_out, m_pending, count);
    m_length = 0;
    ResetEvent(m_data);
  }
  ReleaseMutex(m_mutex);
  return count;
}

void cSynchBuffer::abort() {
  m_abort = true;
  if (m_data) SetEvent(m_data);
}

void cSynchBuffer::Resume() {
  if (!Valid()) return;
  WaitForSingleObject(m_mutex, INFINITE);
  m_abort = false;
  if (m_length == 0) ResetEvent(m_data);
  ReleaseMutex(m_mutex);
}
