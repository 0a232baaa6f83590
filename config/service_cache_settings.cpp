// CBTServiceCacheCfg: cached service entries of a device, their lookup and numbering.
#include "config/service_cache_settings.h"

#include <cstring>
#include <set>

#include "config/settings_helpers.h"
#include "config/settings_iterators.h"
#include "config/settings_names.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// Keeps a cache of each device's services in the registry, one numbered subkey per service, and
// finds, names and deletes these entries. The constructors that take a service name call Locate,
// which walks the device's entries and settles the key name the object stands for. The free
// functions do their own walks by UUID and name. The walks build a CBTServiceCacheCfg from the
// address and subkey name, call Read on it and pass over entries that cannot be read. Locate
// ignores ASCII case in names, while the lookups and the removal compare them exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares byte by byte and folds only A to Z, so the bytes of other UTF-8 characters must be
// identical.
bool EqualsNoCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  // The loop stops at the end of the shorter text, so this holds only when both ended together.
  return *a == *b;
}

// An empty prefix matches any text, which is why Locate tests for an empty name before calling
// this.
bool BeginsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != 0; ++text, ++prefix)
    if (*text == 0 || AsciiLower(*text) != AsciiLower(*prefix)) return false;
  return true;
}

// Copies at most cbOut - 1 bytes and terminates, so a 4-byte buffer takes "abc" from "abcdef". A
// null text gives an empty string; a null or zero-sized buffer is left alone.
void CopyCut(const char* pszText, char* pszOut, size_t cbOut) {
  if (pszOut == nullptr || cbOut == 0) return;
  const size_t length = pszText != nullptr ? FieldLength(pszText, cbOut - 1) : 0;
  if (length != 0) std::memcpy(pszOut, pszText, length);
  pszOut[length] = 0;
}

// A subkey whose name is the plain "%d" form of a number, as entries are named.
bool IsEntryNumber(LPCWSTR szName, DWORD& dwNumber) {
  // Formatting the number back rejects other spellings: "007" is not the form of 7, so it does not
  // count as an entry number.
  return ParseDecimal(szName, dwNumber) && FormatDecimal(dwNumber) == szName;
}

// Walks the device's entries with dwUuid; pick(entry) answers the name to remember for it.
template <class Pick>
void WalkCachedNames(const BYTE* pbAddress, DWORD dwUuid, const char* pszName, char* pszOut, size_t cbOut,
                     Pick pick) {
  if (pszOut == nullptr || cbOut == 0) return;
  const char* given = pszName != nullptr ? pszName : "";
  char remembered[SERVICE_NAME_LEN] = {};
  bool anyWithUuid = false;
  CBTServiceCacheCfgIterator entries(pbAddress);
  WCHAR szSubKey[CFG_KEY_CHARS];
  while (entries.GetNext(szSubKey)) {
    CBTServiceCacheCfg entry(pbAddress, szSubKey);
    if (entry.Read() != ERROR_SUCCESS || entry.m_dwUUID != dwUuid) continue;
    const char* name = pick(entry);
    // A null answer passes the entry over and keeps the name remembered so far.
    if (name == nullptr) continue;
    // The picked pointer may lead into entry, which is destroyed at the end of this pass, so the
    // text is copied out.
    CopyCut(name, remembered, sizeof(remembered));
    anyWithUuid = true;
    // An exact name ends the walk. Without one, each later match overwrites the earlier, so the
    // last entry with the UUID wins.
    if (std::strcmp(entry.m_szServiceNameUTF8, given) == 0) break;
  }
  // The flag decides, not the text, because a remembered name may itself be empty.
  CopyCut(anyWithUuid ? remembered : given, pszOut, cbOut);
}

}  // namespace

// The constructors below that take arguments delegate here, so the base key is set before they do
// anything else.
CBTServiceCacheCfg::CBTServiceCacheCfg() { m_hBaseKey = HKEY_LOCAL_MACHINE; }

