// Remote access phone book: the entries of the default phone book with their properties and
// stored credentials, and the records RAS passes them in. Entries live for the process.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"
#include "platform/ras/ras.h"

inline constexpr size_t RAS_MaxAreaCode = 10;
inline constexpr size_t RAS_MaxPhoneNumber = 128;
inline constexpr size_t RAS_MaxCallbackNumber = RAS_MaxPhoneNumber;
inline constexpr size_t RAS_MaxPadType = 32;
inline constexpr size_t RAS_MaxX25Address = 200;
inline constexpr size_t RAS_MaxFacilities = 200;
inline constexpr size_t RAS_MaxUserData = 200;
inline constexpr size_t RAS_MaxDnsSuffix = 256;
inline constexpr size_t UNLEN = 256;
inline constexpr size_t PWLEN = 256;
inline constexpr size_t DNLEN = 15;

inline constexpr DWORD ERROR_CANNOT_OPEN_PHONEBOOK = 621;
inline constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;

// dwfOptions
inline constexpr DWORD RASEO_IpHeaderCompression = 0x00000008;
inline constexpr DWORD RASEO_RemoteDefaultGateway = 0x00000010;
inline constexpr DWORD RASEO_TerminalBeforeDial = 0x00000040;
inline constexpr DWORD RASEO_TerminalAfterDial = 0x00000080;
inline constexpr DWORD RASEO_ModemLights = 0x00000100;
inline constexpr DWORD RASEO_SwCompression = 0x00000200;
inline constexpr DWORD RASEO_UseLogonCredentials = 0x00004000;
inline constexpr DWORD RASEO_PreviewPhoneNumber = 0x00200000;
inline constexpr DWORD RASEO_PreviewUserPw = 0x01000000;
inline constexpr DWORD RASEO_PreviewDomain = 0x02000000;
inline constexpr DWORD RASEO_ShowDialingProgress = 0x04000000;
// dwfOptions2
inline constexpr DWORD RASEO2_DontUseRasCredentials = 0x00000008;
inline constexpr DWORD RASNP_Ip = 0x00000004;
inline constexpr DWORD RASFP_Ppp = 0x00000001;
inline constexpr DWORD RASET_Phone = 1;
inline constexpr DWORD RASET_Direct = 3;
inline constexpr DWORD ET_Optional = 3;
inline constexpr char16_t RASDT_Modem[] = u"modem";
inline constexpr char16_t RASDT_Serial[] = u"SERIAL";

// RASCREDENTIALSW dwMask
inline constexpr DWORD RASCM_UserName = 0x00000001;
inline constexpr DWORD RASCM_Password = 0x00000002;
inline constexpr DWORD RASCM_Domain = 0x00000004;

#pragma pack(push, 4)
struct RASIPADDR {
  BYTE a, b, c, d;
};
struct RASIPV6ADDR {
  BYTE bytes[16];
};

struct RASENTRYW {
  DWORD dwSize;
  DWORD dwfOptions;
  DWORD dwCountryID;
  DWORD dwCountryCode;
  WCHAR szAreaCode[RAS_MaxAreaCode + 1];
  WCHAR szLocalPhoneNumber[RAS_MaxPhoneNumber + 1];
  DWORD dwAlternateOffset;
  RASIPADDR ipaddr;
  RASIPADDR ipaddrDns;
  RASIPADDR ipaddrDnsAlt;
  RASIPADDR ipaddrWins;
  RASIPADDR ipaddrWinsAlt;
  DWORD dwFrameSize;
  DWORD dwfNetProtocols;
  DWORD dwFramingProtocol;
  WCHAR szScript[MAX_PATH];
  WCHAR szAutodialDll[MAX_PATH];
  WCHAR szAutodialFunc[MAX_PATH];
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szX25PadType[RAS_MaxPadType + 1];
  WCHAR szX25Address[RAS_MaxX25Address + 1];
  WCHAR szX25Facilities[RAS_MaxFacilities + 1];
  WCHAR szX25UserData[RAS_MaxUserData + 1];
  DWORD dwChannels;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwSubEntries;
  DWORD dwDialMode;
  DWORD dwDialExtraPercent;
  DWORD dwDialExtraSampleSeconds;
  DWORD dwHangUpExtraPercent;
  DWORD dwHangUpExtraSampleSeconds;
  DWORD dwIdleDisconnectSeconds;
  DWORD dwType;
  DWORD dwEncryptionType;
  DWORD dwCustomAuthKey;
  GUID guidId;
  WCHAR szCustomDialDll[MAX_PATH];
  DWORD dwVpnStrategy;
  // The shorter record ends here.
  DWORD dwfOptions2;
  DWORD dwfOptions3;
  WCHAR szDnsSuffix[RAS_MaxDnsSuffix];
  DWORD dwTcpWindowSize;
  WCHAR szPrerequisitePbk[MAX_PATH];
  WCHAR szPrerequisiteEntry[RAS_MaxEntryName + 1];
  DWORD dwRedialCount;
  DWORD dwRedialPause;
  RASIPV6ADDR ipv6addrDns;
  RASIPV6ADDR ipv6addrDnsAlt;
  DWORD dwIPv4InterfaceMetric;
  DWORD dwIPv6InterfaceMetric;
};

