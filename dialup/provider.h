// The result of one provider lookup: the network id, whether it is a CDMA operator, and its
// access-point accounts in document order; and the memory of the account dialled last.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

// HKEY_CURRENT_USER "Software\Veltrix\PhoneIf" "LastDialedNameAPN" (8-bit REG_SZ).
inline constexpr char kPhoneIfKey[] = "Software\\Veltrix\\PhoneIf";
inline constexpr char kLastDialedNameAPN[] = "LastDialedNameAPN";

struct sProvider {
  struct sAccount {
    std::string APN;
    std::string login;     // may be empty
    std::string password;  // may be empty
    bool operator==(const sAccount&) const = default;
  };

  // Once a CDMA account is in, later ones are ignored (true); an absent or empty APN is
  // refused (false). The APN "CDMA" in any case marks the operator as CDMA.
  bool Add(LPCSTR pAPN, LPCSTR pUserName, LPCSTR pPassword);
  size_t GetSize() const { return accounts.size(); }
  void Clear();
  bool IsCDMA() const { return cdma; }

  // Stores the APN of account indx; an invalid index or an empty APN deletes the value.
  // Registry failures are silent.
  void saveLastDialedIndex(int indx) const;
  // The first account whose APN equals the stored one without regard to case, else -1.
  int loadLastDialedIndex() const;

  int id = 0;
  bool cdma = false;
  std::vector<sAccount> accounts;
};
