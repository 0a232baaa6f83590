// The print spooler as far as the system asks it: the local printers (level 2), the default
// printer, opening a printer, its jobs (level 2) and its properties dialog (shown by the
// presenter). Printers come from the simulated world's printing section.
#pragma once

#include "platform/base/win_types.h"

inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;

inline constexpr DWORD PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;

inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
inline constexpr DWORD PRINTER_STATUS_PAPER_JAM = 0x00000008;
inline constexpr DWORD PRINTER_STATUS_PAPER_OUT = 0x00000010;
inline constexpr DWORD PRINTER_STATUS_OFFLINE = 0x00000080;
inline constexpr DWORD PRINTER_STATUS_NOT_AVAILABLE = 0x00001000;

inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_OFFLINE = 0x00000020;
inline constexpr DWORD JOB_STATUS_PAPEROUT = 0x00000040;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_BLOCKED_DEVQ = 0x00000200;

struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  void* pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  void* pDevMode;
  LPWSTR pStatus;
  void* pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};

// Level 2 only (ERROR_INVALID_LEVEL). With too small a buffer: FALSE, ERROR_INSUFFICIENT_BUFFER
// and *needed; the texts follow the records in the buffer.
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
                   LPDWORD returned);
// ERROR_INVALID_PRINTER_NAME for a printer that is not there or cannot be opened.
BOOL OpenPrinterW(LPWSTR printerName, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed);
BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD noJobs, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
               LPDWORD returned);
// The properties dialog, owned by the window given; the presenter answers it.
BOOL PrinterPropertiesW(HWND owner, HANDLE printer);
// The default printer's name (winspool's ordinal 203); *size in characters, with its NUL.
// ERROR_FILE_NOT_FOUND when there is none, ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size);

inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
