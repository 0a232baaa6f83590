// CNotificationSoundsCfg: one notification entry of the user, HKEY_CURRENT_USER
// "Software\Veltrix\BTConfig\Notifications" \ the given name (for example a device address).
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

class CNotificationSoundsCfg : public CBTCfg {
 public:
  explicit CNotificationSoundsCfg(LPCWSTR szKeyName);

  // "String" (an existing empty value clears the field, a missing one keeps it), "ItemData"
  // and "Notify". "Name" is not read.
  DWORD GetAll(HKEY hKey) override;
  // "String", "ItemData", "Notify", then "Name".
  DWORD PutAll(HKEY hKey) override;

  WCHAR m_szString[260] = {};
  DWORD m_dwItemData = 0;
  DWORD m_dwNotify = 0;  // bit 0: audio, bit 1: video
  WCHAR m_szName[260] = {};
};
