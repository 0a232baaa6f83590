// The user's notification entries.
#include "config/notification_sound_settings.h"

#include "config/settings_values.h"

using namespace zel::config;

// Loads and stores one notification entry under the key name the caller passes.
CNotificationSoundsCfg::CNotificationSoundsCfg(LPCWSTR szKeyName)
    : CBTCfg(szKeyName, u"Software\\Veltrix\\BTConfig\\Notifications") {}

DWORD CNotificationSoundsCfg::GetAll(HKEY hKey) {
  GetWideText(hKey, u"String", m_szString);
  GetDwordValue(hKey, u"ItemData", m_dwItemData);
  GetDwordValue(hKey, u"Notify", m_dwNotify);
  return ERROR_SUCCESS;
}

// "Name" is written from m_szName, which GetAll() leaves alone, so the caller must set it before
// saving or an empty name is written.
DWORD CNotificationSoundsCfg::PutAll(HKEY hKey) {
  PutWideString(hKey, u"String", m_szString);
  PutDwordValue(hKey, u"ItemData", m_dwItemData);
  PutDwordValue(hKey, u"Notify", m_dwNotify);
  PutWideString(hKey, u"Name", m_szName);
  return ERROR_SUCCESS;
}
