// ZELConfig::ConnectToInternet: the phone's modem found, the phone asked which network it is
// in, the access points of that network tried from the provider database one by one through
// RAS, and the switch to manual configuration offered when none connects; and the list of
// phones known to be CDMA.
#include <cstdlib>
#include <cstring>

#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "dialup/dialer.h"
#include "dialup/provider.h"
#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"
#include "platform/ras/ras_dial.h"
#include "platform/ras/ras_phonebook.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/modem_nodes.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

constexpr char kDevicesCDMA[] = "DevicesCDMA";
constexpr DWORD kMaxCdmaListBytes = 4096;
constexpr size_t kPortPathBytes = 20;
constexpr size_t kMaxInitStringChars = 259;
constexpr DWORD kThirdContextPauseMs = 3'000;
constexpr char16_t kCdmaNumber[] = u"#777";

// An access point, login or password from the provider file that could leave the quotes of
// the init string or end a command line early.
bool IsUnsafeAccountText(const std::string& text) {
  for (char c : text)
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

bool ZELConfig::check_CDMA_DEVICES(const std::uint8_t* bd_addr, bool bSaveNew) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPhoneIfKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  char list[kMaxCdmaListBytes + 1] = {};
  DWORD size = kMaxCdmaListBytes;
  DWORD type = 0;
  if (RegQueryValueExA(key, kDevicesCDMA, nullptr, &type, reinterpret_cast<BYTE*>(list), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    list[0] = '\0';
  std::string devices(list, strnlen(list, kMaxCdmaListBytes));
  const std::string address = zel::text::FormatA("%0.2x%0.2x%0.2x%0.2x%0.2x%0.2x", bd_addr[0], bd_addr[1],
                                                 bd_addr[2], bd_addr[3], bd_addr[4], bd_addr[5]);
  bool listed = devices.find(address) != std::string::npos;
  if (listed) {
    ZelTrace("check_CDMA_DEVICES: Phone (%s) has flag about CDMA", address.c_str());
  } else {
    ZelTrace("check_CDMA_DEVICES: Phone (%s) has NOT flag about CDMA", address.c_str());
    if (bSaveNew) {
      if (!devices.empty()) devices += ";";
      devices += address;
      ZelTrace("check_CDMA_DEVICES: New info has been saved (%s)", address.c_str());
      listed = RegSetValueExA(key, kDevicesCDMA, 0, REG_SZ, reinterpret_cast<const BYTE*>(devices.c_str()),
                              static_cast<DWORD>(devices.size() + 1)) == ERROR_SUCCESS;
    }
  }
  RegCloseKey(key);
  return listed;
}

ZEL_CONFIG_RETCODE ZELConfig::ConnectToInternet(_onDialupDisableAutoConnectConfirm dialupDisableAutoConnectCallback,
                                                const UserData& userData) {
  ZelTrace("+ZELConfig::ConnectToInternet");
  ZELConfigState& s = *m_state;
  m_dwLastError = CONFIG_SUCCESS;
  const HWND focus = GetFocus();

  const std::u16string entryName = GetConnectionEntryName();
  ZelTrace("ZELConfig::ConnectToInternet deviece %S", entryName.c_str());
  if (entryName.empty()) {
    ZelTraceErr("ZELConfig::ConnectToInternet - sConnectionEntryName is empty");
    return CONFIG_ERROR_GETTING_DEVICENAME;
  }
  if (s.m_dialupServiceState.load() != ZEL_ITEM_STATE_DISCONNECTED) {
    ZelTrace("ZELConfig::ConnectToInternet - We are not in disconnected state.  Connect not allowed");
    return m_dwLastError;
  }
  s.m_dialupServiceState = ZEL_ITEM_STATE_CONNECTING;
  s.RaiseServiceStatusChange(0);

  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  std::u16string modemName;
  const std::uint32_t port = getPortNumber(bda, GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix, &modemName);
  std::string portPath = zel::text::FormatA("\\\\.\\COM%d", static_cast<int>(port));
  if (portPath.size() >= kPortPathBytes) portPath.resize(kPortPathBytes - 1);

  std::uint32_t savedLength = 0;
  RASENTRYW* saved = getRasEntry(entryName, &savedLength);

  // The end of one attempt: a failed dial's result, state and hang-up.
  const auto dialFailed = [&](std::uint32_t rasError) {
    m_dwExtendedError = rasError;
    m_dwLastError = DIALUP_ERROR_DIALING;
    s.m_dialupServiceState = ZEL_ITEM_STATE_DISCONNECTED;
    SetDunConnectionState(false);
    ZelTraceErr("ZELConfig::ConnectToInternet: Dial returned error code %d\n", static_cast<int>(rasError));
    HRASCONN connection = nullptr;
    {
      std::lock_guard<std::recursive_mutex> hold(s.m_dialupLock);
      connection = s.m_hRasConn;
      s.m_hRasConn = nullptr;
    }
    if (connection != nullptr) RasHangUpW(connection);
  };
  // A connection after failed accounts is a success, not the last account's failure.
  const auto connected = [&] {
    m_dwLastError = CONFIG_SUCCESS;
    s.m_dialupServiceState = ZEL_ITEM_STATE_CONNECTED;
    SetDunConnectionState(true);
  };
  const auto failed = [&](ZEL_CONFIG_RETCODE code) {
    m_dwLastError = code;
    s.m_dialupServiceState = ZEL_ITEM_STATE_DISCONNECTED;
    SetDunConnectionState(false);
  };

  enum class Next { Restore, OfferManual, ManualDial, PlainDial, Query };
  std::uint32_t rasError = 0;
  // Steps 7 to 10: how the device is to be dialled.
  const auto decide = [&] {
    if (!configRasEntry(entryName, modemName)) {
      ZelTraceErr("ZELConfig::ConnectToInternet - Error in configRasEntry.  See tracing above for more info.");
      failed(DIALUP_ERROR_CONFIGURING_ENTRY);
      return Next::Restore;
    }
    const ZEL_DEVICE_TYPE type = GetDeviceType();
    ZelTrace("ZELConfig::ConnectToInternet: GetDeviceType = %d", static_cast<int>(type));
    if (type == ZEL_DEVICE_MODEM || type == ZEL_DEVICE_COMPUTER || type == ZEL_DEVICE_LAPTOP) return Next::PlainDial;
    const bool manual = IsEnableManualConfiguration();
    ZelTrace("ZELConfig::ConnectToInternet: bUseManualConfig = %d", manual ? 1 : 0);
    return manual ? Next::ManualDial : Next::Query;
  };
  Next next = decide();
  if (next == Next::Query) {
    next = Next::Restore;
    DWORD cid = 1;
    sProvider provider;
    CDialer dialer;
    HRESULT query = 2;
    if (!check_CDMA_DEVICES(bda, false)) {
      query = dialer.QueryModem(portPath.c_str(), &cid, &provider);
      ZelTrace("ZELConfig::ConnectToInternet: QueryModem = %d", static_cast<int>(query));
    }
    if (query < 0) {
      ZelTraceErr("ZELConfig::ConnectToInternet: failed to read from modem");
      failed(DIALUP_ERROR_CONNECT);
    } else if (query == 3) {
      failed(DIALUP_ERROR_CONNECT);
    } else if (query == 2) {
      if (rasDial(entryName, u"", u"", kCdmaNumber, &rasError) != 0) {
        dialFailed(rasError);
      } else {
        check_CDMA_DEVICES(bda, true);
        connected();
      }
    } else if (query != 0) {
      failed(DIALUP_ERROR_DIALING);
      next = Next::OfferManual;
    } else {
      const std::u16string number =
          cid == 1 ? std::u16string(u"*99#") : zel::text::FormatW(u"*99***%d#", static_cast<int>(cid));
      const int count = static_cast<int>(provider.GetSize());
      const int last = provider.loadLastDialedIndex();
      const int start = last >= 0 && last < count ? -1 : 0;
      ZelTrace("ZELConfig::ConnectToInternet: rasDial indxAccount1 %d, count %d", start, count);
      bool dialled = false;
      for (int pass = start; pass < count; ++pass) {
        const int a = pass == -1 ? last : pass;
        if (pass >= 0 && a == last) continue;
        const sProvider::sAccount& account = provider.accounts[static_cast<size_t>(a)];
        const std::string init = zel::text::FormatA("AT+CGDCONT=%d,\"IP\",\"%s\"", static_cast<int>(cid),
                                                    account.APN.c_str());
        if (IsUnsafeAccountText(account.APN) || IsUnsafeAccountText(account.login) ||
            IsUnsafeAccountText(account.password) || init.size() > kMaxInitStringChars) {
          ZelTraceErr("ZELConfig::ConnectToInternet: account %d skipped: its access point or login cannot be sent",
                      a);
          continue;
        }
        dialer.saveModemSetting(port, init.c_str());
        if (cid == 3) Sleep(kThirdContextPauseMs);
        ZelTrace("ZELConfig::ConnectToInternet: rasDial account %s, Config %s", account.APN.c_str(), init.c_str());
        dialled = true;
        const std::int32_t dial = rasDial(entryName, zel::text::AnsiToWide(account.login),
                                          zel::text::AnsiToWide(account.password), number, &rasError);
        dialer.restoreModemSetting();
        if (dial == 0) {
          ZelTrace("ZELConfig::ConnectToInternet: Dial - Success index = %d", a);
          provider.saveLastDialedIndex(a);
          connected();
          break;
        }
        dialFailed(rasError);
        if (rasError == 0) break;
      }
      // No account could be dialled at all: that is a failed dial too, not a success.
      if (!dialled) failed(DIALUP_ERROR_DIALING);
      if (s.m_dialupServiceState.load() != ZEL_ITEM_STATE_CONNECTED) next = Next::OfferManual;
    }
  }

  if (next == Next::OfferManual) {
    const bool manual = dialupDisableAutoConnectCallback && dialupDisableAutoConnectCallback(userData);
    EnableManualConfiguration(manual);
    next = manual ? Next::ManualDial : Next::Restore;
  }
  if (next == Next::ManualDial) {
    // The manual configuration stays in the entry: the saved copy is dropped unwritten.
    std::free(saved);
    saved = nullptr;
    if (rasDial_manual(entryName, &rasError, reinterpret_cast<std::uintptr_t>(focus)) != 0)
      dialFailed(rasError);
    else
      connected();
  } else if (next == Next::PlainDial) {
    if (rasDial_modem(entryName, &rasError) != 0)
      dialFailed(rasError);
    else
      connected();
  }

  if (saved != nullptr) {
    const DWORD rc = RasSetEntryPropertiesW(nullptr, entryName.c_str(), saved, savedLength, nullptr, 0);
    if (rc != ERROR_SUCCESS)
      ZelTrace("ZELConfig::ConnectToInternet RasSetEntryProperties() failed result:%d", static_cast<int>(rc));
    std::free(saved);
  }
  ZelTrace("ZELConfig::ConnectToInternet: send the change event back to the client");
  s.RaiseServiceStatusChange(0);
  isconnectionActive(entryName);
  ZelTrace("-ZELConfig::ConnectToInternet");
  return m_dwLastError;
}

}  // namespace orvapiM
