// The proximity lock: whether the computer locks when a chosen device moves away, and the
// signal-strength thresholds that decide it. Where it is stored is given by its user.
#pragma once

#include "config/device_address.h"
#include "config/settings_base.h"
#include "config/settings_value_bindings.h"
#include "platform/base/win_types.h"

class CBTProximityCfg : public CBTCfg {
 public:
  CBTProximityCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath);

  DWORD GetAll(HKEY hKey) override;
  // Writes "enabled", "enable_unlock" (only while m_fAllowUnlockWrite is set), "show_warning",
  // "device", the three sliders and "EnablePowerSave"; the thresholds and offsets stay as stored.
  DWORD PutAll(HKEY hKey) override;
  // Reads only the three slider values of the entry; the error of the open, or 0.
  DWORD ReadSliders();

  zel::config::CfgValueList Values() const;

  DWORD m_dwEnabled = 0;
  DWORD m_dwEnableUnlock = 0;
  DWORD m_dwShowWarning = 0;
  BYTE m_abDevice[BD_ADDR_LEN] = {};
  DWORD m_dwSliderLow = 0;
  DWORD m_dwSliderHigh = 0;
  DWORD m_dwSliderInit = 0;
  // RSSI thresholds, stored as positive numbers and held negated (70 is -70 dBm).
  signed char m_cRssiAwayHigh = 0;
  signed char m_cRssiAwayMedium = 0;
  signed char m_cRssiAwayLow = 0;
  signed char m_cRssiNearHigh = 0;
  signed char m_cRssiNearMedium = 0;
  signed char m_cRssiNearLow = 0;
  // Held as stored.
  signed char m_cBackInRange = 0;
  signed char m_cAwayFarOffset = 0;
  signed char m_cAwayMediumOffset = 0;
  signed char m_cAwayCloseOffset = 0;
  signed char m_cNearOffsetFar = 0;
  signed char m_cNearOffsetMedium = 0;
  signed char m_cNearOffsetClose = 0;
  DWORD m_dwPageTimeout = 0;
  DWORD m_dwPageTimeLimit = 0;
  DWORD m_dwMonitorRssi = 0;
  DWORD m_dwEnablePowerSave = 0;
  bool m_fAllowUnlockWrite = false;  // not stored
};
