// ZELConfig's RAS members: the device's phone-book entry created, read and pointed at its
// modem, the three dial variants through the dial dialog, and the hang-up.
#include <cstdlib>
#include <cstring>

#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/ras/ras_dial.h"
#include "platform/ras/ras_phonebook.h"
#include "platform/text/wide_string.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

constexpr DWORD kEntryOptions = RASEO_IpHeaderCompression | RASEO_RemoteDefaultGateway | RASEO_ModemLights |
                                RASEO_SwCompression | RASEO_PreviewPhoneNumber | RASEO_PreviewUserPw |
                                RASEO_ShowDialingProgress;
static_assert(kEntryOptions == 0x05200318);
constexpr std::int32_t kDialFailed = -1;
constexpr std::int32_t kEntryFailure = 21;
constexpr size_t kMaxModemNameChars = 127;

void CopyText(WCHAR* field, size_t chars, const std::u16string& text) {
  lstrcpynW(field, text.c_str(), static_cast<int>(chars));
}

// Writes the entry back; a failure is only traced.
void WriteBack(const std::u16string& entryName, const RASENTRYW* entry, DWORD length) {
  const DWORD rc = RasSetEntryPropertiesW(nullptr, entryName.c_str(), entry, length, nullptr, 0);
  if (rc != ERROR_SUCCESS) ZelTrace("RasSetEntryProperties: failed result:%d\n", static_cast<int>(rc));
}

// Step 7 of every dial: the dial dialog owned by owner. 0, or -1 with its error.
std::int32_t RunDialDialog(const std::u16string& entryName, HWND owner, std::uint32_t* rasError) {
  RASDIALDLG dialog{};
  dialog.dwSize = sizeof dialog;
  dialog.hwndOwner = owner;
  if (RasDialDlgW(nullptr, entryName.c_str(), nullptr, &dialog)) return 0;
  *rasError = dialog.dwError;
  ZelTrace("ZelDunExtDlg::rasDial: Dial returned error code %d\n", static_cast<int>(dialog.dwError));
  return kDialFailed;
}

}  // namespace

std::uint32_t ZELConfig::createEntry(const std::u16string& entryName, const std::u16string& deviceName) {
  RASENTRYW entry{};
  entry.dwSize = kRasEntryShortSize;
  entry.dwfOptions = kEntryOptions;
  CopyText(entry.szLocalPhoneNumber, std::size(entry.szLocalPhoneNumber), u" ");
  entry.dwCountryID = 1;
  entry.dwCountryCode = 1;
  entry.dwfNetProtocols = RASNP_Ip;
  entry.dwFramingProtocol = RASFP_Ppp;
  entry.dwType = RASET_Phone;
  CopyText(entry.szDeviceType, std::size(entry.szDeviceType), RASDT_Modem);
  CopyText(entry.szDeviceName, std::size(entry.szDeviceName), deviceName);
  const DWORD rc = RasSetEntryPropertiesW(nullptr, entryName.c_str(), &entry, kRasEntryShortSize, nullptr, 0);
  if (rc != ERROR_SUCCESS)
    ZelTrace("createEntry: RasSetEntryProperties: %S result %d\n", entryName.c_str(), static_cast<int>(rc));
  return rc;
}