CBTServiceCacheCfg::CBTServiceCacheCfg(LPCWSTR szAddress, LPCWSTR szKeyName) : CBTServiceCacheCfg() {
  BYTE address[BD_ADDR_LEN];
  if (!ParseDeviceAddress(szAddress, address)) m_fKeyInvalid = true;
  SetAddress(address);
  if (!SetKeyName(szKeyName)) m_fKeyInvalid = true;
}

CBTServiceCacheCfg::CBTServiceCacheCfg(const BYTE* pbAddress, LPCWSTR szKeyName) : CBTServiceCacheCfg() {
  SetAddress(pbAddress);
  // A constructor has no result to return, so a refused name is recorded in the flag.
  if (!SetKeyName(szKeyName)) m_fKeyInvalid = true;
}

CBTServiceCacheCfg::CBTServiceCacheCfg(const BYTE* pbAddress, const char* pszServiceNameUTF8, DWORD dwUuid)
    : CBTServiceCacheCfg() {
  SetAddress(pbAddress);
  // Must be set before Locate, which compares entries with m_dwUUID.
  m_dwUUID = dwUuid;
  Locate(pszServiceNameUTF8, true);
}

CBTServiceCacheCfg::CBTServiceCacheCfg(const BYTE* pbAddress, const char* pszServiceNameUTF8, DWORD dwUuid,
                                       DWORD dwSecurity, DWORD dwDefaultConnection)
    : CBTServiceCacheCfg() {
  SetAddress(pbAddress);
  m_dwUUID = dwUuid;
  Locate(pszServiceNameUTF8, false);
  // Set after Locate, which resets both fields to 0 when its second argument is false.
  m_dwSecurity = dwSecurity;
  m_dwDefaultConnection = dwDefaultConnection;
}

// Sets the raw address, its text and the key path together, so the three agree.
void CBTServiceCacheCfg::SetAddress(const BYTE* pbAddress) {
  static constexpr BYTE kNoAddress[BD_ADDR_LEN] = {};
  // A null address becomes all zeros, which gives the copy and the formatting below something to
  // work on, while the flag marks the key as unusable.
  if (pbAddress == nullptr) {
    pbAddress = kNoAddress;
    m_fKeyInvalid = true;
  }
  std::memcpy(m_bdAddr, pbAddress, BD_ADDR_LEN);
  CopyWideField(m_szBdAddr, FormatDeviceAddress(m_bdAddr).c_str());
  CopyWideField(m_szKeyPath, DeviceKeyPath(m_bdAddr).c_str());
}

// Settles which subkey this object stands for, in one walk that gathers both the candidates and
// the numbers in use. It writes nothing to the registry. The member keeps the given name even when
// the entry found spells it differently, so a later PutAll stores the given spelling.
void CBTServiceCacheCfg::Locate(const char* pszServiceNameUTF8, bool fTakeSecurityFromEntry) {
  const char* given = pszServiceNameUTF8 != nullptr ? pszServiceNameUTF8 : "";
  CopyCut(given, m_szServiceNameUTF8, sizeof(m_szServiceNameUTF8));
  // An exact match (UUID and name ignoring case) wins over a name that only begins with the
  // given one; both need the UUID, so another service's entry is never taken over.
  WCHAR exact[CFG_KEY_CHARS] = {};
  WCHAR prefix[CFG_KEY_CHARS] = {};
  DWORD exactSecurity = 0, exactConnection = 0, prefixSecurity = 0, prefixConnection = 0;
  std::set<DWORD> used;
  CBTServiceCacheCfgIterator entries(m_bdAddr);
  WCHAR szSubKey[CFG_KEY_CHARS];
  while (entries.GetNext(szSubKey)) {
    DWORD number = 0;
    // Noted before the entry is read or its UUID compared, so the numbers of unreadable entries
    // and of other services are not handed out again.
    if (IsEntryNumber(szSubKey, number)) used.insert(number);
    CBTServiceCacheCfg entry(m_bdAddr, szSubKey);
    if (entry.Read() != ERROR_SUCCESS || entry.m_dwUUID != m_dwUUID) continue;
    if (EqualsNoCase(entry.m_szServiceNameUTF8, given)) {
      CopyWideField(exact, szSubKey);
      exactSecurity = entry.m_dwSecurity;
      exactConnection = entry.m_dwDefaultConnection;
      // Leaving early makes the set of used numbers incomplete, but it is consulted only when no
      // entry matched.
      break;
    }
    // Only the first such entry is kept: "Ser" finds "Serial Port". An empty name is excluded
    // because it would begin every name.
    if (prefix[0] == 0 && given[0] != 0 && BeginsWithNoCase(entry.m_szServiceNameUTF8, given)) {
      CopyWideField(prefix, szSubKey);
      prefixSecurity = entry.m_dwSecurity;
      prefixConnection = entry.m_dwDefaultConnection;
    }
  }
  if (exact[0] != 0 || prefix[0] != 0) {
    const bool isExact = exact[0] != 0;
    SetKeyName(isExact ? exact : prefix);
    m_dwSecurity = fTakeSecurityFromEntry ? (isExact ? exactSecurity : prefixSecurity) : 0;
    m_dwDefaultConnection = fTakeSecurityFromEntry ? (isExact ? exactConnection : prefixConnection) : 0;
    return;
  }
  // A new entry takes the lowest free number: with dense numbering that is the count of
  // entries, and after a removal it fills the gap instead of overwriting the last entry.
  DWORD number = 0;
  while (used.count(number) != 0) ++number;
  // With 0, 1 and 3 in use, the new key is named "2".
  SetKeyName(FormatDecimal(number).c_str());
  m_dwSecurity = 0;
  m_dwDefaultConnection = 0;
}

