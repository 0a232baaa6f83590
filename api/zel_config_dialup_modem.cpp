// ZELConfig's members for the phone's Bluetooth modem: finding its COM port and device
// instance, its property sheet, the manual-configuration choice and voice dialling over it.
#include <atomic>

#include "api/zel_apps.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/device_settings.h"
#include "core/trace.h"
#include "dialup/dialer.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/device_reg_key.h"
#include "platform/setupapi/modem_nodes.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"
#include "platform/window/window.h"

namespace orvapiM {
namespace {

constexpr DWORD kInstanceIdChars = 260;
constexpr DWORD kPortNameChars = 32;
constexpr std::uint32_t kMaxPortNumber = 512;
constexpr size_t kCommandChars = 520;
constexpr int kShowDefault = 5;
constexpr size_t kPortPathBytes = 20;

// Set by a voice dial, read by the hang-up that follows (on any instance).
std::atomic<BOOL> g_bCDMA{FALSE};

using DevicePropertiesRunDll = void (*)(HWND, HINSTANCE, LPCWSTR, int);

std::u16string AddressText(const std::uint8_t* bda) {
  return zel::text::FormatW(u"%02X%02X%02X%02X%02X%02X", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}

// Calls visit with each present device of the class whose instance id (upper-cased) starts
// with prefix and holds the address after it and one more character, until visit answers true.
bool VisitMatchingDevices(const std::uint8_t* bda, const GUID& classGuid, const std::u16string& prefix,
                          const char* setupFailureTrace,
                          const std::function<bool(HDEVINFO, SP_DEVINFO_DATA&, const std::u16string&)>& visit) {
  const HDEVINFO set = SetupDiGetClassDevsW(&classGuid, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) {
    ZelTrace(setupFailureTrace, static_cast<unsigned>(GetLastError()));
    return false;
  }
  const std::u16string address = AddressText(bda);
  const std::u16string upperPrefix = zel::text::Upcase(prefix);
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInfo(set, index, &data)) break;
    WCHAR id[kInstanceIdChars + 1] = {};
    if (!SetupDiGetDeviceInstanceIdW(set, &data, id, kInstanceIdChars, nullptr)) continue;
    const std::u16string upper = zel::text::Upcase(std::u16string(id));
    if (!upper.starts_with(upperPrefix) || upper.find(address, upperPrefix.size() + 1) == std::u16string::npos)
      continue;
    if (visit(set, data, std::u16string(id))) break;
  }
  SetupDiDestroyDeviceInfoList(set);
  return true;
}

// "COM<n>" -> n; 0 for anything else or a number above 512.
std::uint32_t ParseComPort(const WCHAR* name) {
  if (_wcsnicmp(name, u"COM", 3) != 0) return 0;
  std::uint32_t n = 0;
  const WCHAR* c = name + 3;
  for (; *c >= u'0' && *c <= u'9'; ++c) {
    n = n * 10 + static_cast<std::uint32_t>(*c - u'0');
    if (n > kMaxPortNumber) return 0;
  }
  return c == name + 3 ? 0 : n;
}

std::uint32_t ReadPortName(HDEVINFO set, SP_DEVINFO_DATA& data) {
  const HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) return 0;
  WCHAR name[kPortNameChars + 1] = {};
  DWORD size = kPortNameChars * sizeof(WCHAR);
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExW(key, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? ParseComPort(name) : 0;
}

}  // namespace

std::uint32_t ZELConfig::getPortNumber(const std::uint8_t* bda, const GUID& classGuid, const std::u16string& prefix,
                                       std::u16string* friendlyName) {
  ZelTrace("+ZELConfig::getPortNumber");
  std::uint32_t port = 0;
  VisitMatchingDevices(bda, classGuid, prefix, "ZELConfig::getPortNumber- Error in SetupDiGetClassDevs 0x%x",
                       [&](HDEVINFO set, SP_DEVINFO_DATA& data, const std::u16string&) {
                         WCHAR name[kInstanceIdChars + 1] = {};
                         DWORD type = 0;
                         if (SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_FRIENDLYNAME, &type,
                                                               reinterpret_cast<BYTE*>(name),
                                                               kInstanceIdChars * sizeof(WCHAR), nullptr) &&
                             friendlyName != nullptr)
                           *friendlyName = name;
                         port = ReadPortName(set, data);
                         return port != 0;
                       });
  ZelTrace("-ZELConfig::getPortNumber");
  return port;
}

