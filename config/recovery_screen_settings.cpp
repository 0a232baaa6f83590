// The recovery screens' texts.
#include "config/recovery_screen_settings.h"

#include "config/general_settings.h"
#include "config/settings_debug.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// Loads and stores a fixed set of wide texts through one binding list that serves both directions.
// The macro forms the registry name and the member from one word, so RECOVERY_TEXT(Computer) binds
// "Computer" to m_szComputer, and the spelling of each word, "Paring" included, is part of the
// stored format. Read and Save only trace and hand over to the base class, while GetAll and PutAll
// move the list through a key that is already open.
#define RECOVERY_TEXT(name) WideStringValue(u"" #name, m_sz##name)

CBTRecoveryScreenCfg::CBTRecoveryScreenCfg() : CBTCfg(u"RecoveryScreens", kBTConfigKeyPath) {
  CfgDebugPrint("Constructing CBTRecoveryScreenCfg object");
}

// A new text needs a member in the header and a row here; GetAll and PutAll then both pick it up.
CfgValueList CBTRecoveryScreenCfg::Values() const {
  return {
      RECOVERY_TEXT(Computer),
      RECOVERY_TEXT(StandardKeyboard),
      RECOVERY_TEXT(StandardMouse),
      RECOVERY_TEXT(StandardKeyboardAndMouse),
      RECOVERY_TEXT(StandardMouseFailedParing),
      RECOVERY_TEXT(StandardKeyboardFailedParing),
      RECOVERY_TEXT(ZeroTouchKeyboard),
      RECOVERY_TEXT(ZeroTouchMouse),
      RECOVERY_TEXT(ZeroTouchKeyboardAndMouse),
      RECOVERY_TEXT(ZeroTouchMouseFailedPairing),
      RECOVERY_TEXT(ZeroTouchKeyboardFailedPairing),
      RECOVERY_TEXT(AnimateForSearching),
  };
}

#undef RECOVERY_TEXT

DWORD CBTRecoveryScreenCfg::Read() {
  CfgDebugPrint("Calling CBTRecoveryScreenCfg Read");
  return CBTCfg::Read();
}

DWORD CBTRecoveryScreenCfg::Save() {
  CfgDebugPrint("Calling CBTRecoveryScreenCfg Save");
  return CBTCfg::Save();
}

DWORD CBTRecoveryScreenCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  CfgDebugPrint("Calling CBTRecoveryScreenCfg GetAll");
  result += GetCfgValues(hKey, Values());
  return result.code();
}

DWORD CBTRecoveryScreenCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  CfgDebugPrint("Calling CBTRecoveryScreenCfg PutAll");
  result += PutCfgValues(hKey, Values());
  return result.code();
}