RASENTRYW* ZELConfig::getRasEntry(const std::u16string& entryName, std::uint32_t* length) {
  ZelTrace("+ZELConfig::getDeviceInstancePath");
  DWORD size = 0;
  DWORD rc = RasGetEntryPropertiesW(nullptr, entryName.c_str(), nullptr, &size, nullptr, nullptr);
  if (rc != ERROR_BUFFER_TOO_SMALL || size < sizeof(RASENTRYW)) {
    ZelTrace("getRasEntry: RasGetEntryProperties failed with error:%d len:%d\n", static_cast<int>(rc),
             static_cast<int>(size));
    ZelTrace("-ZELConfig::getDeviceInstancePath");
    return nullptr;
  }
  auto* entry = static_cast<RASENTRYW*>(std::calloc(1, size));
  if (entry == nullptr) return nullptr;
  entry->dwSize = kRasEntryLongSize;
  rc = RasGetEntryPropertiesW(nullptr, entryName.c_str(), entry, &size, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) {
    ZelTrace("getRasEntry: RasGetEntryProperties failed: %d\n", static_cast<int>(rc));
    std::free(entry);
    ZelTrace("-ZELConfig::getDeviceInstancePath");
    return nullptr;
  }
  if (length != nullptr) *length = size;
  ZelTrace("-ZELConfig::getDeviceInstancePath");
  return entry;
}

bool ZELConfig::configRasEntry(const std::u16string& entryName, const std::u16string& modemName) {
  std::uint32_t length = 0;
  RASENTRYW* entry = getRasEntry(entryName, &length);
  if (entry == nullptr) {
    ZelTrace("configRasEntry: RasEntry %S does not exist\n", entryName.c_str());
    return createEntry(entryName, modemName) == ERROR_SUCCESS;
  }
  CopyText(entry->szDeviceName, kMaxModemNameChars + 1, modemName);
  const DWORD rc = RasSetEntryPropertiesW(nullptr, entryName.c_str(), entry, length, nullptr, 0);
  if (rc != ERROR_SUCCESS) ZelTrace("RasSetEntryProperties: failed result:%d\n", static_cast<int>(rc));
  std::free(entry);
  return rc == ERROR_SUCCESS;
}

std::int32_t ZELConfig::rasDial(const std::u16string& entryName, const std::u16string& user,
                                const std::u16string& password, const std::u16string& number,
                                std::uint32_t* rasError) {
  *rasError = 0;
  RASCREDENTIALSW saved{};
  saved.dwSize = sizeof saved;
  saved.dwMask = RASCM_UserName | RASCM_Password | RASCM_Domain;
  const bool haveSaved = RasGetCredentialsW(nullptr, entryName.c_str(), &saved) == ERROR_SUCCESS;

  std::int32_t result = kEntryFailure;
  RASCREDENTIALSW credentials{};
  credentials.dwSize = sizeof credentials;
  credentials.dwMask = RASCM_UserName | RASCM_Password;
  CopyText(credentials.szUserName, UNLEN + 1, user);
  CopyText(credentials.szPassword, PWLEN + 1, password);
  if (RasSetCredentialsW(nullptr, entryName.c_str(), &credentials, FALSE) != ERROR_SUCCESS) {
    ZelTrace("ZelDunExtDlg::rasDial: Failed to Set Credentials\n");
  } else if (std::uint32_t length = 0; RASENTRYW* entry = getRasEntry(entryName, &length)) {
    entry->dwEncryptionType = ET_Optional;
    if (!user.empty())
      entry->dwfOptions2 &= ~RASEO2_DontUseRasCredentials;
    else
      entry->dwfOptions2 |= RASEO2_DontUseRasCredentials;
    entry->dwfOptions |= RASEO_ShowDialingProgress;
    entry->dwRedialCount = 0;
    entry->dwRedialPause = 0;
    const ZEL_DEVICE_TYPE type = GetDeviceType();
    if (type != ZEL_DEVICE_MODEM && type != ZEL_DEVICE_COMPUTER && type != ZEL_DEVICE_LAPTOP)
      entry->dwfOptions &= ~(RASEO_PreviewPhoneNumber | RASEO_PreviewUserPw | RASEO_PreviewDomain);
    entry->dwfOptions &= ~(RASEO_TerminalBeforeDial | RASEO_TerminalAfterDial | RASEO_UseLogonCredentials);
    CopyText(entry->szLocalPhoneNumber, RAS_MaxPhoneNumber + 1, number);
    WriteBack(entryName, entry, length);
    std::free(entry);
    result = RunDialDialog(entryName, GetFocus(), rasError);
  } else {
    ZelTrace("ZelDunExtDlg::rasDial: RasEntry %S does not exist\n", entryName.c_str());
  }
  // The entry's own credentials come back after every dial, failed or not; fields it had none
  // of are cleared again, so that no password of this dial stays stored.
  if (haveSaved) {
    RasSetCredentialsW(nullptr, entryName.c_str(), &saved, FALSE);
    RASCREDENTIALSW absent{};
    absent.dwSize = sizeof absent;
    absent.dwMask = (RASCM_UserName | RASCM_Password | RASCM_Domain) & ~saved.dwMask;
    if (absent.dwMask != 0) RasSetCredentialsW(nullptr, entryName.c_str(), &absent, TRUE);
  }
  return result;
}

