// Opening files (and devices, "\\.\NAME") and the calls on their handles. Handles live in the
// kernel handle table; CloseHandle closes them. Share modes are honoured between the open
// handles of this process.
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"

// CREATE_ALWAYS and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS when the file was there.
// ERROR_FILE_EXISTS for CREATE_NEW on an existing file, ERROR_SHARING_VIOLATION against an
// open handle, ERROR_ACCESS_DENIED for writing a read-only file or opening a folder without
// FILE_FLAG_BACKUP_SEMANTICS.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// A synchronous read at the end of the file succeeds with 0 bytes; one with an OVERLAPPED
// (which gives the offset) fails with ERROR_HANDLE_EOF.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED ov);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED ov);
// The result of an overlapped read, write or device request. A pending one is waited for
// when wait is TRUE, else ERROR_IO_INCOMPLETE.
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED ov, LPDWORD bytesTransferred, BOOL wait);

// INVALID_SET_FILE_POINTER with the error set on failure (ERROR_NEGATIVE_SEEK before the
// start); on success the last error is NO_ERROR, since the low part may equal it.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPointer, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
// NULL leaves a time as it is. The host keeps no settable creation time; it is ignored.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