DWORD CBTServiceCacheCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += GetByteText(hKey, u"ServiceNameUTF8", m_szServiceNameUTF8);
  result += GetDwordValue(hKey, u"UUID", m_dwUUID);
  m_dwSecurity = 0;
  result += GetDwordValue(hKey, u"Security", m_dwSecurity);
  m_dwDefaultConnection = 0;
  result += GetDwordValue(hKey, u"DefaultConnection", m_dwDefaultConnection);
  m_dwSdpAttr = 0;
  result += GetDwordValue(hKey, u"SdpAttr", m_dwSdpAttr);
  return result.code();
}

DWORD CBTServiceCacheCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  result += PutByteTextBinary(hKey, u"ServiceNameUTF8", m_szServiceNameUTF8);
  result += PutDwordValue(hKey, u"UUID", m_dwUUID);
  result += PutDwordValue(hKey, u"Security", m_dwSecurity);
  result += PutDwordValue(hKey, u"DefaultConnection", m_dwDefaultConnection);
  result += PutDwordValue(hKey, u"SdpAttr", m_dwSdpAttr);
  return result.code();
}

// The raw address is not compared itself; its text, which SetAddress derives from it, stands for
// it.
bool CBTServiceCacheCfg::IsEqualCfg(const CBTServiceCacheCfg& scCfg) const {
  return CBTCfg::IsEqualCfg(scCfg) && FieldsEqual(m_szServiceNameUTF8, scCfg.m_szServiceNameUTF8) &&
         FieldsEqual(m_szBdAddr, scCfg.m_szBdAddr) && m_dwUUID == scCfg.m_dwUUID &&
         m_dwSecurity == scCfg.m_dwSecurity && m_dwDefaultConnection == scCfg.m_dwDefaultConnection &&
         m_dwSdpAttr == scCfg.m_dwSdpAttr;
}

void CBTServiceCacheCfg::CopyCfg(const CBTServiceCacheCfg& scCfg) {
  // memcpy must not be given overlapping source and destination, which a self-copy would do.
  if (this == &scCfg) return;
  CBTCfg::CopyCfg(scCfg);
  std::memcpy(m_szServiceNameUTF8, scCfg.m_szServiceNameUTF8, sizeof(m_szServiceNameUTF8));
  std::memcpy(m_bdAddr, scCfg.m_bdAddr, sizeof(m_bdAddr));
  std::memcpy(m_szBdAddr, scCfg.m_szBdAddr, sizeof(m_szBdAddr));
  m_dwUUID = scCfg.m_dwUUID;
  m_dwSecurity = scCfg.m_dwSecurity;
  m_dwDefaultConnection = scCfg.m_dwDefaultConnection;
  m_dwSdpAttr = scCfg.m_dwSdpAttr;
}

