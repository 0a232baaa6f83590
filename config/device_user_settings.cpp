// CBTDevPerUserCfg: per-user OBEX authentication values and the trust mask of a device.
#include "config/device_user_settings.h"

#include <cstring>

#include "config/settings_text.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Handles one device's per-user record in two separate ways. GetAll and PutAll move the
// authentication texts and AutoAuthorize through a key the caller has opened, while
// ReadTrustedMask and SaveTrustedMask open the record themselves and touch only the mask. The
// constructor turns the key name into m_bdAddr and sets m_fKeyInvalid when that fails; both mask
// methods test that flag before they build a path from the address. IsTrusted runs the same read
// on a temporary object.
constexpr WCHAR kTrustedMaskValue[] = u"TrustedMaskUser";

// The texts are stored at their full width; everything after the NUL is zeroed first, so
// no earlier, longer text (a former password) survives in the padding.
template <size_t N>
DWORD PutFullWidthText(HKEY hKey, LPCWSTR szName, const WCHAR (&field)[N]) {
  WCHAR padded[N] = {};
  std::memcpy(padded, field, FieldLength(field, N - 1) * sizeof(WCHAR));
  return PutBinaryValue(hKey, szName, padded, sizeof(padded));
}

}  // namespace

CBTDevPerUserCfg::CBTDevPerUserCfg(LPCWSTR szAddress) : CBTCfg(szAddress, kDevicesKeyPath) {
  // A null or empty name is no error: the address stays zero until a caller fills m_bdAddr, and
  // Save then forms the name from it.
  if (szAddress != nullptr && szAddress[0] != 0 && !ParseDeviceAddress(szAddress, m_bdAddr)) m_fKeyInvalid = true;
}

DWORD CBTDevPerUserCfg::Save() {
  if (m_szKeyName[0] == 0) SetKeyName(FormatDeviceAddress(m_bdAddr).c_str());
  return CBTCfg::Save();
}

DWORD CBTDevPerUserCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetWideText(hKey, u"OAPPAuthenticationUserId", m_szOAPPAuthenticationUserId);
  result += GetWideText(hKey, u"OAPPAuthenticationPassword", m_szOAPPAuthenticationPassword);
  result += GetDwordValue(hKey, u"AutoAuthorize", m_dwAutoAuthorize);
  return result.code();
}

DWORD CBTDevPerUserCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutFullWidthText(hKey, u"OAPPAuthenticationUserId", m_szOAPPAuthenticationUserId);
  result += PutFullWidthText(hKey, u"OAPPAuthenticationPassword", m_szOAPPAuthenticationPassword);
  result += PutDwordValue(hKey, u"AutoAuthorize", m_dwAutoAuthorize);
  return result.code();
}

// Uses the address bytes and not the key name, so the mask can be read or saved before Save has
// formed a name.
WString CBTDevPerUserCfg::RecordPath() const {
  WString path(m_szKeyPath, FieldLength(m_szKeyPath, CFG_KEY_CHARS));
  return path + u'\\' + FormatDeviceAddress(m_bdAddr);
}

DWORD CBTDevPerUserCfg::ReadTrustedMask() {
  if (m_fKeyInvalid) return ERROR_INVALID_NAME;
  HKEY hKey = nullptr;
  const LSTATUS rc = RegOpenKeyExW(m_hBaseKey, RecordPath().c_str(), 0, CfgReadAccess(), &hKey);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  // A missing or malformed value leaves the mask as it was, like every other field.
  BYTE mask[sizeof(ULONGLONG)];
  for (size_t i = 0; i < sizeof(mask); ++i) mask[i] = static_cast<BYTE>(m_ullTrustedMask >> (8 * i));
  const DWORD read = GetFixedBinaryValue(hKey, kTrustedMaskValue, mask, sizeof(mask));
  RegCloseKey(hKey);
  if (read != ERROR_SUCCESS) return read;
  ULONGLONG value = 0;
  for (size_t i = sizeof(mask); i-- > 0;) value = value << 8 | mask[i];  // stored little-endian
  m_ullTrustedMask = value;
  return ERROR_SUCCESS;
}

DWORD CBTDevPerUserCfg::SaveTrustedMask(ULONGLONG ullMask) {
  if (m_fKeyInvalid) return ERROR_INVALID_NAME;
  HKEY hKey = nullptr;
  const LSTATUS rc = RegCreateKeyExW(m_hBaseKey, RecordPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     CfgWriteAccess(), nullptr, &hKey, nullptr);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  // The object takes the new mask once the key is open, whatever the write below returns.
  m_ullTrustedMask = ullMask;
  BYTE mask[sizeof(ULONGLONG)];
  for (size_t i = 0; i < sizeof(mask); ++i) mask[i] = static_cast<BYTE>(ullMask >> (8 * i));
  const LSTATUS written = RegSetValueExW(hKey, kTrustedMaskValue, 0, REG_BINARY, mask, sizeof(mask));
  RegCloseKey(hKey);
  return static_cast<DWORD>(written);
}

bool CBTDevPerUserCfg::IsTrusted(const BYTE* pbAddress) {
  if (pbAddress == nullptr) return false;
  CBTDevPerUserCfg record(FormatDeviceAddress(pbAddress).c_str());
  if (record.ReadTrustedMask() != ERROR_SUCCESS) return false;
  // Both 32-bit halves must be 0xFFFFFFFF. A record without a stored mask keeps the initial 0 and
  // is therefore not trusted.
  return IsAllOnesMask(static_cast<DWORD>(record.m_ullTrustedMask), static_cast<DWORD>(record.m_ullTrustedMask >> 32));
}
