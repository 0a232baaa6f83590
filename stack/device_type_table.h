// devTypeTable: per service entry of the settings (its GUID and name), whether the Windows
// device of that service may be used ("DoNotUseMicrosoftDevice" clear). Built once per process
// from the service entries, at most 32 rows.
#pragma once

#include "platform/base/win_types.h"

inline constexpr size_t DEVICE_TYPE_TABLE_ROWS = 32;
inline constexpr size_t DEVICE_TYPE_NAME_CHARS = 260;

class CDeviceTypeTable {
 public:
  constexpr CDeviceTypeTable() = default;

  // Reads the entries under HKEY_CURRENT_USER "Software\Veltrix\BTConfig\Services" in
  // enumeration order; entries past the 32nd are left out.
  void Build();
  // 1 unless a row has this GUID and, when szServiceName is given, exactly this name: then the
  // first such row decides (1 when its "DoNotUseMicrosoftDevice" is 0, else 0).
  BOOL UseMsDevice(const GUID& guid, LPCWSTR szServiceName) const;

  DWORD m_dwCount = 0;
  GUID m_guids[DEVICE_TYPE_TABLE_ROWS] = {};
  WCHAR m_szNames[DEVICE_TYPE_TABLE_ROWS][DEVICE_TYPE_NAME_CHARS] = {};
  DWORD m_dwDoNotUseMicrosoftDevice[DEVICE_TYPE_TABLE_ROWS] = {};
};

extern CDeviceTypeTable devTypeTable;

// Asks devTypeTable, building it on the first call of the process.
BOOL UseMsDevice(const GUID& guid, LPCWSTR szServiceName);

namespace zel::stack {
// Test support: the next UseMsDevice builds the table again from the registry as it is then.
void RebuildDeviceTypeTableForTest();
}  // namespace zel::stack
