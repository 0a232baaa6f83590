// Named pipes as the package's services serve them: CallNamedPipeA sends one request to the
// server registered under the pipe's name and reads its one reply; and the terminal-services
// session of a process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

inline constexpr DWORD NMPWAIT_WAIT_FOREVER = 0xFFFFFFFF;
inline constexpr DWORD NMPWAIT_USE_DEFAULT_WAIT = 0x00000000;

// FALSE with ERROR_FILE_NOT_FOUND when no server listens under the name (compared without
// regard to case), ERROR_INVALID_PARAMETER without a request or reply buffer. A reply longer
// than nOutBufferSize is cut to it: FALSE with ERROR_MORE_DATA and *lpBytesRead the size kept.
BOOL CallNamedPipeA(LPCSTR lpNamedPipeName, LPVOID lpInBuffer, DWORD nInBufferSize, LPVOID lpOutBuffer,
                    DWORD nOutBufferSize, LPDWORD lpBytesRead, DWORD nTimeOut);
// The session of the calling process (the one set for tests, else 1); FALSE with
// ERROR_INVALID_PARAMETER for another process id or no out value.
BOOL ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId);

namespace zel::pipe {

// A server answers each request with its reply bytes.
using PipeServer = std::function<std::vector<BYTE>(const std::vector<BYTE>& request)>;

// Replaces any server of that name ("\\.\pipe\NAME").
void RegisterPipeServer(const std::string& pipeName, PipeServer server);
bool UnregisterPipeServer(const std::string& pipeName);
void SetSessionId(DWORD session);
// No servers; session 1 (tests).
void ResetPipes();

}  // namespace zel::pipe