namespace {

// rasDial_modem and rasDial_manual: the entry (read by the caller, freed here) dialled as
// stored, with defaultNumber when it has none.
std::int32_t DialStoredEntry(const std::u16string& entryName, RASENTRYW* entry, std::uint32_t length,
                             const char16_t* defaultNumber, HWND owner, std::uint32_t* rasError) {
  *rasError = 0;
  if (entry == nullptr) {
    ZelTrace("ZelDunExtDlg::rasDial: RasEntry %S does not exist\n", entryName.c_str());
    return kEntryFailure;
  }
  entry->dwEncryptionType = ET_Optional;
  entry->dwfOptions2 |= RASEO2_DontUseRasCredentials;
  entry->dwfOptions |= RASEO_ShowDialingProgress;
  bool hasNumber = false;
  for (const WCHAR* c = entry->szLocalPhoneNumber; *c != u'\0' && !hasNumber; ++c) hasNumber = *c != u' ';
  if (!hasNumber) CopyText(entry->szLocalPhoneNumber, RAS_MaxPhoneNumber + 1, defaultNumber);
  entry->dwfOptions |= RASEO_PreviewUserPw | RASEO_PreviewPhoneNumber;
  WriteBack(entryName, entry, length);
  std::free(entry);
  return RunDialDialog(entryName, owner, rasError);
}

}  // namespace

std::int32_t ZELConfig::rasDial_modem(const std::u16string& entryName, std::uint32_t* rasError) {
  std::uint32_t length = 0;
  RASENTRYW* entry = getRasEntry(entryName, &length);
  return DialStoredEntry(entryName, entry, length, u"#777", GetFocus(), rasError);
}

std::int32_t ZELConfig::rasDial_manual(const std::u16string& entryName, std::uint32_t* rasError,
                                       std::uintptr_t owner) {
  std::uint32_t length = 0;
  RASENTRYW* entry = getRasEntry(entryName, &length);
  return DialStoredEntry(entryName, entry, length, u"*99#", reinterpret_cast<HWND>(owner), rasError);
}

std::uint32_t ZELConfig::DisconnectFromInternet() {
  ZelTrace("+ZELConfig::DisconnectFromInternet");
  ZELConfigState& s = *m_state;
  if (s.m_dialupServiceState.load() == ZEL_ITEM_STATE_CONNECTED) {
    s.m_dialupServiceState = ZEL_ITEM_STATE_DISCONNECTING;
    s.RaiseServiceStatusChange(0);
    HRASCONN connection = nullptr;
    {
      std::lock_guard<std::recursive_mutex> hold(s.m_dialupLock);
      connection = s.m_hRasConn;
      s.m_hRasConn = nullptr;
    }
    RasHangUpW(connection);
    s.m_dialupServiceState = ZEL_ITEM_STATE_DISCONNECTED;
    SetDunConnectionState(false);
    s.RaiseServiceStatusChange(0);
  } else {
    ZelTrace("ZELConfig::DisconnectFromInternet - Oops what happened?  We are still connected.");
  }
  ZelTrace("-ZELConfig::DisconnectFromInternet");
  return 0;
}

}  // namespace orvapiM
