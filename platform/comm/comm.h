// Serial communications on COM ports: port state (DCB), time-outs, error state and purges.
// Ports are device files ("COM1".."COM9", "\\.\COMn"), opened exclusively with CreateFile;
// reads and writes are ReadFile and WriteFile on the handle, overlapped or not.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD ERROR_BAD_COMMAND = 22;  // calls on a port whose device has gone

inline constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

inline constexpr DWORD CBR_9600 = 9600;
inline constexpr DWORD CBR_19200 = 19200;
inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;

inline constexpr DWORD PURGE_TXABORT = 0x1;
inline constexpr DWORD PURGE_RXABORT = 0x2;
inline constexpr DWORD PURGE_TXCLEAR = 0x4;
inline constexpr DWORD PURGE_RXCLEAR = 0x8;

inline constexpr DWORD CE_RXOVER = 0x1;
inline constexpr DWORD CE_OVERRUN = 0x2;

struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
static_assert(sizeof(DCB) == 28);

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
static_assert(sizeof(COMMTIMEOUTS) == 20);

struct COMSTAT {
  DWORD fFlags;  // the hold reasons; never set here
  DWORD cbInQue;
  DWORD cbOutQue;
};

// FALSE with ERROR_INVALID_HANDLE for no handle, ERROR_INVALID_FUNCTION for a file, ERROR_BAD_COMMAND once the
// port's device has gone. SetCommState refuses (ERROR_INVALID_PARAMETER) a byte size other
// than 5 to 8 or a zero baud rate.
BOOL GetCommState(HANDLE file, DCB* dcb);
BOOL SetCommState(HANDLE file, DCB* dcb);
// All zero: a read waits until every byte asked for has come. ReadIntervalTimeout MAXDWORD
// with both totals zero: a read returns at once with what has come. Other values are kept and
// read back; reads then behave as all zero.
BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts);
// Reports and clears the line errors (CE_*); with fAbortOnError set, reads fail with
// ERROR_OPERATION_ABORTED until this is called.
BOOL ClearCommError(HANDLE file, DWORD* errors, COMSTAT* stat);
// The abort flags end pending reads (or writes) with ERROR_OPERATION_ABORTED, from any
// thread; the clear flags empty the driver's buffers.
BOOL PurgeComm(HANDLE file, DWORD flags);
