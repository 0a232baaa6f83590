// ZELConfig's device identity members: the names, the local radio, whether the device is
// paired (or a present low-energy device), the adapter state, the record's display switch and
// the radio filter device handle.
#include <vector>

#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/device_address.h"
#include "config/settings_base.h"
#include "core/trace.h"
#include "orvapiM/zel_rsupport_dll.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/setupapi.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "stack/ms_conversions.h"
#include "stack/ms_device_info.h"

namespace orvapiM {
namespace {

// Answers who the configured device and the local radio are, and whether either can be used. The
// address held in the state object drives the members: it is looked up among paired and remembered
// classic devices first, then among present low-energy interfaces, and it also names the device's
// registry record. Names come from the Bluetooth stack or the registry and are cut to their
// buffers' limits before being stored or returned. Both adapter checks publish their answer in
// m_fIsDeviceEnabled.
constexpr DWORD kLeFriendlyNameBytes = 496;

// The interface path of a present low-energy device that carries the address (twelve
// upper-case hex digits), upper-cased; false after tracing a failed enumeration.
bool OpenLowEnergyDevice(const BYTE* bda) {
  // Upper case here must match the upper-cased path below, because the search is case-sensitive:
  // bytes 00 1a 7d 00 00 05 give "001A7D000005".
  const WString address =
      zel::text::FormatW(u"%02X%02X%02X%02X%02X%02X", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
  const HDEVINFO set =
      SetupDiGetClassDevsW(&GUID_BLUETOOTHLE_DEVICE_INTERFACE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) {
    ZelTraceErr("ZELConfig::OpenDevice. SetupDiGetClassDevs failed.  Error = 0x%x", GetLastError());
    return false;
  }
  bool opened = false;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_BLUETOOTHLE_DEVICE_INTERFACE, i, &data); ++i) {
    DWORD needed = 0;
    // The first call passes no buffer and only learns the size needed; its failure is expected and
    // not checked.
    SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &needed, nullptr);
    // Never smaller than the fixed structure, so writing cbSize stays inside the buffer even if
    // the sizing call left needed at 0.
    std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize is the size of the fixed structure, not of the whole buffer; the API rejects any
    // other value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, static_cast<DWORD>(buffer.size()), nullptr, nullptr)) {
      ZelTraceErr("ZELConfig::OpenDevice. SetupDiGetDeviceInterfaceDetail failed.  Error = 0x%x", GetLastError());
      break;
    }
    const WString path = zel::text::Upcase(detail->DevicePath);
    // Interfaces of other devices are passed over; the first path holding the address decides the
    // answer, whether or not it opens.
    if (path.find(address) == WString::npos) continue;
    const HANDLE device =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    opened = device != INVALID_HANDLE_VALUE;
    // The handle only proves that the device can be opened, so it is closed at once.
    if (opened) CloseHandle(device);
    break;
  }
  SetupDiDestroyDeviceInfoList(set);
  return opened;
}

// The visitor answers false on a match, which ends the walk with found still true; without a match
// the last visit leaves it false, as does an empty list.
bool IsPairedOrRemembered(BDAddress address) {
  bool found = false;
  WalkPairedOrRememberedDevices([address, &found](const BLUETOOTH_DEVICE_INFO& info) {
    found = info.Address.ullLong == address;
    return !found;
  });
  return found;
}

}  // namespace

WString DeviceKeyName(ZELConfig& config) {
  BYTE bda[BD_ADDR_LEN];
  ZELConfigAccess::State(config).AddressBytes(bda);
  return zel::config::FormatDeviceAddress(bda);
}

