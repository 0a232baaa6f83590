// Send-to targets: the "Installed" switch and the browser target's picture options.
#include "config/sendto_settings.h"

#include "config/settings_values.h"

using namespace zel::config;

// Keeps one small registry record per send-to target, under a key named after the target. The base
// class reads and writes the switch the targets share, and the browser target calls it first and
// then handles its two picture values.
CBTSendToCfg::CBTSendToCfg(LPCWSTR szTargetName) : CBTCfg(szTargetName, u"Software\\Veltrix\\BTConfig\\SendTo") {}

DWORD CBTSendToCfg::GetAll(HKEY hKey) {
  GetDwordValue(hKey, u"Installed", m_dwInstalled);
  return ERROR_SUCCESS;
}

DWORD CBTSendToCfg::PutAll(HKEY hKey) {
  PutDwordValue(hKey, u"Installed", m_dwInstalled);
  return ERROR_SUCCESS;
}

// Records of two different targets are equal when their switches match.
bool CBTSendToCfg::IsEqualCfg(const CBTSendToCfg& scCfg) const { return m_dwInstalled == scCfg.m_dwInstalled; }

// The key is left alone, so copying from another target takes over its switch without changing
// where this record is saved.
void CBTSendToCfg::CopyCfg(const CBTSendToCfg& scCfg) { m_dwInstalled = scCfg.m_dwInstalled; }

CBTSendToIExplorerCfg::CBTSendToIExplorerCfg() : CBTSendToCfg(u"InternetExplorer") {}

DWORD CBTSendToIExplorerCfg::GetAll(HKEY hKey) {
  CBTSendToCfg::GetAll(hKey);
  GetDwordValue(hKey, u"SendPictures", m_dwSendPictures);
  GetDwordValue(hKey, u"PromptForPictures", m_dwPromptForPictures);
  return ERROR_SUCCESS;
}

DWORD CBTSendToIExplorerCfg::PutAll(HKEY hKey) {
  CBTSendToCfg::PutAll(hKey);
  PutDwordValue(hKey, u"SendPictures", m_dwSendPictures);
  PutDwordValue(hKey, u"PromptForPictures", m_dwPromptForPictures);
  return ERROR_SUCCESS;
}
