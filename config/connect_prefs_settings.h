// Whether the user is asked before a connection of each kind is closed, and told when it is
// made: HKEY_CURRENT_USER "Software\Veltrix\BTConfig\ConnectPrefs".
#pragma once

#include "config/settings_base.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

class CBTConnectPrefsCfg : public CBTCfg {
 public:
  CBTConnectPrefsCfg();

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  zel::config::CfgValueList Values() const;

  DWORD m_dwSPPPromptForClose = 1;
  DWORD m_dwDUNPromptForClose = 1;
  DWORD m_dwLAPPromptForClose = 1;
  DWORD m_dwFAXPromptForClose = 1;
  DWORD m_dwHSPPromptForClose = 1;
  DWORD m_dwAVPromptForClose = 1;
  DWORD m_dwHAGPromptForClose = 1;
  DWORD m_dwHIDPromptForClose = 1;
  DWORD m_dwSPPPromptForConnected = 1;
  DWORD m_dwDUNPromptForConnected = 1;
  DWORD m_dwLAPPromptForConnected = 1;
  DWORD m_dwFAXPromptForConnected = 1;
  DWORD m_dwHSPPromptForConnected = 1;
  DWORD m_dwAVPromptForConnected = 1;
  DWORD m_dwHAGPromptForConnected = 1;
  DWORD m_dwHIDPromptForConnected = 1;
};
