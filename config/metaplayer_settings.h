// Where the media player's two dialogs were last placed and how they were set:
// HKEY_CURRENT_USER "Software\Veltrix\BTConfig\Metaplayer".
#pragma once

#include "config/settings_base.h"
#include "config/settings_level_group.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

class CBTMetaPlayerCfg : public CBTCfg {
 public:
  CBTMetaPlayerCfg();
  CBTMetaPlayerCfg(const CBTMetaPlayerCfg& scCfg) = default;

  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;
  // The eight values (not the key).
  CFG_LEVEL_GROUP(CBTMetaPlayerCfg, CBTCfg)

  zel::config::CfgValueList Values() const;

  DWORD m_dwSDLG_LEFT = 0;
  DWORD m_dwSDLG_TOP = 0;
  DWORD m_dwSDLG_SETTING = 0;
  DWORD m_dwVDLG_LEFT = 0;
  DWORD m_dwVDLG_TOP = 0;
  DWORD m_dwVDLG_RIGHT = 0;
  DWORD m_dwVDLG_BTTOM = 0;
  DWORD m_dwVDLG_SETTING = 2;
};
