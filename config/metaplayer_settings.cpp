// The media player's dialog positions.
#include "config/metaplayer_settings.h"

#include "config/general_settings.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// Binds eight dialog numbers to registry values through one list, Values(), which comparing and
// copying share. The macro makes the value name from the field name: SDLG_LEFT pairs "SDLG_LEFT"
// with m_dwSDLG_LEFT.
#define PLAYER_DWORD(name) DwordValue(u"" #name, m_dw##name)

CBTMetaPlayerCfg::CBTMetaPlayerCfg() : CBTCfg(u"Metaplayer", kBTConfigKeyPath) {}

// Renaming a field, even VDLG_BTTOM, would also rename its stored value.
CfgValueList CBTMetaPlayerCfg::Values() const {
  return {PLAYER_DWORD(SDLG_LEFT), PLAYER_DWORD(SDLG_TOP),   PLAYER_DWORD(SDLG_SETTING), PLAYER_DWORD(VDLG_LEFT),
          PLAYER_DWORD(VDLG_TOP),  PLAYER_DWORD(VDLG_RIGHT), PLAYER_DWORD(VDLG_BTTOM),   PLAYER_DWORD(VDLG_SETTING)};
}

#undef PLAYER_DWORD

CFG_DEFINE_VALUE_IO(CBTMetaPlayerCfg)

bool CBTMetaPlayerCfg::IsEqualCfg(const CBTMetaPlayerCfg& scCfg) const {
  return CfgValuesEqual(Values(), scCfg.Values());
}

void CBTMetaPlayerCfg::CopyCfg(const CBTMetaPlayerCfg& scCfg) { CopyCfgValues(Values(), scCfg.Values()); }
