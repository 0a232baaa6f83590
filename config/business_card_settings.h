// CBTBusinessCardCfg: one of the user's business cards, HKEY_CURRENT_USER
// "Software\Veltrix\BTConfig\BusinessCards" \ the card's number ("%04d").
#pragma once

#include "config/settings_base.h"
#include "platform/base/win_types.h"

inline constexpr size_t BUSINESS_CARD_INFO_CHARS = 1300;

class CBTBusinessCardCfg : public CBTCfg {
 public:
  // The card's number is parsed from the key name; 0 without a name.
  explicit CBTBusinessCardCfg(LPCWSTR szKeyName = nullptr);

  // Names an unnamed entry from the card's number ("%04d") first.
  DWORD Save() override;
  DWORD GetAll(HKEY hKey) override;
  DWORD PutAll(HKEY hKey) override;

  DWORD m_dwCardNumber = 0;
  DWORD m_dwPimID = 0;
  WCHAR m_szBusinessCardID[260] = {};
  WCHAR m_szName[260] = {};
  WCHAR m_szInfo[BUSINESS_CARD_INFO_CHARS] = {};
};

// Deletes "BusinessCards" below HKEY_CURRENT_USER "Software\Veltrix\BTConfig" with all its
// cards; false when the parent cannot be opened or the deletion fails.
bool DeleteBusinessCards();
