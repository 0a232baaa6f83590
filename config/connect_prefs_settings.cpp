// The connection prompts.
#include "config/connect_prefs_settings.h"

#include "config/general_settings.h"
#include "config/settings_level_group.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// Binds each prompt setting to a registry value of the same name, so the value list is the single
// place that ties the two together. PREFS_DWORD(AVPromptForClose) yields the value name
// "AVPromptForClose" and the member m_dwAVPromptForClose, which means that renaming a member also
// renames its stored value.
#define PREFS_DWORD(name) DwordValue(u"" #name, m_dw##name)

CBTConnectPrefsCfg::CBTConnectPrefsCfg() : CBTCfg(u"ConnectPrefs", kBTConfigKeyPath) {}

CfgValueList CBTConnectPrefsCfg::Values() const {
  return {
      PREFS_DWORD(SPPPromptForClose),     PREFS_DWORD(DUNPromptForClose),     PREFS_DWORD(LAPPromptForClose),
      PREFS_DWORD(FAXPromptForClose),     PREFS_DWORD(HSPPromptForClose),     PREFS_DWORD(AVPromptForClose),
      PREFS_DWORD(HAGPromptForClose),     PREFS_DWORD(HIDPromptForClose),     PREFS_DWORD(SPPPromptForConnected),
      PREFS_DWORD(DUNPromptForConnected), PREFS_DWORD(LAPPromptForConnected), PREFS_DWORD(FAXPromptForConnected),
      PREFS_DWORD(HSPPromptForConnected), PREFS_DWORD(AVPromptForConnected),  PREFS_DWORD(HAGPromptForConnected),
      PREFS_DWORD(HIDPromptForConnected),
  };
}

#undef PREFS_DWORD

CFG_DEFINE_VALUE_IO(CBTConnectPrefsCfg)
