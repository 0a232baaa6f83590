// CBtUtils device tests: low-energy devices and their GATT services (device interfaces, the
// stack's device records, the proximity library), the radio state and the serial-bus driver.
#include <vector>

#include "config/general_settings.h"
#include "core/bt_utils.h"
#include "core/package_library_path.h"
#include "core/proximity_library.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/setupapi.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"

namespace {

// 60 bytes are 30 wide characters. A hardware ID property that needs more makes the query fail,
// and that device counts as not matching.
constexpr DWORD kHardwareIdBytes = 60;
constexpr WCHAR kRadioDevice[] = u"\\\\.\\QTXBTUDN";
constexpr DWORD IOCTL_QTXBTUDN_GET_RADIO_STATE = CTL_CODE(0x17A, 0x431, METHOD_BUFFERED, FILE_ANY_ACCESS);
// The code is built as 0x17A << 16 | 0x431 << 2, with zero for the access and method bits:
// 0x017A0000 + 0x10C4. The assertion stops the build if a change to the macro's arguments would
// alter the request sent to the driver.
static_assert(IOCTL_QTXBTUDN_GET_RADIO_STATE == 0x017A10C4);
constexpr DWORD kRadioOn = 1;
// Characteristic properties that make the Alert Level writable (write without response, write).
constexpr DWORD kWritableProperties = 0xC;
constexpr WORD kImmediateAlertService = 0x1802;
constexpr WORD kLinkLossService = 0x1803;

// Gives twelve digits without separators, the form looked for inside hardware IDs and interface
// paths and also used as the name of the device's registry record.
WString UpperAddressText(const BD_ADDR bda) {
  return zel::text::FormatW(u"%02X%02X%02X%02X%02X%02X", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}

// Only text is folded to upper case, so part must already be upper case or it can never match.
// UpperAddressText supplies it that way.
bool Contains(const WString& text, const WString& part) {
  return zel::text::Upcase(text).find(part) != WString::npos;
}

// Any failure to open the key, including denied access, is reported as a missing key.
bool KeyExists(LPCWSTR path) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  RegCloseKey(hKey);
  return true;
}

bool HardwareIdHasAddress(HDEVINFO set, SP_DEVINFO_DATA* node, const WString& address) {
  // The extra zeroed element lies beyond the size passed to the query, so the text ends in a NUL
  // even if the property fills all 60 bytes.
  WCHAR id[kHardwareIdBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(set, node, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE*>(id),
                                         kHardwareIdBytes, nullptr))
    return false;
  return Contains(id, address);
}

bool InterfacePathHasAddress(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, const WString& address) {
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail; it is made only to learn the needed
  // size, which varies with the length of the path.
  SetupDiGetDeviceInterfaceDetailW(set, data, nullptr, 0, &needed, nullptr);
  // If the size query gave nothing, needed is still 0. Stopping here keeps the cbSize write below
  // inside the buffer.
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
  std::vector<BYTE> buffer(needed);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  // cbSize takes the size of the fixed structure, not the size of the whole buffer; the second
  // call fails without it.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, data, detail, needed, nullptr, nullptr)) return false;
  return Contains(detail->DevicePath, address);
}

// The service's Alert Level characteristic as the stack records it: its key is there when the
// stack has read the device's services; its properties tell whether it can be written.
bool AlertLevelWritable(const BD_ADDR bda, WORD service, bool* keyFound) {
  const WString path = zel::text::FormatW(
      u"System\\CurrentControlSet\\Services\\BTHPort\\Parameters\\Devices\\%02x%02x%02x%02x%02x%02x\\Services\\%04x"
      u"\\Characteristics\\2a06",
      bda[0], bda[1], bda[2], bda[3], bda[4], bda[5], service);
  HKEY hKey = nullptr;
  *keyFound = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS;
  // keyFound tells the caller why the answer is false: no record of the characteristic, or a
  // record that does not show it as writable.
  if (!*keyFound) return false;
  DWORD properties = 0;
  DWORD type = REG_NONE;
  DWORD cb = sizeof properties;
  const LSTATUS rc = RegQueryValueExW(hKey, u"Properties", nullptr, &type, reinterpret_cast<BYTE*>(&properties), &cb);
  RegCloseKey(hKey);
  // One of the two bits is enough: properties of 0x0A (read and write) give 0x8 and pass, while
  // 0x12 (read and notify) gives 0. A value that is missing, of another type or of another size
  // counts as not writable.
  return rc == ERROR_SUCCESS && type == REG_DWORD && cb == sizeof properties && (properties & kWritableProperties);
}

// The stack's record has the last word when it exists, even if it says no. Device interfaces are
// searched only when there is no record, with the 16-bit service number expanded on the Bluetooth
// base UUID, so 0x1802 becomes 00001802-0000-1000-8000-00805F9B34FB.
BOOL ServiceSupported(const BD_ADDR bda, WORD service) {
  bool keyFound = false;
  const bool writable = AlertLevelWritable(bda, service, &keyFound);
  if (keyFound) return writable ? TRUE : FALSE;
  GUID guid;
  CBtUtils::MapUuidToGuid(service, &guid);
  return CBtUtils::IsBleServiceSupported(bda, guid);
}

}  // namespace

