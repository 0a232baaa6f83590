// The table of pipe servers and the exchange with one of them.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/pipe/pipe.h"
#include "platform/kernel/thread.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace {

constexpr DWORD kDefaultSession = 1;

struct PipeTable {
  std::mutex lock;
  std::map<std::u16string, zel::pipe::PipeServer> servers;
  DWORD session = kDefaultSession;
};

PipeTable& Table() {
  static PipeTable table;
  return table;
}

std::u16string Key(const std::string& name) { return zel::text::Upcase(zel::text::Utf8ToUtf16(name)); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL CallNamedPipeA(LPCSTR lpNamedPipeName, LPVOID lpInBuffer, DWORD nInBufferSize, LPVOID lpOutBuffer,
                    DWORD nOutBufferSize, LPDWORD lpBytesRead, DWORD) {
  if (lpNamedPipeName == nullptr || (lpInBuffer == nullptr && nInBufferSize != 0) ||
      (lpOutBuffer == nullptr && nOutBufferSize != 0) || lpBytesRead == nullptr)
    return Fail(ERROR_INVALID_PARAMETER);
  zel::pipe::PipeServer server;
  {
    PipeTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.servers.find(Key(lpNamedPipeName));
    if (it == table.servers.end()) return Fail(ERROR_FILE_NOT_FOUND);
    server = it->second;
  }
  const auto* in = static_cast<const BYTE*>(lpInBuffer);
  const std::vector<BYTE> reply = server(std::vector<BYTE>(in, in + nInBufferSize));
  const DWORD kept = static_cast<DWORD>(std::min<size_t>(reply.size(), nOutBufferSize));
  if (kept > 0) std::memcpy(lpOutBuffer, reply.data(), kept);
  *lpBytesRead = kept;
  return kept == reply.size() ? TRUE : Fail(ERROR_MORE_DATA);
}

BOOL ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId) {
  if (pSessionId == nullptr || dwProcessId != GetCurrentProcessId()) return Fail(ERROR_INVALID_PARAMETER);
  PipeTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  *pSessionId = table.session;
  return TRUE;
}

namespace zel::pipe {

void RegisterPipeServer(const std::string& pipeName, PipeServer server) {
  PipeTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  table.servers[Key(pipeName)] = std::move(server);
}

bool UnregisterPipeServer(const std::string& pipeName) {
  PipeTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.servers.erase(Key(pipeName)) > 0;
}

void SetSessionId(DWORD session) {
  PipeTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  table.session = session;
}

void ResetPipes() {
  PipeTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  table.servers.clear();
  table.session = kDefaultSession;
}

}  // namespace zel::pipe