void CBTServiceCacheCfg::GetServiceNameUTF8(char* pszOut, size_t cbOut) const {
  CopyCut(m_szServiceNameUTF8, pszOut, cbOut);
}

void CBTServiceCacheCfg::GetAltServiceName(char* pszOut, size_t cbOut) const {
  CopyCut(m_szAltServiceName, pszOut, cbOut);
}

// Deletes the subkeys with all they contain; the device's own key and the values directly in it
// remain.
bool PurgeServiceCache(const BYTE* pbAddress) {
  if (pbAddress == nullptr) return false;
  HKEY hRecord = nullptr;
  const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceKeyPath(pbAddress).c_str(), 0,
                                   CfgReadAccess() | CfgWriteAccess(), &hRecord);
  if (rc == ERROR_FILE_NOT_FOUND) return true;  // no record, no cache
  if (rc != ERROR_SUCCESS) return false;
  bool purged = true;
  WCHAR szSubKey[CFG_KEY_CHARS];
  for (;;) {
    // Reset on each pass, because RegEnumKeyExW replaces it with the length of the name it
    // returned.
    DWORD cchName = CFG_KEY_CHARS;
    // The index stays 0 because each deletion moves the remaining subkeys down; counting up would
    // skip some of them.
    if (RegEnumKeyExW(hRecord, 0, szSubKey, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // A subkey that cannot be deleted would come back first forever: stop instead.
    if (RegDeleteTreeW(hRecord, szSubKey) != ERROR_SUCCESS) {
      purged = false;
      break;
    }
  }
  RegCloseKey(hRecord);
  return purged;
}

// The picker never declines, so any readable entry with the UUID counts, even one with an empty
// name.
void GetCachedServiceName(const BYTE* pbAddress, DWORD dwUuid, const char* pszName, char* pszOut, size_t cbOut) {
  WalkCachedNames(pbAddress, dwUuid, pszName, pszOut, cbOut,
                  [](const CBTServiceCacheCfg& entry) { return entry.m_szServiceNameUTF8; });
}

void GetCachedServiceAltName(const BYTE* pbAddress, DWORD dwUuid, const char* pszName, char* pszOut, size_t cbOut) {
  const char* given = pszName != nullptr ? pszName : "";
  // An empty second name is remembered only when the entry is the exact match.
  WalkCachedNames(pbAddress, dwUuid, pszName, pszOut, cbOut, [given](const CBTServiceCacheCfg& entry) -> const char* {
    if (entry.m_szAltServiceName[0] != 0 || std::strcmp(entry.m_szServiceNameUTF8, given) == 0)
      return entry.m_szAltServiceName;
    return nullptr;
  });
}

bool RemoveCachedService(const BYTE* pbAddress, const char* pszName, DWORD dwUuid) {
  if (pbAddress == nullptr || pszName == nullptr) return false;
  // The cache lives in HKEY_LOCAL_MACHINE, so the entry is found and removed there.
  CBTServiceCacheCfgIterator entries(pbAddress);
  WCHAR szSubKey[CFG_KEY_CHARS];
  while (entries.GetNext(szSubKey)) {
    CBTServiceCacheCfg entry(pbAddress, szSubKey);
    if (entry.Read() != ERROR_SUCCESS) continue;
    // The walk ends with this deletion, so the iterator is not used again after the subkeys have
    // changed.
    if (entry.m_dwUUID == dwUuid && std::strcmp(entry.m_szServiceNameUTF8, pszName) == 0)
      return DeleteCfgKeyTree(szSubKey, DeviceKeyPath(pbAddress).c_str(), HKEY_LOCAL_MACHINE, CfgWriteAccess()) ==
             ERROR_SUCCESS;
  }
  return true;
}
