// CBTConnectionStatus: shows a connection's status window through the status library that
// the settings name for the service (or application) concerned: the first entry whose "GUID"
// and "Name" match gives its "StatusDll", else the general settings' "DefaultStatusDll".
#pragma once

#include "core/bt_types.h"
#include "platform/base/win_types.h"

inline constexpr char BT_CSS_SHOW_MODAL_EXPORT[] = "BT_ShowConnectionStatusModal";

// Show's own results beside the export's.
inline constexpr DWORD BT_CSS_NO_MEMORY = 1;
inline constexpr DWORD BT_CSS_NO_GENERAL_SETTINGS = 2;
inline constexpr DWORD BT_CSS_NO_LIBRARY = 3;  // the library does not load or lacks the export

inline constexpr size_t BT_CSS_TEXT_BYTES = 260;
inline constexpr size_t BT_CSS_PATH_CHARS = 260;

// The launch block handed to the launching code, which frees it.
struct BT_CSS_LAUNCH_BLOCK {
  BD_ADDR bdAddr;
  BYTE reserved[2];
  GUID guid;
  char szText[BT_CSS_TEXT_BYTES];
  DWORD dwValue;
  WCHAR szStatusDll[BT_CSS_PATH_CHARS];
  ULONGLONG ullValue1;
  ULONGLONG ullValue2;
};
static_assert(sizeof(BT_CSS_LAUNCH_BLOCK) == 824);
static_assert(offsetof(BT_CSS_LAUNCH_BLOCK, guid) == 8);
static_assert(offsetof(BT_CSS_LAUNCH_BLOCK, szText) == 24);
static_assert(offsetof(BT_CSS_LAUNCH_BLOCK, dwValue) == 284);
static_assert(offsetof(BT_CSS_LAUNCH_BLOCK, szStatusDll) == 288);
static_assert(offsetof(BT_CSS_LAUNCH_BLOCK, ullValue1) == 808);
static_assert(offsetof(BT_CSS_LAUNCH_BLOCK, ullValue2) == 816);

class CBTConnectionStatus {
 public:
  // fServices: look among the service entries, else among the application entries.
  CBTConnectionStatus(const GUID& guid, LPCWSTR szName, BOOL fServices = TRUE);
  virtual ~CBTConnectionStatus() = default;
  CBTConnectionStatus(const CBTConnectionStatus&) = delete;
  CBTConnectionStatus& operator=(const CBTConnectionStatus&) = delete;

  // Resolves, then loads the library on the calling thread, calls its export and unloads it:
  // the export's result, the resolve's, BT_CSS_NO_MEMORY or BT_CSS_NO_LIBRARY. The text is
  // read up to its NUL or BT_CSS_TEXT_BYTES - 1 bytes.
  virtual DWORD Show(const BD_ADDR bdAddr, const GUID& guid, LPCSTR szText, DWORD dwValue, ULONGLONG ullValue1,
                     ULONGLONG ullValue2);
  // Fills m_szStatusDll: 0, or BT_CSS_NO_GENERAL_SETTINGS when the fallback cannot be read.
  virtual DWORD ResolveStatusDll();

  WCHAR m_szStatusDll[BT_CSS_PATH_CHARS] = {};
  DWORD m_dwReserved1 = 0;
  DWORD m_dwReserved2 = 0;
  GUID m_guid;
  WCHAR m_szName[BT_CSS_PATH_CHARS] = {};
  BOOL m_fServices;
};

// Calls the block's library export and frees the block.
DWORD BtLaunchConnectionStatus(BT_CSS_LAUNCH_BLOCK* pBlock);
