// The radio-support library stand-in: the world radio's power switch.
#include "platform/bluetooth/radio_support_library.h"

#include <string>

#include "platform/base/win_error.h"
#include "platform/module/module_registry.h"
#include "platform/registry/registry.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

// Asks the world for the radio directly instead of through ActiveRadio, which hides a switched-off
// radio. That keeps "present but off" (success, FALSE) apart from "no radio" (an error).
DWORD IsBluetoothRadioEnabled(BOOL* pfEnabled) {
  if (pfEnabled == nullptr) return ERROR_INVALID_PARAMETER;
  const auto radio = sim::TheWorld().Radio();
  if (!radio) return ERROR_DEVICE_NOT_CONNECTED;
  *pfEnabled = radio->poweredOn ? TRUE : FALSE;
  return ERROR_SUCCESS;
}

DWORD BluetoothEnableRadio(BOOL fEnable) {
  return sim::TheWorld().SetRadioPower(fEnable != FALSE) ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

}  // namespace

DWORD InstallRadioSupportLibrary() {
  // The module is registered before the registry names it, so a reader who finds the SupportDLL
  // value can already load it. If a registry step fails, the module stays registered.
  module::RegisterModule(ZEL_RADIO_SUPPORT_LIBRARY,
                         {{"IsBluetoothRadioEnabled", module::AsFarProc(IsBluetoothRadioEnabled)},
                          {"BluetoothEnableRadio", module::AsFarProc(BluetoothEnableRadio)}});
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, ZEL_RADIO_SUPPORT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                               nullptr);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  const std::u16string name = ZEL_RADIO_SUPPORT_LIBRARY;
  // The size is in bytes and includes the terminating NUL, as REG_SZ expects: 16 characters plus
  // one, times two, is 34.
  rc = RegSetValueExW(key, u"SupportDLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                      static_cast<DWORD>((name.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return static_cast<DWORD>(rc);
}

}  // namespace zel::bluetooth
