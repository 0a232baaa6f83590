// cModemManager: a phone's modem port with its reader and writer threads. The reader hands
// every byte it receives to the sink; the writer sends what Write queued. Results are
// HRESULT-style: 0 success, negative failure.
#pragma once

#include <atomic>

#include "dialup/synch_buffer.h"
#include "platform/base/win_types.h"
#include "platform/comm/comm.h"
#include "platform/kernel/thread.h"

// Receives each byte the modem sends, on the reader thread.
class ICommunication {
 public:
  virtual void FireChar(char c) = 0;

 protected:
  ~ICommunication() = default;
};

class cModemManager {
 public:
  static constexpr DWORD kBaudRate = CBR_19200;
  static constexpr DWORD kThreadEndWaitMs = 10'000;

  cModemManager();
  ~cModemManager();
  cModemManager(const cModemManager&) = delete;
  cModemManager& operator=(const cModemManager&) = delete;

  // Opens the port exclusively and keeps its state and time-outs to restore on Close. A
  // failure to open answers the Windows error as an HRESULT (0x80070000 | code).
  HRESULT Open(const char* sczCommName);
  // Sets 19,200 baud 8N1, DTR on, RTS handshake with CTS flow, abort on error, no NULs, all
  // time-outs 0, and starts both threads. Any failure closes the port.
  HRESULT Start(ICommunication* pCommunication);
  // Ends both threads and returns only when they have ended, so that no thread outlives
  // the sink or this object.
  HRESULT Stop(bool fPurge);
  HRESULT Close();
  // DataSize 0: the zero-terminated length. E_FAIL when the queue cannot take it.
  HRESULT Write(const char* sczData, DWORD DataSize = 0);
  bool IsOpen() const { return m_hCom != nullptr; }

 private:
  static DWORD ReaderThread(LPVOID self);
  static DWORD WriterThread(LPVOID self);
  void RunReader();
  void RunWriter();
  bool StartThread(LPTHREAD_START_ROUTINE routine, HANDLE started, HANDLE* thread);
  void AwaitEnd(HANDLE stopped, HANDLE& thread);
  void Clear();

  DCB m_dcb{};
  DCB m_savedDcb{};
  COMMTIMEOUTS m_savedTimeouts{};
  HANDLE m_hCom = nullptr;
  HANDLE m_hWriterStopped;
  HANDLE m_hReaderStopped;
  HANDLE m_hReaderStarted;
  HANDLE m_hWriterStarted;
  HANDLE m_hWriter = nullptr;
  HANDLE m_hReader = nullptr;
  std::atomic<LONG> m_running{0};
  cSynchBuffer m_queue;
  ICommunication* m_sink = nullptr;
  DWORD m_hardwareFlowControl = 1;
  DWORD m_baudRate = kBaudRate;
};
