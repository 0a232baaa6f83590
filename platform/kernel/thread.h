// Threads, thread-local storage and process/thread ids. A thread handle is waitable and
// signalled when the thread's routine returns.
#pragma once

#include "platform/base/win_types.h"
#include "platform/kernel/handle_table.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;

// Null with ERROR_INVALID_PARAMETER without a routine, ERROR_NOT_ENOUGH_MEMORY when the host
// cannot start a thread.
HANDLE CreateThread(SECURITY_ATTRIBUTES* sa, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, DWORD* threadId);
// Answers the previous suspend count, (DWORD)-1 with ERROR_INVALID_HANDLE for a non-thread.
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);  // STILL_ACTIVE while it runs
// Signals the thread's handle with the exit code at once; the host thread itself is abandoned
// (it runs to its end unseen), since it cannot be stopped safely. TRUE also for a thread that
// had ended (its code stays); ERROR_INVALID_HANDLE for a non-thread.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
DWORD GetThreadId(HANDLE thread);
HANDLE GetCurrentThread();  // a pseudo-handle, valid only for GetThreadId here
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

DWORD TlsAlloc();  // TLS_OUT_OF_INDEXES when all slots are taken
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);  // clears the last error on success, as callers rely on
BOOL TlsSetValue(DWORD index, LPVOID value);
