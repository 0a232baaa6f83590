// The table of connections that are up and the events registered for their end.
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"
#include "platform/ras/ras.h"
#include "platform/text/wide_string.h"

namespace {

struct Connection {
  HRASCONN handle = nullptr;
  std::u16string entryName;
  std::u16string deviceName;
  HANDLE line = nullptr;
  // Holds an event at most once; the handles are borrowed and not closed here.
  std::vector<HANDLE> endEvents;
};

struct ConnectionTable {
  std::mutex lock;
  std::vector<Connection> up;
  // Starts at 1 so that no connection gets the null handle. ResetConnections leaves it alone, so a
  // handle from before a reset does not match a later connection.
  std::uintptr_t nextHandle = 1;
};

ConnectionTable& Table() {
  static ConnectionTable table;
  return table;
}

// lstrcpynW counts the terminator in chars, so a 257-character field takes at most 256 characters
// of text.
void CopyCut(WCHAR* field, size_t chars, const std::u16string& text) {
  lstrcpynW(field, text.c_str(), static_cast<int>(chars));
}

}  // namespace

DWORD RasEnumConnectionsW(RASCONNW* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections) {
  if (lpcb == nullptr || lpcConnections == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasconn != nullptr && lprasconn->dwSize != sizeof(RASCONNW)) return ERROR_INVALID_SIZE;
  ConnectionTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const DWORD needed = static_cast<DWORD>(table.up.size() * sizeof(RASCONNW));
  *lpcConnections = static_cast<DWORD>(table.up.size());
  // With two connections needed is 2776, so a null or 1388-byte buffer is answered with that size
  // and a count of 2. With none up, even a null buffer succeeds.
  if (needed > 0 && (lprasconn == nullptr || *lpcb < needed)) {
    *lpcb = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < table.up.size(); ++i) {
    RASCONNW& out = lprasconn[i];
    // Fields not set below read as zero, whatever the caller's buffer held.
    out = RASCONNW{};
    out.dwSize = sizeof(RASCONNW);
    out.hrasconn = table.up[i].handle;
    CopyCut(out.szEntryName, std::size(out.szEntryName), table.up[i].entryName);
    CopyCut(out.szDeviceType, std::size(out.szDeviceType), u"modem");
    CopyCut(out.szDeviceName, std::size(out.szDeviceName), table.up[i].deviceName);
  }
  *lpcb = needed;
  return ERROR_SUCCESS;
}

DWORD RasConnectionNotificationW(HRASCONN hrasconn, HANDLE hEvent, DWORD dwFlags) {
  if (hEvent == nullptr || (dwFlags & (RASCN_Connection | RASCN_Disconnection)) == 0) return ERROR_INVALID_PARAMETER;
  ConnectionTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto it = std::find_if(table.up.begin(), table.up.end(), [&](const Connection& c) { return c.handle == hrasconn; });
  if (it == table.up.end()) return ERROR_INVALID_HANDLE;
  // Registering the same event twice succeeds but keeps one entry, so it is signalled once.
  if ((dwFlags & RASCN_Disconnection) != 0 &&
      std::find(it->endEvents.begin(), it->endEvents.end(), hEvent) == it->endEvents.end())
    it->endEvents.push_back(hEvent);
  return ERROR_SUCCESS;
}

namespace zel::ras {

HRASCONN AddConnection(const std::u16string& entryName, const std::u16string& deviceName, HANDLE line) {
  ConnectionTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  Connection c;
  c.handle = reinterpret_cast<HRASCONN>(table.nextHandle++);
  c.entryName = entryName;
  c.deviceName = deviceName;
  c.line = line;
  table.up.push_back(c);
  return c.handle;
}

bool EndConnection(HRASCONN connection) {
  std::vector<HANDLE> events;
  HANDLE line = nullptr;
  {
    ConnectionTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it =
        std::find_if(table.up.begin(), table.up.end(), [&](const Connection& c) { return c.handle == connection; });
    if (it == table.up.end()) return false;
    events = std::move(it->endEvents);
    line = it->line;
    table.up.erase(it);
  }
  if (line != nullptr) CloseHandle(line);
  // Outside the table's lock: a waiter woken here may enumerate at once. An event closed in
  // the meantime makes SetEvent fail, which is what the owner asked for by closing it.
  for (HANDLE event : events) SetEvent(event);
  return true;
}

bool ConnectionDevice(HRASCONN connection, std::u16string* deviceName) {
  ConnectionTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto it = std::find_if(table.up.begin(), table.up.end(), [&](const Connection& c) { return c.handle == connection; });
  if (it == table.up.end()) return false;
  *deviceName = it->deviceName;
  return true;
}

void ResetConnections() {
  std::vector<HANDLE> lines;
  {
    ConnectionTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    for (const Connection& c : table.up)
      if (c.line != nullptr) lines.push_back(c.line);
    table.up.clear();
  }
  for (HANDLE line : lines) CloseHandle(line);
}

}  // namespace zel::ras
