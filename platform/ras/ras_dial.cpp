// Dialling an entry over its modem, the dials running on their own threads, hang-up and status.
#include "platform/ras/ras_dial.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/ras/ras_modem_line.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "sim/world.h"

namespace {

constexpr DWORD kCommandWaitMs = 30'000;
constexpr DWORD kDialWaitMs = 60'000;
constexpr std::uintptr_t kFirstDialHandle = 0x40000000;

struct DialOutcome {
  DWORD error = ERROR_SUCCESS;
  HRASCONN connection = nullptr;
};

using Progress = std::function<void(RASCONNSTATE)>;

std::optional<DWORD> DialErrorFault() {
  const auto value = sim::TheWorld().Fault(zel::ras::kDialErrorFault);
  if (value && std::holds_alternative<std::int64_t>(*value)) return static_cast<DWORD>(std::get<std::int64_t>(*value));
  return std::nullopt;
}

// An empty field goes as "-", so that the line always has three words.
std::string Hex(const std::u16string& text) {
  const std::string bytes = zel::text::Utf16ToUtf8(text);
  if (bytes.empty()) return "-";
  std::string hex;
  for (unsigned char c : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

std::u16string Trimmed(std::u16string s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
  size_t start = 0;
  while (start < s.size() && s[start] == u' ') ++start;
  return s.substr(start);
}

DWORD DialResultError(const std::string& result) {
  if (result == "NO CARRIER") return ERROR_NO_CARRIER;
  if (result == "BUSY") return ERROR_LINE_BUSY;
  if (result == "NO ANSWER") return ERROR_NO_ANSWER;
  if (result == "NO DIALTONE") return ERROR_NO_DIALTONE;
  return ERROR_FROM_DEVICE;
}

DialOutcome DialEntry(const std::u16string& entryName, const std::u16string& numberGiven, const std::u16string& user,
                      const std::u16string& password, const std::atomic<bool>& cancel, const Progress& progress) {
  // 0 is the user cancelling a dial dialog; a dial without one ends as hung up.
  if (const std::optional<DWORD> fault = DialErrorFault())
    return {*fault == ERROR_SUCCESS ? ERROR_USER_DISCONNECTION : *fault, nullptr};
  zel::ras::StoredEntry stored;
  if (!zel::ras::FindEntry(entryName, &stored)) return {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, nullptr};
  const std::u16string deviceName(stored.entry.szDeviceName);
  DWORD port = 0;
  std::string userInit;
  if (_wcsicmp(stored.entry.szDeviceType, RASDT_Modem) != 0 || !zel::ras::FindModem(deviceName, &port, &userInit))
    return {ERROR_DEVICE_DOES_NOT_EXIST, nullptr};
  const std::u16string number = Trimmed(numberGiven.empty() ? std::u16string(stored.entry.szLocalPhoneNumber)
                                                            : numberGiven.substr(0, RAS_MaxPhoneNumber));
  // The modem's init string is registry data of others, the number may be the caller's:
  // neither may end the command line early.
  if (zel::ras::HasControlCharacter(number.c_str(), number.size())) return {ERROR_INVALID_PARAMETER, nullptr};
  for (char c : userInit)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {ERROR_INVALID_PARAMETER, nullptr};

  progress(RASCS_OpenPort);
  zel::ras::ModemLine line;
  if (line.Open(port) != ERROR_SUCCESS) return {ERROR_DEVICE_NOT_AVAILABLE, nullptr};
  progress(RASCS_PortOpened);
  const auto failed = [&](DWORD error) { return DialOutcome{cancel.load() ? ERROR_USER_DISCONNECTION : error, nullptr}; };
  std::string result;
  if (!userInit.empty()) {
    if (!line.Command(userInit, kCommandWaitMs, cancel, &result)) return failed(ERROR_PORT_OR_DEVICE);
    if (result != "OK") return failed(ERROR_FROM_DEVICE);
  }
  progress(RASCS_ConnectDevice);
  if (!line.Command("ATD" + zel::text::Utf16ToUtf8(number), kDialWaitMs, cancel, &result))
    return failed(ERROR_PORT_OR_DEVICE);
  if (!result.starts_with("CONNECT")) return failed(DialResultError(result));
  progress(RASCS_DeviceConnected);
  progress(RASCS_AllDevicesConnected);
  progress(RASCS_Authenticate);
  if (!line.Command("PAP " + Hex(user) + " " + Hex(password), kCommandWaitMs, cancel, &result))
    return failed(ERROR_PORT_OR_DEVICE);
  if (result != "AUTH OK") return failed(ERROR_AUTHENTICATION_FAILURE);
  progress(RASCS_Authenticated);
  if (cancel.load()) return {ERROR_USER_DISCONNECTION, nullptr};
  return {ERROR_SUCCESS, zel::ras::AddConnection(entryName, deviceName, line.Release())};
}

// A dial that RasDialW runs on its own thread.
struct Dial {
  std::u16string entryName;
  std::u16string number, user, password;
  RASDIALFUNC notifier = nullptr;
  std::atomic<bool> cancel{false};
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  std::mutex lock;  // the fields below
  RASCONNSTATE state = RASCS_OpenPort;
  DWORD error = ERROR_SUCCESS;
  HRASCONN connection = nullptr;
  bool ended = false;
};

struct DialTable {
  std::mutex lock;
  std::map<HRASCONN, std::shared_ptr<Dial>> dials;
  std::uintptr_t next = kFirstDialHandle;
};

DialTable& Dials() {
  static DialTable table;
  return table;
}

std::shared_ptr<Dial> FindDial(HRASCONN handle) {
  DialTable& table = Dials();
  std::lock_guard<std::mutex> hold(table.lock);
  auto it = table.dials.find(handle);
  return it == table.dials.end() ? nullptr : it->second;
}

DWORD DialThread(LPVOID parameter) {
  Dial& dial = *static_cast<Dial*>(parameter);
  const auto notify = [&](RASCONNSTATE state, DWORD error) {
    {
      std::lock_guard<std::mutex> hold(dial.lock);
      dial.state = state;
      dial.error = error;
    }
    dial.notifier(WM_RASDIALEVENT, state, error);
  };
  const DialOutcome outcome = DialEntry(dial.entryName, dial.number, dial.user, dial.password, dial.cancel,
                                        [&](RASCONNSTATE state) { notify(state, ERROR_SUCCESS); });
  {
    std::lock_guard<std::mutex> hold(dial.lock);
    dial.connection = outcome.connection;
    dial.ended = true;
  }
  notify(outcome.error == ERROR_SUCCESS ? RASCS_Connected : RASCS_Disconnected, outcome.error);
  return 0;
}

// Ends a dial: stops its thread (unless this is it), ends its connection.
void EndDial(Dial& dial) {
  dial.cancel = true;
  if (dial.thread != nullptr) {
    if (GetCurrentThreadId() != dial.threadId) WaitForSingleObject(dial.thread, INFINITE);
    CloseHandle(dial.thread);
    dial.thread = nullptr;
  }
  HRASCONN connection = nullptr;
  {
    std::lock_guard<std::mutex> hold(dial.lock);
    connection = dial.connection;
    dial.connection = nullptr;
  }
  if (connection != nullptr) zel::ras::EndConnection(connection);
}

void CopyStatusDevice(RASCONNSTATUSW* status, const std::u16string& deviceName) {
  lstrcpynW(status->szDeviceType, RASDT_Modem, static_cast<int>(std::size(status->szDeviceType)));
  lstrcpynW(status->szDeviceName, deviceName.c_str(), static_cast<int>(std::size(status->szDeviceName)));
}

}  // namespace

DWORD RasDialW(const void*, LPCWSTR, const RASDIALPARAMSW* lpRasDialParams, DWORD dwNotifierType, void* lpvNotifier,
               HRASCONN* lphRasConn) {
  if (lpRasDialParams == nullptr || lphRasConn == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpRasDialParams->dwSize != sizeof(RASDIALPARAMSW)) return ERROR_INVALID_SIZE;
  if (lpvNotifier != nullptr && dwNotifierType != 0) return ERROR_INVALID_PARAMETER;
  const auto field = [](const WCHAR* f, size_t chars) {
    return std::u16string(f, zel::text::BoundedLength(f, chars));
  };
  const std::u16string entry = field(lpRasDialParams->szEntryName, RAS_MaxEntryName + 1);
  const std::u16string number = field(lpRasDialParams->szPhoneNumber, RAS_MaxPhoneNumber + 1);
  const std::u16string user = field(lpRasDialParams->szUserName, UNLEN + 1);
  const std::u16string password = field(lpRasDialParams->szPassword, PWLEN + 1);
  *lphRasConn = nullptr;
  if (lpvNotifier == nullptr) {
    const std::atomic<bool> never{false};
    const DialOutcome outcome = DialEntry(entry, number, user, password, never, [](RASCONNSTATE) {});
    *lphRasConn = outcome.connection;
    return outcome.error;
  }
  auto dial = std::make_shared<Dial>();
  dial->entryName = entry;
  dial->number = number;
  dial->user = user;
  dial->password = password;
  dial->notifier = reinterpret_cast<RASDIALFUNC>(lpvNotifier);
  DialTable& table = Dials();
  HRASCONN handle = nullptr;
  {
    std::lock_guard<std::mutex> hold(table.lock);
    handle = reinterpret_cast<HRASCONN>(table.next++);
    table.dials[handle] = dial;
    // Started under the table's lock, so that a hang-up of this handle finds the thread.
    dial->thread = CreateThread(nullptr, 0, &DialThread, dial.get(), 0, &dial->threadId);
    if (dial->thread == nullptr) {
      table.dials.erase(handle);
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  *lphRasConn = handle;
  return ERROR_SUCCESS;
}

DWORD RasHangUpW(HRASCONN hrasconn) {
  std::shared_ptr<Dial> dial;
  {
    DialTable& table = Dials();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.dials.find(hrasconn);
    if (it != table.dials.end()) {
      dial = it->second;
      table.dials.erase(it);
    }
  }
  if (dial) {
    EndDial(*dial);
    return ERROR_SUCCESS;
  }
  return zel::ras::EndConnection(hrasconn) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD RasGetConnectStatusW(HRASCONN hrasconn, RASCONNSTATUSW* lprasconnstatus) {
  if (lprasconnstatus == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasconnstatus->dwSize != sizeof(RASCONNSTATUSW)) return ERROR_INVALID_SIZE;
  HRASCONN connection = hrasconn;
  RASCONNSTATE state = RASCS_Connected;
  DWORD error = ERROR_SUCCESS;
  if (const std::shared_ptr<Dial> dial = FindDial(hrasconn)) {
    std::lock_guard<std::mutex> hold(dial->lock);
    connection = dial->connection;
    state = dial->state;
    error = dial->error;
    if (!dial->ended) {
      *lprasconnstatus = RASCONNSTATUSW{sizeof(RASCONNSTATUSW), state, error, {}, {}, {}};
      return ERROR_SUCCESS;
    }
  }
  std::u16string deviceName;
  const bool up = connection != nullptr && zel::ras::ConnectionDevice(connection, &deviceName);
  if (!up && connection == hrasconn) return ERROR_INVALID_HANDLE;
  *lprasconnstatus = RASCONNSTATUSW{sizeof(RASCONNSTATUSW), up ? RASCS_Connected : RASCS_Disconnected,
                                    up ? ERROR_SUCCESS : error, {}, {}, {}};
  if (up) CopyStatusDevice(lprasconnstatus, deviceName);
  return ERROR_SUCCESS;
}

namespace zel::ras {

DWORD DialEntryNow(const std::u16string& entry, const std::u16string& number, const std::u16string& user,
                    const std::u16string& password) {
  const std::atomic<bool> never{false};
  return DialEntry(entry, number, user, password, never, [](RASCONNSTATE) {}).error;
}

void ResetDialling() {
  std::map<HRASCONN, std::shared_ptr<Dial>> dials;
  {
    DialTable& table = Dials();
    std::lock_guard<std::mutex> hold(table.lock);
    dials.swap(table.dials);
  }
  for (auto& [handle, dial] : dials) EndDial(*dial);
  ResetConnections();
  ResetPhoneBook();
}

}  // namespace zel::ras
