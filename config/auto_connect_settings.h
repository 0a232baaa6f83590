// The auto-connect list: "Software\Veltrix\BTConfig\AutoConnect" \ the entry's number
// ("%4.4d"), one service of one device to connect to by itself, kept in both hives.
#pragma once

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/settings_base.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR kAutoConnectKeyPath[] = u"Software\\Veltrix\\BTConfig\\AutoConnect";

class CBTAutoConnect : public CBTCfg {
 public:
  explicit CBTAutoConnect(DWORD dwEntryNumber);

  // Saves under the object's root (HKEY_CURRENT_USER unless set); when that succeeds, the
  // root becomes HKEY_LOCAL_MACHINE and the entry is saved there too. The result of the last
  // save made.
  DWORD Save() override;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  zel::config::CfgValueList Values() const;

  DWORD m_dwEntryNumber;
  WCHAR m_szServiceName[260] = {};
  BYTE m_abBDAddress[BD_ADDR_LEN] = {};
  BYTE m_abBDDevClass[DEV_CLASS_LEN] = {};
  char m_szBDName[BD_NAME_LEN] = {};  // stored typed REG_SZ, yet as the name's bytes and one NUL
  DWORD m_dwUUID = 0;
  DWORD m_dwSecurityID = 0;
  DWORD m_dwSecurityLevel = 0;
  DWORD m_dwMTU = 0;
  GUID m_guidClassID = {};
  DWORD m_dwUseMsDevice = 0;
};
