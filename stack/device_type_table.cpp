// The device-type table from the service entries, built once and read without locks after.
#include "stack/device_type_table.h"

#include <atomic>
#include <mutex>

#include "config/service_leaves.h"
#include "config/settings_iterators.h"
#include "platform/text/wide_string.h"

// Answers from a process-wide table whether the Windows device of a service may be used. The first
// question fills the table under a build lock and then raises a flag; later ones see the flag and
// go straight to the rows, which must therefore not change while callers are reading.
CDeviceTypeTable devTypeTable;

namespace {
std::mutex g_buildLock;
std::atomic<bool> g_built{false};
}  // namespace

void CDeviceTypeTable::Build() {
  m_dwCount = 0;
  CBTServiceCfgIterator entries;
  WCHAR szKeyName[CFG_KEY_CHARS];
  while (m_dwCount < DEVICE_TYPE_TABLE_ROWS && entries.GetNext(szKeyName)) {
    CBTSPPServiceCfg entry(szKeyName);
    // An entry that cannot be read takes no row, so the filled rows stay contiguous from 0 to
    // m_dwCount - 1.
    if (entry.Read() != ERROR_SUCCESS) continue;
    m_guids[m_dwCount] = entry.m_guid;
    wcscpy_s(m_szNames[m_dwCount], DEVICE_TYPE_NAME_CHARS, entry.m_szName);
    m_dwDoNotUseMicrosoftDevice[m_dwCount] = entry.m_dwDoNotUseMicrosoftDevice;
    ++m_dwCount;
  }
}

BOOL CDeviceTypeTable::UseMsDevice(const GUID& guid, LPCWSTR szServiceName) const {
  for (DWORD row = 0; row < m_dwCount; ++row) {
    if (!(m_guids[row] == guid)) continue;
    if (szServiceName != nullptr && std::u16string_view(m_szNames[row]) != std::u16string_view(szServiceName)) continue;
    return m_dwDoNotUseMicrosoftDevice[row] == 0 ? 1 : 0;
  }
  return 1;
}

BOOL UseMsDevice(const GUID& guid, LPCWSTR szServiceName) {
  if (!g_built.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> g(g_buildLock);
    // Another thread may have finished the build while this one waited for the lock, so the flag
    // is tested again.
    if (!g_built.load(std::memory_order_relaxed)) {
      devTypeTable.Build();
      g_built.store(true, std::memory_order_release);
    }
  }
  return devTypeTable.UseMsDevice(guid, szServiceName);
}

namespace zel::stack {
void RebuildDeviceTypeTableForTest() {
  std::lock_guard<std::mutex> g(g_buildLock);
  g_built.store(false);
}
}  // namespace zel::stack