// Goes down two levels: the device's key, then its first instance subkey, where FriendlyName is
// stored. The output name is written only on success, so a caller keeps its old text on any error.
DWORD ReadLowEnergyDeviceName(const BYTE* bda, WString* name) {
  const WString path = zel::text::FormatW(u"System\\CurrentControlSet\\Enum\\BTHLE\\Dev_%02x%02x%02x%02x%02x%02x",
                                          bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
  HKEY device = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &device);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  WCHAR instance[MAX_PATH] = {};
  DWORD instanceChars = MAX_PATH;
  rc = RegEnumKeyExW(device, 0, instance, &instanceChars, nullptr, nullptr, nullptr, nullptr);
  HKEY node = nullptr;
  // rc carries the first failure of the two calls, so the parent key can be closed once before the
  // result is checked.
  if (rc == ERROR_SUCCESS) rc = RegOpenKeyExW(device, instance, 0, KEY_READ, &node);
  RegCloseKey(device);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  // One zeroed character more than the query may fill: 496 bytes are 248 characters and the array
  // has 249, so a value stored without a terminator still ends in a zero.
  WCHAR text[kLeFriendlyNameBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = REG_NONE;
  DWORD cb = kLeFriendlyNameBytes;
  rc = RegQueryValueExW(node, u"FriendlyName", nullptr, &type, reinterpret_cast<BYTE*>(text), &cb);
  RegCloseKey(node);
  if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
  if (type != REG_SZ) return ERROR_DATATYPE_MISMATCH;
  // cb is now the byte count actually read; a value of 12 bytes limits the name to 6 characters,
  // its terminator included.
  name->assign(text, zel::text::BoundedLength(text, cb / sizeof(WCHAR)));
  return ERROR_SUCCESS;
}

std::u16string ZELConfig::getDeviceName() const { return m_state->m_strDeviceName; }
// A low-energy address is asked of the stack first and its UTF-8 name converted. If that query
// fails, or the address is not low-energy, the classic device information is tried. Only when this
// fails too are the error members set and an empty name returned; success leaves them as they
// were.
std::u16string ZELConfig::getDeviceName(BDAddress bda) {
  BLUETOOTH_ADDRESS address;
  address.ullLong = bda;
  BYTE bytes[BD_ADDR_LEN];
  ::BthAddrToBDA(bytes, &address);
  if (MsIsLeDevice(bytes)) {
    DEV_CLASS devClass = {};
    BD_NAME name = {};
    if (MsGetDeviceInfo(bytes, devClass, name) == 1) {
      const char* text = reinterpret_cast<const char*>(name);
      return zel::text::Utf8ToUtf16(std::string_view(text, zel::text::BoundedLength(text, BD_NAME_LEN)));
    }
  }
  BLUETOOTH_DEVICE_INFO info;
  const DWORD rc = ReadDeviceInfo(bda, &info);
  if (rc == ERROR_SUCCESS) return WString(info.szName, zel::text::BoundedLength(info.szName, BLUETOOTH_MAX_NAME_SIZE));
  m_dwLastError = CONFIG_ERROR_GETTING_DEVICENAME;
  m_dwExtendedError = rc;
  ZelTraceErr("ZELConfig::Initialize.  BluetoothGetdeviceInfo failed. Error = 0x%x", rc);
  return WString();
}

std::u16string ZELConfig::getComputerName() const { return m_state->m_strComputerName; }
BDAddress ZELConfig::getmyBDA() const { return m_state->m_myBDA.load(); }

// Takes the name of the first radio found. The radio handle and the search handle are separate
// resources, and both are closed whether or not the information could be read. On failure the
// stored computer name stays unchanged.
bool ZELConfig::GetComputerBluetoothName() {
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
  HANDLE radio = nullptr;
  const HBLUETOOTH_RADIO_FIND find = BluetoothFindFirstRadio(&params, &radio);
  if (find == nullptr) return false;
  BLUETOOTH_RADIO_INFO info{};
  info.dwSize = sizeof info;
  const bool named = BluetoothGetRadioInfo(radio, &info) == ERROR_SUCCESS;
  if (named)
    m_state->m_strComputerName.assign(info.szName, zel::text::BoundedLength(info.szName, BLUETOOTH_MAX_NAME_SIZE));
  CloseHandle(radio);
  BluetoothFindRadioClose(find);
  return named;
}

// The classic list is cheaper to rule out first; a low-energy device counts only if it is present
// and its interface opens.
bool ZELConfig::IsDeviceAuthenticated() {
  if (IsPairedOrRemembered(m_state->m_myBDA.load())) return true;
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  return OpenLowEnergyDevice(bda);
}

bool ZELConfig::IsDeviceEnabled() {
  ZelRSupportDll radioSupport;
  const bool enabled = radioSupport.IsDeviceEnabled();
  m_fIsDeviceEnabled = enabled;
  return enabled;
}

bool ZELConfig::IsBTAdapterEnabled() {
  ZelRSupportDll radioSupport;
  // Preset to TRUE so that the value is defined even when the library does not fill it in.
  // Supported with 0 gives off, supported with 1 gives on, and unsupported gives on whatever the
  // value.
  int enabled = TRUE;
  m_state->m_fIsBTAdapterTurnOnOffSupported = radioSupport.IsDeviceEnabled(&enabled);
  // A library that cannot answer leaves the radio counted as on, as IsDeviceEnabled does.
  const bool on = !m_state->m_fIsBTAdapterTurnOnOffSupported || enabled != FALSE;
  m_fIsDeviceEnabled = on;
  return on;
}

// Returns 1 when the record ends up with its display switch off, including when it was off already
// and nothing needs writing. Returns 0 when the record cannot be read or saved; an unread record
// is never saved, which would replace its other values.
std::uint32_t ZELConfig::DisableAutomaticUIDisplay() {
  CBTDevCfg record(DeviceKeyName(*this).c_str());
  if (record.Read() != ERROR_SUCCESS) return 0;
  if (record.m_dwShowUI == 0) return 1;
  ZelTrace("ZELConfig::DisableAutomaticUIDisplay");
  record.m_dwShowUI = 0;
  return record.Save() == ERROR_SUCCESS ? 1 : 0;
}

void ZELConfig::CloseAmpfl() {
  ZelTrace("ZELConfig::CloseAmpfl() handle=%x",
           static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_state->m_hAmpfl)));
  if (m_state->m_hAmpfl != INVALID_HANDLE_VALUE) {
    CloseHandle(m_state->m_hAmpfl);
    // INVALID_HANDLE_VALUE marks "not open"; restoring it keeps a second call from closing the
    // same handle value again.
    m_state->m_hAmpfl = INVALID_HANDLE_VALUE;
  }
}

void ZELConfig::ODS(bool fError, const char* text) {
  // The text is passed as an argument and not as the format, so a percent sign in it is printed as
  // it stands.
  if (fError)
    ZelTraceErr("%s\n", text);
  else
    ZelTrace("%s\n", text);
}

void ZELConfig::ODS(bool fError, const std::u16string& text) { Trace(fError, text); }

void ZELConfig::Trace(bool fError, const std::u16string& text) {
  if (fError)
    ZelTraceErr("%S\n", text.c_str());
  else
    ZelTrace("%S\n", text.c_str());
}

}  // namespace orvapiM
