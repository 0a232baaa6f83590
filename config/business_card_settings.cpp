// The user's business cards.
#include "config/business_card_settings.h"

#include "config/settings_helpers.h"
#include "config/settings_names.h"
#include "config/settings_values.h"

using namespace zel::config;

// Stores a business card under a key named after its number and converts between the two: the
// constructor turns the name "0007" into 7, and Save turns 7 back into "0007" for an unnamed card.
// The number itself is not stored as a value.
CBTBusinessCardCfg::CBTBusinessCardCfg(LPCWSTR szKeyName)
    : CBTCfg(szKeyName, u"Software\\Veltrix\\BTConfig\\BusinessCards") {
  // The whole number: a four-digit read would turn "10000" into card 1000.
  ParseDecimal(m_szKeyName, m_dwCardNumber);
}

DWORD CBTBusinessCardCfg::Save() {
  // The name has to be set before the base Save runs; a card that already has one keeps it, even
  // if m_dwCardNumber was changed since.
  if (m_szKeyName[0] == u'\0') SetKeyName(FormatEntryNumber(m_dwCardNumber).c_str());
  return CBTCfg::Save();
}

DWORD CBTBusinessCardCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetDwordValue(hKey, u"PimID", m_dwPimID);
  result += GetWideText(hKey, u"BusinessCardID", m_szBusinessCardID);
  result += GetWideText(hKey, u"Name", m_szName);
  result += GetWideText(hKey, u"Info", m_szInfo);
  return result.code();
}

DWORD CBTBusinessCardCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutDwordValue(hKey, u"PimID", m_dwPimID);
  result += PutWideString(hKey, u"BusinessCardID", m_szBusinessCardID);
  result += PutWideString(hKey, u"Name", m_szName);
  result += PutWideString(hKey, u"Info", m_szInfo);
  return result.code();
}

bool DeleteBusinessCards() {
  return DeleteCfgKeyTree(u"BusinessCards", u"Software\\Veltrix\\BTConfig", HKEY_CURRENT_USER, KEY_READ) ==
         ERROR_SUCCESS;
}
