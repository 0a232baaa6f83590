// Send-to targets: the "Installed" switch and the browser target's picture options.
#include "config/sendto_settings.h"

#include "config/settings_values.h"

using namespace zel::config;

// Keeps one small registry record per send-to target, under a key named after the target. The base
// class reads and writes the switch the targets share, and the browser target calls it first and
// then handles its two picture values.
CBTSendToCfg::CBTSendToCfg(LPCWSTR szTargetName) : CBTCfg(szTargetName, u"Software\\Veltrix\\BTConfig\\SendTo") {}

DWORD CBTSendToCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetDwordValue(hKey, u"Installed", m_dwInstalled);
  return result.code();
}

DWORD CBTSendToCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutDwordValue(hKey, u"Installed", m_dwInstalled);
  return result.code();
}

// Records of two different targets are equal when their switches match.
bool CBTSendToCfg::IsEqualCfg(const CBTSendToCfg& scCfg) const { return m_dwInstalled == scCfg.m_dwInstalled; }

// The key is left alone, so copying from another target takes over its switch without changing
// where this record is saved.
void CBTSendToCfg::CopyCfg(const CBTSendToCfg& scCfg) { m_dwInstalled = scCfg.m_dwInstalled; }

CBTSendToIExplorerCfg::CBTSendToIExplorerCfg() : CBTSendToCfg(u"InternetExplorer") {}

DWORD CBTSendToIExplorerCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += CBTSendToCfg::GetAll(hKey);
  result += GetDwordValue(hKey, u"SendPictures", m_dwSendPictures);
  result += GetDwordValue(hKey, u"PromptForPictures", m_dwPromptForPictures);
  return result.code();
}

DWORD CBTSendToIExplorerCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += CBTSendToCfg::PutAll(hKey);
  result += PutDwordValue(hKey, u"SendPictures", m_dwSendPictures);
  result += PutDwordValue(hKey, u"PromptForPictures", m_dwPromptForPictures);
  return result.code();
}
