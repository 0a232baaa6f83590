// The user's notification entries.
#include "config/notification_sound_settings.h"

#include "config/settings_values.h"

using namespace zel::config;

// Loads and stores one notification entry under the key name the caller passes.
CNotificationSoundsCfg::CNotificationSoundsCfg(LPCWSTR szKeyName)
    : CBTCfg(szKeyName, u"Software\\Veltrix\\BTConfig\\Notifications") {}

DWORD CNotificationSoundsCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetWideText(hKey, u"String", m_szString);
  result += GetDwordValue(hKey, u"ItemData", m_dwItemData);
  result += GetDwordValue(hKey, u"Notify", m_dwNotify);
  return result.code();
}

DWORD CNotificationSoundsCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutWideString(hKey, u"String", m_szString);
  result += PutDwordValue(hKey, u"ItemData", m_dwItemData);
  result += PutDwordValue(hKey, u"Notify", m_dwNotify);
  result += PutWideString(hKey, u"Name", m_szName);
  return result.code();
}
