// Per-thread message queues: posting, sending (across threads too), retrieving and
// dispatching messages, waiting for input, and registered message ids. A thread's queue is
// made the first time it calls one of these or creates a window.
#pragma once

#include "platform/base/win_types.h"
#include "platform/window/messages.h"

// Same id for the same name compared case-insensitively, from 0xC000 up; 0 with
// ERROR_INVALID_PARAMETER for an empty or over-long (more than 255) name.
UINT RegisterWindowMessageW(LPCWSTR name);
UINT RegisterWindowMessageA(LPCSTR name);

// hwnd: a window, null (a thread message to the caller) or HWND_BROADCAST (every top-level
// window that is not message-only).
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no queue yet.
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// On the window's own thread the procedure is called directly. Otherwise the message goes
// to the owner's queue and the sender waits, handling messages sent to its own thread in the
// meantime, so two threads sending to each other cannot deadlock.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// 0 with ERROR_TIMEOUT when the owner did not answer in time (on the clock); SMTO_BLOCK
// leaves messages sent to the caller waiting meanwhile.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);

// hwnd filter: null for all of the thread's messages, (HWND)-1 for thread messages only, or
// one window. min = max = 0 takes every message; WM_QUIT comes whatever the range.
// GetMessageW answers 0 for WM_QUIT and -1 for a filter window that does not exist.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);  // no keyboard here: never a character message to make
LRESULT DispatchMessageW(const MSG* msg);

// WAIT_OBJECT_0 + count when input of a kind in wakeMask arrived since the thread last
// looked at its queue (with MWMO_INPUTAVAILABLE: whenever such input is there). Messages
// sent from other threads are always "new" until handled.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// WM_TIMER for a window (hwnd) or the thread (null hwnd: a new id unless it names one of the
// thread's timers). Elapse is clamped to 10 ms .. 0x7FFFFFFF ms on the clock.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
