// The proximity-lock record.
#include "config/proximity_settings.h"

#include <cstdint>

#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// An 8-bit field changes only when its value was read and the number fits the field, so a
// stray large number never wraps into a plausible threshold.
DWORD GetSignedByte(HKEY hKey, LPCWSTR szName, signed char& cField, bool fNegate) {
  constexpr DWORD kUnset = 0x80000000u;  // no 8-bit value maps to it either way
  DWORD stored = kUnset;
  const DWORD rc = GetDwordValue(hKey, szName, stored);
  if (stored == kUnset) return rc;
  long long value = static_cast<std::int32_t>(stored);
  if (fNegate) value = -value;
  if (value >= -128 && value <= 127) cField = static_cast<signed char>(value);
  return rc;
}

}  // namespace

CBTProximityCfg::CBTProximityCfg(LPCWSTR szKeyName, LPCWSTR szKeyPath) : CBTCfg(szKeyName, szKeyPath) {}

// Binds registry names to members, one list for both GetAll and PutAll. The order matters, because
// PutAll reaches "enable_unlock" by its index, 1.
CfgValueList CBTProximityCfg::Values() const {
  return {
      DwordValue(u"enabled", m_dwEnabled),
      DwordValue(u"enable_unlock", m_dwEnableUnlock),
      DwordValue(u"show_warning", m_dwShowWarning),
      BinaryValue(u"device", m_abDevice),
      DwordValue(u"SliderLow", m_dwSliderLow),
      DwordValue(u"SliderHigh", m_dwSliderHigh),
      DwordValue(u"SliderInit", m_dwSliderInit),
      DwordValue(u"PageTimeout", m_dwPageTimeout, kCfgReadOnly),
      DwordValue(u"PageTimeLimit", m_dwPageTimeLimit, kCfgReadOnly),
      DwordValue(u"MonitorRssi", m_dwMonitorRssi, kCfgReadOnly),
      DwordValue(u"EnablePowerSave", m_dwEnablePowerSave),
  };
}

DWORD CBTProximityCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetCfgValues(hKey, Values());
  const struct {
    LPCWSTR szName;
    signed char& cField;
    bool fNegate;
  } bytes[] = {
      {u"RssiAwayHigh", m_cRssiAwayHigh, true},
      {u"RssiAwayMedium", m_cRssiAwayMedium, true},
      {u"RssiAwayLow", m_cRssiAwayLow, true},
      {u"RssiNearHigh", m_cRssiNearHigh, true},
      {u"RssiNearMedium", m_cRssiNearMedium, true},
      {u"RssiNearLow", m_cRssiNearLow, true},
      {u"BackInRange", m_cBackInRange, false},
      {u"AwayFarOffset", m_cAwayFarOffset, false},
      {u"AwayMediumOffset", m_cAwayMediumOffset, false},
      {u"AwayCloseOffset", m_cAwayCloseOffset, false},
      {u"NearOffsetFar", m_cNearOffsetFar, false},
      {u"NearOffsetMedium", m_cNearOffsetMedium, false},
      {u"NearOffsetClose", m_cNearOffsetClose, false},
  };
  for (const auto& b : bytes) result += GetSignedByte(hKey, b.szName, b.cField, b.fNegate);
  return result.code();
}

DWORD CBTProximityCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  CfgValueList values = Values();
  // "enable_unlock" is written only by a caller that was allowed to change it.
  if (!m_fAllowUnlockWrite) values[1].fFlags |= kCfgReadOnly;
  result += PutCfgValues(hKey, values);
  return result.code();
}

DWORD CBTProximityCfg::ReadSliders() {
  if (m_fKeyInvalid) return ERROR_INVALID_NAME;
  HKEY hKey = nullptr;
  const LSTATUS rc = RegOpenKeyExW(m_hBaseKey, FullKeyPath().c_str(), 0, CfgReadAccess(), &hKey);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  zel::config::CfgResult result;
  result += GetDwordValue(hKey, u"SliderLow", m_dwSliderLow);
  result += GetDwordValue(hKey, u"SliderHigh", m_dwSliderHigh);
  result += GetDwordValue(hKey, u"SliderInit", m_dwSliderInit);
  RegCloseKey(hKey);
  return result.code();
}