// The stronger evidence is tried first. The two nonzero results are not interchangeable: IsGATT
// accepts only 2 as proof by itself.
int CBtUtils::IsLeDevice(const BD_ADDR bda) {
  const WString address = UpperAddressText(bda);
  const HDEVINFO set =
      SetupDiGetClassDevsW(&GUID_BLUETOOTHLE_DEVICE_INTERFACE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set != INVALID_HANDLE_VALUE) {
    bool found = false;
    SP_DEVINFO_DATA node{};
    node.cbSize = sizeof node;
    // The enumeration call returns FALSE past the last device, which ends the loop; a match ends
    // it earlier through found.
    for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(set, i, &node); ++i)
      found = HardwareIdHasAddress(set, &node, address);
    SetupDiDestroyDeviceInfoList(set);
    if (found) return 2;
  }
  const WString record = u"SYSTEM\\CurrentControlSet\\services\\BTHPORT\\Parameters\\Devices\\" + address;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, record.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return 0;
  // Only the presence of the value is tested. Its data is not read, so a value of 0 marks the
  // device as well.
  const bool marked = RegQueryValueExW(hKey, u"LE", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return marked ? 1 : 0;
}

// Looks through the present interfaces of this service class for one whose path contains the
// address. No list, or no matching path, gives FALSE.
BOOL CBtUtils::IsBleServiceSupported(const BD_ADDR bda, const GUID& serviceGuid) {
  const WString address = UpperAddressText(bda);
  const HDEVINFO set = SetupDiGetClassDevsW(&serviceGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return FALSE;
  bool found = false;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; !found && SetupDiEnumDeviceInterfaces(set, nullptr, &serviceGuid, i, &data); ++i)
    found = InterfacePathHasAddress(set, &data, address);
  SetupDiDestroyDeviceInfoList(set);
  return found ? TRUE : FALSE;
}

BOOL CBtUtils::IsFindMeSupported(const BD_ADDR bda) {
  CBTGeneralCfg general;
  // The base key must be chosen before Read, so that the switch comes from the machine hive.
  general.SetBaseKey(HKEY_LOCAL_MACHINE);
  general.Read();  // unreadable: the default, Find-Me enabled
  if (general.m_dwEnableFindMe == 0) return FALSE;
  return ServiceSupported(bda, kImmediateAlertService);
}

// Unlike IsFindMeSupported, this consults no settings switch; the answer depends on the device
// alone.
BOOL CBtUtils::IsProxSupported(const BD_ADDR bda) { return ServiceSupported(bda, kLinkLossService); }

BOOL CBtUtils::IsGATT(const BD_ADDR bda) {
  // A result of 1, the registry mark alone, is not enough here and falls through to the proximity
  // library.
  if (IsLeDevice(bda) == 2) return TRUE;
  const PackageLibraryPath library = FindPackageLibrary(ZEL_PROXIMITY_LIBRARY_FILE, PackageFolder::InstallDir);
  HMODULE hLibrary = LoadLibraryW(library.path.c_str());
  if (hLibrary == nullptr) return FALSE;
  const auto getCaps = reinterpret_cast<PFN_BtProxGetCaps>(GetProcAddress(hLibrary, BT_PROX_GET_CAPS_EXPORT));
  const auto deviceSupported =
      reinterpret_cast<PFN_BtProxDeviceSupported>(GetProcAddress(hLibrary, BT_PROX_DEVICE_SUPPORTED_EXPORT));
  bool supported = false;
  // Both exports must be present and the library must report some capability before it is asked
  // about the device.
  if (getCaps != nullptr && deviceSupported != nullptr && getCaps() != 0) {
    BLUETOOTH_ADDRESS address;
    BDAToBthAddr(&address, bda);
    supported = deviceSupported(address) == BT_PROX_DEVICE_SUPPORTED;
  }
  // The function pointers are valid only while the library is loaded, so it is released after the
  // last call, and on every path that loaded it.
  FreeLibrary(hLibrary);
  return supported ? TRUE : FALSE;
}

BOOL CBtUtils::IsBtRadioOn() {
  const HANDLE device = CreateFileW(kRadioDevice, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // Failure to open the device gives TRUE, but once it is open, a failed or incomplete query gives
  // FALSE.
  if (device == INVALID_HANDLE_VALUE) return TRUE;
  DWORD state = 0;
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(device, IOCTL_QTXBTUDN_GET_RADIO_STATE, nullptr, 0, &state, sizeof state, &returned,
                                  nullptr);
  CloseHandle(device);
  // The state counts only when the driver returned the full DWORD; a shorter reply would leave
  // part of state at its initial zero.
  return ok && returned == sizeof state && state == kRadioOn ? TRUE : FALSE;
}

BOOL CBtUtils::IsZelSerialBusInstalled() {
  return KeyExists(u"SYSTEM\\CurrentControlSet\\services\\ZelSerialBus") ? TRUE : FALSE;
}
