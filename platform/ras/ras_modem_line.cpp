// Finding the entry's modem in the modem class keys and talking to it over its COM port.
#include "platform/ras/ras_modem_line.h"

#include <cctype>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"

namespace zel::ras {
namespace {

constexpr char16_t kModemClassKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}";
constexpr DWORD kMaxModemInstances = 10'000;
constexpr DWORD kValueChars = 260;
constexpr DWORD kWaitSliceMs = 100;

std::u16string ReadText(HKEY key, const char16_t* name) {
  WCHAR value[kValueChars + 1] = {};
  DWORD size = kValueChars * sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  return std::u16string(value, zel::text::BoundedLength(value, kValueChars));
}

// "COM<n>" -> n; 0 for anything else.
DWORD PortNumber(const std::u16string& attachedTo) {
  if (attachedTo.size() < 4 || attachedTo.size() > 6 || _wcsnicmp(attachedTo.c_str(), u"COM", 3) != 0) return 0;
  DWORD n = 0;
  for (size_t i = 3; i < attachedTo.size(); ++i) {
    if (attachedTo[i] < u'0' || attachedTo[i] > u'9') return 0;
    n = n * 10 + (attachedTo[i] - u'0');
  }
  return n;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsFinal(const std::string& line) {
  static const char* const kFinal[] = {"OK", "ERROR", "NO CARRIER", "BUSY", "NO ANSWER", "NO DIALTONE", "AUTH OK",
                                       "AUTH FAILED"};
  for (const char* f : kFinal)
    if (line == f) return true;
  return line == "CONNECT" || line.starts_with("CONNECT ");
}

}  // namespace

bool FindModem(const std::u16string& deviceName, DWORD* port, std::string* userInit) {
  if (deviceName.empty()) return false;
  HKEY folder = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kModemClassKey, 0, KEY_READ, &folder) != ERROR_SUCCESS) return false;
  bool found = false;
  for (DWORD index = 0; index < kMaxModemInstances && !found; ++index) {
    WCHAR name[MAX_PATH] = {};
    DWORD nameLength = MAX_PATH;
    if (RegEnumKeyExW(folder, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY modem = nullptr;
    if (RegOpenKeyExW(folder, name, 0, KEY_READ, &modem) != ERROR_SUCCESS) continue;
    if (_wcsicmp(ReadText(modem, u"FriendlyName").c_str(), deviceName.c_str()) == 0) {
      *port = PortNumber(ReadText(modem, u"AttachedTo"));
      *userInit = zel::text::Utf16ToUtf8(ReadText(modem, u"UserInit"));
      found = *port != 0;
    }
    RegCloseKey(modem);
  }
  RegCloseKey(folder);
  return found;
}

ModemLine::~ModemLine() {
  if (m_port != nullptr) CloseHandle(m_port);
  if (m_event != nullptr) CloseHandle(m_event);
}

DWORD ModemLine::Open(DWORD port) {
  const std::u16string path = zel::text::FormatW(u"\\\\.\\COM%u", port);
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  m_port = h;
  m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return m_event != nullptr ? ERROR_SUCCESS : GetLastError();
}

HANDLE ModemLine::Release() {
  const HANDLE h = m_port;
  m_port = nullptr;
  return h;
}

bool ModemLine::ReadByte(ULONGLONG deadline, const std::atomic<bool>& cancel, char* c) {
  OVERLAPPED ov{};
  ov.hEvent = m_event;
  ResetEvent(m_event);
  if (!ReadFile(m_port, c, 1, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING) return false;
  while (WaitForSingleObject(m_event, kWaitSliceMs) != WAIT_OBJECT_0) {
    if (cancel.load() || GetTickCount64() >= deadline) {
      CancelIoEx(m_port, &ov);
      DWORD ignored = 0;
      GetOverlappedResult(m_port, &ov, &ignored, TRUE);
      return false;
    }
  }
  DWORD transferred = 0;
  return GetOverlappedResult(m_port, &ov, &transferred, FALSE) && transferred == 1;
}

bool ModemLine::Command(const std::string& command, DWORD timeoutMs, const std::atomic<bool>& cancel,
                        std::string* result) {
  if (m_port == nullptr || cancel.load()) return false;
  const std::string bytes = command + "\r";
  OVERLAPPED ov{};
  ov.hEvent = m_event;
  ResetEvent(m_event);
  DWORD written = 0;
  if (!WriteFile(m_port, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &ov) &&
      GetLastError() != ERROR_IO_PENDING)
    return false;
  if (!GetOverlappedResult(m_port, &ov, &written, TRUE) || written != bytes.size()) return false;

  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  std::string line;
  for (size_t received = 0; received < kMaxReplyBytes; ++received) {
    char c = 0;
    if (!ReadByte(deadline, cancel, &c)) return false;
    if (c != '\r' && c != '\n') {
      if (line.size() < kMaxLineBytes) line += c;
      continue;
    }
    const std::string upper = Upper(line);
    line.clear();
    if (IsFinal(upper)) {
      *result = upper;
      return true;
    }
  }
  return false;
}

}  // namespace zel::ras
