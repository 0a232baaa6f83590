// The texts of the recovery screens shown when the radio or an input device needs help:
// HKEY_CURRENT_USER "Software\Veltrix\BTConfig\RecoveryScreens".
#pragma once

#include "config/settings_base.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

inline constexpr size_t RECOVERY_TEXT_CHARS = 260;

// Every operation leaves a line in the debug output first.
class CBTRecoveryScreenCfg : public CBTCfg {
 public:
  CBTRecoveryScreenCfg();

  DWORD Read() override;
  DWORD Save() override;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  zel::config::CfgValueList Values() const;

  WCHAR m_szComputer[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szStandardKeyboard[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szStandardMouse[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szStandardKeyboardAndMouse[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szStandardMouseFailedParing[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szStandardKeyboardFailedParing[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szZeroTouchKeyboard[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szZeroTouchMouse[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szZeroTouchKeyboardAndMouse[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szZeroTouchMouseFailedPairing[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szZeroTouchKeyboardFailedPairing[RECOVERY_TEXT_CHARS] = {};
  WCHAR m_szAnimateForSearching[RECOVERY_TEXT_CHARS] = {};
};
