// Starting programs with a command line, waiting for them, their exit codes, opening and ending
// running ones. The programs are the stand-ins of program_table.h, run on threads of this process.
#pragma once

#include "platform/base/win_types.h"
#include "platform/kernel/handle_table.h"

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

// The longest command line the original accepts, without its NUL.
inline constexpr size_t MAX_COMMAND_LINE_CHARS = 32767;

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 104);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// The image is applicationName when given (a relative one is taken from the current
// directory, as the original does), else the first token of commandLine: a name without a
// folder gets ".exe" when it has no extension and is looked for in the main module's folder,
// the current directory, the system folder and the Windows folder, in that order.
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when the image file does not exist,
// ERROR_BAD_EXE_FORMAT when no stand-in program has its file name, ERROR_INVALID_PARAMETER
// without a start-up record or result record, or for a command line above
// MAX_COMMAND_LINE_CHARS. CREATE_SUSPENDED holds the program until ResumeThread.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);
// STILL_ACTIVE while the program runs. GetCurrentProcess() names this process.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);
// Running stand-ins and this process; ERROR_INVALID_PARAMETER for any other id. Access rights
// are not kept on the handle: every handle may wait, query and terminate.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// The process ends at once with exitCode (waits on it are satisfied) and its program is told
// through ProgramRun::terminateEvent. ERROR_ACCESS_DENIED for a process that has already
// ended and for this process itself, which a stand-in cannot end.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