bool ZELConfig::getDeviceInstancePath(const std::uint8_t* bda, const GUID& classGuid, const std::u16string& prefix,
                                      std::u16string* instancePath) {
  ZelTrace("+ZELConfig::getDeviceInstancePath");
  VisitMatchingDevices(bda, classGuid, prefix, "ZELConfig::getDeviceInstancePath - SetupDiGetClassDevs Error 0x%x",
                       [&](HDEVINFO, SP_DEVINFO_DATA&, const std::u16string& id) {
                         *instancePath = id;
                         return false;  // the last match wins
                       });
  ZelTrace("-ZELConfig::getDeviceInstancePath");
  return true;
}

std::uint32_t ZELConfig::ConfigureModem() {
  ZelTrace("+ZELConfig::ConfigureModem");
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  std::u16string path;
  getDeviceInstancePath(bda, GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix, &path);
  const HMODULE library = LoadLibraryW(u"devmgr.dll");
  if (library == nullptr) {
    ZelTrace("ZELConfig::ConfigureModem - LoadLibrary Failed 0x%x", static_cast<unsigned>(GetLastError()));
  } else {
    std::u16string command = u"/MachineName \"\" /DeviceID \"" + path + u"\"";
    if (command.size() > kCommandChars) command.resize(kCommandChars);
    if (auto run = reinterpret_cast<DevicePropertiesRunDll>(GetProcAddress(library, "DeviceProperties_RunDLLW")))
      run(GetFocus(), reinterpret_cast<HINSTANCE>(library), command.c_str(), kShowDefault);
    FreeLibrary(library);
  }
  ZelTrace("-ZELConfig::ConfigureModem");
  return 0;
}

bool ZELConfig::IsEnableManualConfiguration() {
  CBTDevCfg record(DeviceKeyName(*this).c_str());
  return record.Read() == ERROR_SUCCESS && record.m_dwManualDun != 0;
}

void ZELConfig::EnableManualConfiguration(bool bEnable) {
  CBTDevCfg record(DeviceKeyName(*this).c_str());
  if (record.Read() != ERROR_SUCCESS) {
    ZelTrace("ZELConfig::EnableManualConfiguration - Read failed");
    return;
  }
  record.m_dwManualDun = bEnable ? 1 : 0;
  ZelTrace("ZELConfig::EnableManualConfiguration - save value %d", static_cast<int>(record.m_dwManualDun));
  record.Save();
}

std::uint32_t ZELConfig::AskAboutManualConfiguration(std::uintptr_t hWndOwner) {
  DWORD answer = 0;
  ZELAPPS_AskAboutAutoConfiguration(reinterpret_cast<HWND>(hWndOwner), &answer);
  return answer;
}

ZEL_CONFIG_RETCODE ZELConfig::DialNumber(const std::string& szNumber, std::int32_t bDial) {
  ZelTrace("+ZELConfig::DialNumber");
  if (m_state->m_dialupServiceState.load() != ZEL_ITEM_STATE_DISCONNECTED) {
    ZelTrace("-ZELConfig::DialNumber");
    return CONFIG_SUCCESS;
  }
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  const std::uint32_t port = getPortNumber(bda, GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix, nullptr);
  std::string portPath = zel::text::FormatA("\\\\.\\COM%d", static_cast<int>(port));
  if (portPath.size() >= kPortPathBytes) portPath.resize(kPortPathBytes - 1);
  CDialer dialer;
  HRESULT result = S_OK;
  if (bDial != 0) {
    BOOL cdma = FALSE;
    result = dialer.DialModem(portPath.c_str(), szNumber.c_str(), &cdma);
    g_bCDMA = cdma;
    ZelTrace("ZELConfig::DialNumber: %s was called on %s with result 0x%x \n", "DialModem", szNumber.c_str(),
             static_cast<unsigned>(result));
  } else {
    result = dialer.HangupModem(portPath.c_str(), g_bCDMA.load());
    ZelTrace("ZELConfig::DialNumber: %s was called on %s with result 0x%x \n", "HangupModem", szNumber.c_str(),
             static_cast<unsigned>(result));
  }
  ZelTrace("-ZELConfig::DialNumber");
  return result == 0 ? CONFIG_SUCCESS
         : result == 3 ? DIALUP_ERROR_CONNECT
         : result == 4 ? FEATURE_NOT_SUPPORTED
                       : PHONE_DIAL_ERROR;
}

}  // namespace orvapiM
