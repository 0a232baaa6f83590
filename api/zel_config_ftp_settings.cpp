// ZELConfig's file-exchange settings: the folder that the file-transfer, object-push and
// imaging services share, and the file-transfer service entry itself.
#include <algorithm>
#include <cstring>

#include "api/zel_config_state.h"
#include "core/trace.h"

namespace orvapiM {
namespace {

// "Root" and "InboxDirectory" keep at most this many characters.
constexpr size_t kFolderChars = APPSRV_TEXT_CHARS - 1;

void CopyFolder(const std::u16string& folder, WCHAR (&out)[APPSRV_TEXT_CHARS]) {
  const size_t n = std::min(folder.size(), kFolderChars);
  std::copy_n(folder.begin(), n, out);
  out[n] = 0;
}

}  // namespace

std::u16string ZELConfig::GetRootFolder() {
  ZELConfigState& s = *m_state;
  const std::u16string root = s.m_pFTPServiceCfg ? std::u16string(s.m_pFTPServiceCfg->m_szRoot) : std::u16string();
  ZelTrace("ZELConfig::GetRootFolder = %ws", root.c_str());
  return root;
}

void ZELConfig::SetRootFolder(const char16_t* strRootFolder) {
  ZELConfigState& s = *m_state;
  std::u16string folder = strRootFolder ? std::u16string(strRootFolder) : std::u16string();
  // Never half a surrogate pair at the cut.
  if (folder.size() > kFolderChars) {
    folder.resize(kFolderChars);
    if ((folder.back() & 0xFC00) == 0xD800) folder.pop_back();
  }
  ZelTrace("ZELConfig::SetRootFolder = %ws", folder.c_str());
  if (!s.m_pFTPServiceCfg) s.m_pFTPServiceCfg = std::make_unique<CBTFTPServiceCfg>();
  // An entry never read yet is read first, so that saving it keeps its other values.
  if (s.m_pFTPServiceCfg->m_szKeyName[0] == 0) s.m_pFTPServiceCfg->Read();
  CopyFolder(folder, s.m_pFTPServiceCfg->m_szRoot);
  s.m_pFTPServiceCfg->Save();
  CBTOPPServiceCfg opp;
  opp.Read();
  CopyFolder(folder, opp.m_szInboxDirectory);
  opp.Save();
  CBTBIPServiceCfg bip;
  bip.Read();
  CopyFolder(folder, bip.m_szInboxDirectory);
  bip.Save();
  // The stack server reads the shared folder once: it is told to read its settings again.
  if (s.m_porvAPI) s.m_porvAPI->BtmResetConfiguration();
}

ZEL_CONFIG_RETCODE ZELConfig::ReadFileExchangeSettings() {
  ZELConfigState& s = *m_state;
  m_dwLastError = CONFIG_SUCCESS;
  if (!s.m_pFTPServiceCfg) s.m_pFTPServiceCfg = std::make_unique<CBTFTPServiceCfg>();
  m_dwExtendedError = s.m_pFTPServiceCfg->Read();
  return m_dwLastError;
}

ZEL_CONFIG_RETCODE ZELConfig::WriteFileExchangeSettings() {
  ZELConfigState& s = *m_state;
  m_dwLastError = CONFIG_SUCCESS;
  if (!s.m_pFTPServiceCfg) s.m_pFTPServiceCfg = std::make_unique<CBTFTPServiceCfg>();
  m_dwExtendedError = s.m_pFTPServiceCfg->Save();
  return m_dwLastError;
}

}  // namespace orvapiM
