// The modem port: open, configure, the reader and writer threads, stop and close.
#include "dialup/modem_manager.h"

#include <cstring>

#include "core/trace.h"
#include "dialup/modem_io.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/com/com_objects.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

cModemManager::cModemManager()
    : m_hWriterStopped(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_hReaderStopped(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_hReaderStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hWriterStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

cModemManager::~cModemManager() {
  Close();
  Clear();
}

void cModemManager::Clear() {
  for (HANDLE* h : {&m_hWriterStopped, &m_hReaderStopped, &m_hReaderStarted, &m_hWriterStarted}) {
    if (*h) CloseHandle(*h);
    *h = nullptr;
  }
  m_running = 0;
}

HRESULT cModemManager::Open(const char* sczCommName) {
  Stop(true);
  Close();
  if (!m_hWriterStopped || !m_hReaderStopped || !m_hReaderStarted || !m_hWriterStarted || !m_queue.Valid())
    return E_FAIL;
  if (sczCommName == nullptr || *sczCommName == '\0') return E_INVALIDARG;
  char name[MAX_PATH];
  GetLongComPortName(sczCommName, name, sizeof name);
  HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                            nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    m_hCom = nullptr;
    Close();
    return HRESULT_FROM_WIN32(error);
  }
  m_hCom = port;
  PurgeComm(m_hCom, PURGE_TXCLEAR | PURGE_RXCLEAR);
  DWORD errors = 0;
  ClearCommError(m_hCom, &errors, nullptr);
  if (!GetCommState(m_hCom, &m_dcb)) {
    const DWORD error = GetLastError();
    Close();
    return HRESULT_FROM_WIN32(error);
  }
  m_savedDcb = m_dcb;
  GetCommTimeouts(m_hCom, &m_savedTimeouts);
  return S_OK;
}

HRESULT cModemManager::Start(ICommunication* pCommunication) {
  if (pCommunication == nullptr) return E_POINTER;
  m_sink = pCommunication;
  if (m_hCom == nullptr) return E_FAIL;
  Stop(true);
  PurgeComm(m_hCom, PURGE_TXCLEAR | PURGE_RXCLEAR);
  DWORD errors = 0;
  ClearCommError(m_hCom, &errors, nullptr);

  m_dcb.DCBlength = sizeof m_dcb;
  m_dcb.BaudRate = m_baudRate;
  m_dcb.ByteSize = 8;
  m_dcb.Parity = NOPARITY;
  m_dcb.StopBits = ONESTOPBIT;
  m_dcb.fBinary = 1;
  m_dcb.fParity = 0;
  m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
  m_dcb.fRtsControl = m_hardwareFlowControl == 1 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  m_dcb.fOutxCtsFlow = m_hardwareFlowControl == 1 ? 1 : 0;
  m_dcb.fOutxDsrFlow = 0;
  m_dcb.fDsrSensitivity = 0;
  m_dcb.fOutX = 0;
  m_dcb.fInX = 0;
  m_dcb.fAbortOnError = 1;
  m_dcb.fNull = 1;
  if (!SetCommState(m_hCom, &m_dcb)) {
    const DWORD error = GetLastError();
    Close();
    return HRESULT_FROM_WIN32(error);
  }
  COMMTIMEOUTS timeouts{};  // reads wait until the byte asked for arrives
  SetCommTimeouts(m_hCom, &timeouts);
  m_running = 1;
  m_queue.Resume();
  if (!StartThread(&cModemManager::ReaderThread, m_hReaderStarted, &m_hReader) ||
      !StartThread(&cModemManager::WriterThread, m_hWriterStarted, &m_hWriter)) {
    Close();
    return E_FAIL;
  }
  return S_OK;
}

bool cModemManager::StartThread(LPTHREAD_START_ROUTINE routine, HANDLE started, HANDLE* thread) {
  ResetEvent(started);
  *thread = CreateThread(nullptr, 0, routine, this, 0, nullptr);
  if (*thread == nullptr) return false;
  WaitForSingleObject(started, INFINITE);
  return true;
}

DWORD cModemManager::ReaderThread(LPVOID self) {
  static_cast<cModemManager*>(self)->RunReader();
  return 0;
}

DWORD cModemManager::WriterThread(LPVOID self) {
  static_cast<cModemManager*>(self)->RunWriter();
  return 0;
}

void cModemManager::RunReader() {
  ResetEvent(m_hReaderStopped);
  SetEvent(m_hReaderStarted);
  cIO_OVERLAPPED io;
  bool lastFailedToStart = false;
  while (m_running) {
    char c = 0;
    const int got = io.Read(m_hCom, &c, 1, &m_running);
    if (got == 1) {
      lastFailedToStart = false;
      if (m_running) m_sink->FireChar(c);
    } else if (got == cIO_OVERLAPPED::kPortGone || (got == 0 && lastFailedToStart)) {
      break;  // the port is gone, or clearing its error did not help
    } else {
      lastFailedToStart = got == 0;
    }
  }
  SetEvent(m_hReaderStopped);
}

void cModemManager::RunWriter() {
  ResetEvent(m_hWriterStopped);
  SetEvent(m_hWriterStarted);
  cIO_OVERLAPPED io;
  while (m_running) {
    const DWORD count = m_queue.get();
    if (count > 0 && !io.Write(m_hCom, m_queue.Out(), count)) break;  // later commands time out
  }
  SetEvent(m_hWriterStopped);
}

void cModemManager::AwaitEnd(HANDLE stopped, HANDLE& thread) {
  if (WaitWithMessageLoop(stopped, kThreadEndWaitMs) != 0)
    ZelTrace("cModemManager::Stop: a thread runs beyond %d ms, still waiting", kThreadEndWaitMs);
  // The purge and the abort always wake the threads; the object they use must outlive them.
  if (thread != nullptr) {
    WaitWithMessageLoop(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
  }
}

HRESULT cModemManager::Stop(bool fPurge) {
  if (!m_running) return S_OK;
  m_running = 0;
  if (fPurge && m_hCom != nullptr) {
    DWORD errors = 0;
    ClearCommError(m_hCom, &errors, nullptr);
    PurgeComm(m_hCom, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    ClearCommError(m_hCom, &errors, nullptr);
  }
  m_queue.abort();
  AwaitEnd(m_hWriterStopped, m_hWriter);
  AwaitEnd(m_hReaderStopped, m_hReader);
  return S_OK;
}

HRESULT cModemManager::Close() {
  Stop(true);
  if (m_hCom != nullptr) {
    SetCommState(m_hCom, &m_savedDcb);
    SetCommTimeouts(m_hCom, &m_savedTimeouts);
    CloseHandle(m_hCom);
  }
  m_hCom = nullptr;
  m_queue.abort();
  return S_OK;
}

HRESULT cModemManager::Write(const char* sczData, DWORD DataSize) {
  if (sczData == nullptr) return E_POINTER;
  const DWORD size = DataSize != 0 ? DataSize : static_cast<DWORD>(std::strlen(sczData));
  return m_queue.put(sczData, size) ? S_OK : E_FAIL;
}
