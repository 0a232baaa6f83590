// Opening a node's hardware key; a modem node's key is written from the world on the way.
#include "platform/setupapi/device_reg_key.h"

#include <optional>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/setupapi/hid_nodes.h"
#include "platform/setupapi/modem_nodes.h"

namespace {

constexpr char16_t kEnumKey[] = u"System\\CurrentControlSet\\Enum\\";
constexpr char16_t kDeviceParameters[] = u"\\Device Parameters";
constexpr DWORD kMaxInstanceIdChars = 512;

HKEY Failed(DWORD error) {
  SetLastError(error);
  return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
}

void PublishPortName(const std::u16string& keyPath, const std::u16string& portName) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key, u"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                 static_cast<DWORD>((portName.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

}  // namespace

HKEY SetupDiOpenDevRegKey(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD scope, DWORD,
                          DWORD keyType, REGSAM samDesired) {
  if (scope != DICS_FLAG_GLOBAL || keyType != DIREG_DEV) return Failed(ERROR_INVALID_FLAGS);
  WCHAR id[kMaxInstanceIdChars] = {};
  if (!SetupDiGetDeviceInstanceIdW(deviceInfoSet, deviceInfoData, id, kMaxInstanceIdChars, nullptr))
    return Failed(GetLastError());
  const std::u16string path = kEnumKey + std::u16string(id) + kDeviceParameters;
  if (const std::optional<std::u16string> port = zel::setupapi::ModemNodePortName(id)) PublishPortName(path, *port);
  zel::setupapi::PublishHidDeviceParameters(id, path);
  HKEY key = nullptr;
  const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, samDesired, &key);
  return rc == ERROR_SUCCESS ? key : Failed(static_cast<DWORD>(rc));
}
