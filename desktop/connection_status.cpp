// CBTConnectionStatus: resolving the status library from the settings and calling its export.
#include "desktop/connection_status.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "config/app_service_settings.h"
#include "config/general_settings.h"
#include "config/settings_values.h"
#include "core/dll_utils.h"

namespace {

using zel::config::CopyWideField;

using PFN_SHOW_MODAL = DWORD (*)(const BYTE* pbAddress, const GUID* pGuid, LPCSTR pszText, DWORD dwValue,
                                 ULONGLONG ullValue1, ULONGLONG ullValue2);

// The matching entry's library, or an empty text.
void EntryStatusDll(const GUID& guid, LPCWSTR szName, BOOL fServices, WCHAR* szOut) {
  szOut[0] = 0;
  const LPCWSTR szKeyPath = fServices ? kServicesKeyPath : kApplicationsKeyPath;
  CBTAppSrvCfg finder(nullptr, szKeyPath);
  WCHAR szEntry[APPSRV_TEXT_CHARS] = {};
  if (!finder.FindCfgByGUID(szEntry, szKeyPath, guid, szName)) return;
  CBTAppSrvCfg entry(szEntry, szKeyPath);
  if (entry.Read() == ERROR_SUCCESS) CopyWideField(szOut, BT_CSS_PATH_CHARS, entry.m_szStatusDll);
}

}  // namespace

CBTConnectionStatus::CBTConnectionStatus(const GUID& guid, LPCWSTR szName, BOOL fServices)
    : m_guid(guid), m_fServices(fServices) {
  if (szName != nullptr) CopyWideField(m_szName, BT_CSS_PATH_CHARS, szName);
}

DWORD CBTConnectionStatus::ResolveStatusDll() {
  EntryStatusDll(m_guid, m_szName, m_fServices, m_szStatusDll);
  if (m_szStatusDll[0] != 0) return 0;
  CBTGeneralCfg general;
  if (general.Read() != ERROR_SUCCESS) return BT_CSS_NO_GENERAL_SETTINGS;
  CopyWideField(m_szStatusDll, BT_CSS_PATH_CHARS, general.m_szDefaultStatusDll);
  return 0;
}

DWORD CBTConnectionStatus::Show(const BD_ADDR bdAddr, const GUID& guid, LPCSTR szText, DWORD dwValue,
                                ULONGLONG ullValue1, ULONGLONG ullValue2) {
  if (const DWORD dwResult = ResolveStatusDll(); dwResult != 0) return dwResult;
  auto* pBlock = new (std::nothrow) BT_CSS_LAUNCH_BLOCK{};
  if (pBlock == nullptr) return BT_CSS_NO_MEMORY;
  std::memcpy(pBlock->bdAddr, bdAddr, BD_ADDR_LEN);
  pBlock->guid = guid;
  // Bounded: the caller's text need not end within the block's room.
  if (szText != nullptr) std::memcpy(pBlock->szText, szText, strnlen(szText, BT_CSS_TEXT_BYTES - 1));
  pBlock->dwValue = dwValue;
  CopyWideField(pBlock->szStatusDll, BT_CSS_PATH_CHARS, m_szStatusDll);
  pBlock->ullValue1 = ullValue1;
  pBlock->ullValue2 = ullValue2;
  return BtLaunchConnectionStatus(pBlock);
}

DWORD BtLaunchConnectionStatus(BT_CSS_LAUNCH_BLOCK* pBlock) {
  const std::unique_ptr<BT_CSS_LAUNCH_BLOCK> block(pBlock);
  CDllUtils library(block->szStatusDll, FALSE, TRUE);
  const auto pfnShow = reinterpret_cast<PFN_SHOW_MODAL>(library.GetPtr(BT_CSS_SHOW_MODAL_EXPORT));
  if (pfnShow == nullptr) return BT_CSS_NO_LIBRARY;
  return pfnShow(block->bdAddr, &block->guid, block->szText, block->dwValue, block->ullValue1, block->ullValue2);
}