struct RASCREDENTIALSW {
  DWORD dwSize;
  DWORD dwMask;
  WCHAR szUserName[UNLEN + 1];
  WCHAR szPassword[PWLEN + 1];
  WCHAR szDomain[DNLEN + 1];
};

struct RASENTRYNAMEW {
  DWORD dwSize;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  DWORD dwFlags;
  WCHAR szPhonebookPath[MAX_PATH + 1];
};

struct RASDIALPARAMSW {
  DWORD dwSize;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  WCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
  WCHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
  WCHAR szUserName[UNLEN + 1];
  WCHAR szPassword[PWLEN + 1];
  WCHAR szDomain[DNLEN + 1];
  DWORD dwSubEntry;
  ULONG_PTR dwCallbackId;
};
#pragma pack(pop)

// The shorter entry record ends with dwVpnStrategy, the longer with dwIPv6InterfaceMetric.
inline constexpr DWORD kRasEntryShortSize = 4048;
inline constexpr DWORD kRasEntryLongSize = 5656;
static_assert(sizeof(RASENTRYW) == kRasEntryLongSize);
static_assert(offsetof(RASENTRYW, dwfOptions) == 4);
static_assert(offsetof(RASENTRYW, szLocalPhoneNumber) == 38);
static_assert(offsetof(RASENTRYW, szDeviceType) == 1892);
static_assert(offsetof(RASENTRYW, szDeviceName) == 1926);
static_assert(offsetof(RASENTRYW, dwType) == 3496);
static_assert(offsetof(RASENTRYW, dwEncryptionType) == 3500);
static_assert(offsetof(RASENTRYW, dwfOptions2) == kRasEntryShortSize);
static_assert(offsetof(RASENTRYW, dwRedialCount) == 5608);
static_assert(sizeof(RASCREDENTIALSW) == 1068);
static_assert(sizeof(RASENTRYNAMEW) == 1048);
static_assert(sizeof(RASDIALPARAMSW) == 2108);

// lpRasEntry's dwSize is either record size (ERROR_INVALID_SIZE otherwise). No buffer, or a
// *lpdwEntryInfoSize smaller than the longer record: ERROR_BUFFER_TOO_SMALL with that size.
// An entry not in the phone book: ERROR_CANNOT_FIND_PHONEBOOK_ENTRY. Device information is
// not kept: *lpdwDeviceInfoSize becomes 0.
DWORD RasGetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, RASENTRYW* lpRasEntry,
                             LPDWORD lpdwEntryInfoSize, LPBYTE lpbDeviceInfo, LPDWORD lpdwDeviceInfoSize);
// Creates or replaces the entry with the record's first dwSize bytes (a shorter record leaves
// the longer one's fields zero). ERROR_INVALID_SIZE for another size or dwEntryInfoSize below
// it; ERROR_INVALID_NAME for an empty name or one of more than RAS_MaxEntryName characters;
// ERROR_INVALID_PARAMETER when the phone number, device type or device name holds a control
// character, which would reach the modem's command line.
DWORD RasSetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, const RASENTRYW* lpRasEntry,
                             DWORD dwEntryInfoSize, LPBYTE lpbDeviceInfo, DWORD dwDeviceInfoSize);
// The entry names in creation order; lprasentryname[0].dwSize must be sizeof(RASENTRYNAMEW).
// ERROR_BUFFER_TOO_SMALL with the size needed and the count when they do not fit.
DWORD RasEnumEntriesW(LPCWSTR reserved, LPCWSTR lpszPhonebook, RASENTRYNAMEW* lprasentryname, LPDWORD lpcb,
                      LPDWORD lpcEntries);
// The stored credentials of the fields dwMask asks for; dwMask becomes the fields stored.
DWORD RasGetCredentialsW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, RASCREDENTIALSW* lpCredentials);
// Stores (fClearCredentials FALSE) or forgets the fields dwMask names.
DWORD RasSetCredentialsW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, const RASCREDENTIALSW* lpCredentials,
                         BOOL fClearCredentials);
// The entry's phone number and stored user name and password; *lpfPassword tells whether a
// password is stored.
DWORD RasGetEntryDialParamsW(LPCWSTR lpszPhonebook, RASDIALPARAMSW* lprasdialparams, BOOL* lpfPassword);

namespace zel::ras {

// Whether the text holds a control character (below 0x20, or 0x7F).
bool HasControlCharacter(const char16_t* text, size_t maxChars);
// The entry's stored properties and credentials, for the dialling code of this layer.
struct StoredEntry {
  RASENTRYW entry{};
  RASCREDENTIALSW credentials{};
};
bool FindEntry(const std::u16string& name, StoredEntry* out);
// An empty phone book (tests).
void ResetPhoneBook();

}  // namespace zel::ras
