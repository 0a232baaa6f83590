// The device class registrations under HKEY_CLASSES_ROOT.
#include "desktop/dev_clsids.h"

#include <string>

#include "desktop/device_icon_path.h"
#include "desktop/guid_text.h"
#include "desktop/registry_delete_retry.h"
#include "desktop/shell_item_keys.h"
#include "platform/base/last_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/kernel/handle_table.h"
#include "platform/com/guid_calls.h"
#include "platform/text/format.h"
#include "platform/text/code_page.h"

namespace {

constexpr DWORD kMaxMapValues = 1000;
constexpr DWORD kValueNameChars = 128;
constexpr DWORD kValueDataBytes = 256;
constexpr DWORD kInstallDirChars = 259;

std::u16string ClassKey(LPCWSTR clsid) { return std::u16string(kClsidKeyPrefix) + clsid; }

std::u16string AddressValueName(ULONGLONG address) {
  return zel::text::FormatW(u"%012I64x", address);
}

// "%I64x" over the whole name: hex digits only, at most 16.
bool ParseAddress(std::u16string_view name, ULONGLONG* address) {
  if (name.empty() || name.size() > 16) return false;
  ULONGLONG v = 0;
  for (char16_t c : name) {
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    if (d < 0) return false;
    v = (v << 4) | static_cast<unsigned>(d);
  }
  *address = v;
  return true;
}

LSTATUS SetString(HKEY root, const std::u16string& key, LPCWSTR name, const std::u16string& text, bool emptyData = false) {
  return SHSetValueW(root, key.c_str(), name, REG_SZ, text.c_str(),
                     emptyData ? 0 : static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

bool ReadInstallDir(std::u16string* dir) {
  WCHAR text[kInstallDirChars + 1] = {};
  DWORD bytes = sizeof(WCHAR) * kInstallDirChars;
  DWORD type = REG_NONE;
  if (SHGetValueW(HKEY_LOCAL_MACHINE, kInstallKey, kInstallDirValue, &type, text, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  *dir = text;
  if (dir->size() > 1 && dir->back() != u'\\' && dir->back() != u'/') *dir += u'\\';
  return true;
}

void BdAddrOf(ULONGLONG address, BYTE* bda) {
  for (int i = 0; i < 6; ++i) bda[i] = static_cast<BYTE>(address >> (8 * (5 - i)));
}

}  // namespace

int ShellItemIconId(ULONG classOfDevice) {
  const ULONG major = (classOfDevice >> 8) & 0x1F;
  const ULONG minor = (classOfDevice >> 2) & 0x3F;
  if (major == 1 && minor == 2) return 20575;
  if (major == 2 && minor == 4) return 20570;
  if (major == 3) return 20571;
  if (major == 5) {
    const ULONG kind = (minor >> 4) & 0x3;
    return kind == 1 ? 20623 : kind == 2 ? 20629 : 20635;
  }
  return 13080;
}

CZelDevClsids::CZelDevClsids(ZelMyCompTrace trace) : m_trace(trace) { init(); }

void CZelDevClsids::init() {
  m_devices.clear();
  HKEY map = nullptr;
  const LSTATUS rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, kDeviceClassMapKey, 0, nullptr, 0, KEY_READ, nullptr, &map, nullptr);
  if (rc != ERROR_SUCCESS) {
    ods(m_trace, "CZelDevClsids::init: RegCreateKeyEx failed. err=%d\n", rc);
    return;
  }
  for (DWORD index = 0; index < kMaxMapValues; ++index) {
    WCHAR name[kValueNameChars + 1] = {};
    DWORD nameChars = kValueNameChars + 1;
    WCHAR data[kValueDataBytes / sizeof(WCHAR) + 1] = {};
    DWORD dataBytes = kValueDataBytes;
    DWORD type = REG_NONE;
    const LSTATUS e = RegEnumValueW(map, index, name, &nameChars, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes);
    if (e == ERROR_NO_MORE_ITEMS) break;
    if (e != ERROR_SUCCESS) {
      ods(m_trace, "CZelDevClsids::init: RegEnumValue failed. err=%d\n", e);
      break;
    }
    ULONGLONG address = 0;
    if (!ParseAddress(name, &address)) {
      ods(m_trace, "CZelDevClsids::init: wrong addr. %S\n", name);
      continue;
    }
    const CGuidStr clsid(type == REG_SZ ? data : u"");
    if (clsid.Guid().Data1 == 0) {
      ods(m_trace, "CZelDevClsids::init: wrong clsid. %S\n", data);
      continue;
    }
    HKEY cls = nullptr;
    const LSTATUS open = RegOpenKeyExW(HKEY_CLASSES_ROOT, ClassKey(clsid.Text()).c_str(), 0, KEY_READ, &cls);
    if (open == ERROR_SUCCESS) RegCloseKey(cls);
    else if (open != ERROR_FILE_NOT_FOUND) ods(m_trace, "CZelDevClsids::init: RegOpenKeyEx(%S) failed. err=%d\n", clsid.Text(), open);
    if (m_devices.add(address, clsid.Guid(), open == ERROR_SUCCESS ? 1 : 0) == nullptr) {
      ods(m_trace, "CZelDevClsids::init: no memory\n");
      break;
    }
  }
  RegCloseKey(map);
}

bool CZelDevClsids::add(ULONGLONG address) {
  ZelAddrGuidEntry* entry = m_devices.find(address);
  if (entry == nullptr) {
    GUID clsid{};
    const HRESULT hr = CoCreateGuid(&clsid);
    if (FAILED(hr)) {
      ods(m_trace, "CZelDevClsids::add: CoCreateGuid failed. hr=0x%x\n", hr);
      return false;
    }
    entry = m_devices.add(address, clsid, 0);
    if (entry == nullptr) {
      ods(m_trace, "CZelDevClsids::add: m_devices.add failed\n");
      return false;
    }
    const CGuidStr text(clsid);
    const LSTATUS rc = SetString(HKEY_CLASSES_ROOT, kDeviceClassMapKey, AddressValueName(address).c_str(), text.Text());
    if (rc != ERROR_SUCCESS) {
      ods(m_trace, "CZelDevClsids::add: SHSetValue failed.err=%d\n", rc);
      m_devices.del(entry);
      return false;
    }
  } else {
    ods(m_trace, "CZelDevClsids::add: installed already %012I64x %S\n", address, CGuidStr(entry->clsid).Text());
  }
  const GUID clsid = entry->clsid;
  if (!install(address, clsid)) {
    ods(m_trace, "CZelDevClsids::add: install failed\n");
    return false;
  }
  m_devices.find(address)->isPresent = 1;
  ods(m_trace, "CZelDevClsids::add: installed successfully %012I64x %S\n", address, CGuidStr(clsid).Text());
  return true;
}

bool CZelDevClsids::install(ULONGLONG address, const GUID& clsid) {
  BLUETOOTH_FIND_RADIO_PARAMS params{sizeof params};
  HANDLE radio = nullptr;
  const HBLUETOOTH_RADIO_FIND find = BluetoothFindFirstRadio(&params, &radio);
  if (find == nullptr) {
    ods(m_trace, "MyGetDeviceInfo: BluetoothFindFirstRadio failed. err=%d\n", GetLastError());
    return false;
  }
  BluetoothFindRadioClose(find);
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  info.Address.ullLong = address;
  const DWORD rc = BluetoothGetDeviceInfo(radio, &info);
  CloseHandle(radio);
  if (rc != ERROR_SUCCESS) {
    ods(m_trace, "MyGetDeviceInfo: BluetoothGetDeviceInfo failed. err=%d\n", rc);
    return false;
  }
  info.szName[BLUETOOTH_MAX_NAME_SIZE - 1] = 0;
  return AddBtShellFolderRegistration(CGuidStr(clsid).Text(), kShellFolderAttributes, ShellItemIconId(info.ulClassofDevice),
                                      address, info.szName);
}

bool CZelDevClsids::AddBtShellFolderRegistration(LPCWSTR szClsid, DWORD dwAttributes, int nIconId, ULONGLONG address,
                                                 LPCWSTR szName) {
  std::u16string installDir;
  if (szClsid == nullptr || szName == nullptr || !ReadInstallDir(&installDir)) return false;
  ods(m_trace, "CZelDevClsids::AddBtShellFolderRegistration : clsid=%S attr=0x%x icon=%d addr=%012I64x name=%S\n", szClsid,
      dwAttributes, nIconId, address, szName);
  const std::u16string key = ClassKey(szClsid);
  const char* failed = nullptr;
  LSTATUS rc = SetString(HKEY_CLASSES_ROOT, key, nullptr, szName);
  if (rc != ERROR_SUCCESS) failed = "name";
  if (failed == nullptr &&
      (rc = SHSetValueW(HKEY_CLASSES_ROOT, key.c_str(), kDeviceAddressValue, REG_QWORD, &address, sizeof address)) != ERROR_SUCCESS)
    failed = "address";
  if (failed == nullptr) {
    BYTE bda[6];
    BdAddrOf(address, bda);
    WString path;
    int index = 0;
    if (GetDeviceIconPath(bda, path, &index)) {
      const std::u16string location = index > 0 ? zel::text::FormatW(u"%ls,-%d", path.c_str(), index) : path;
      ods(m_trace, "CZelDevClsids::AddBtShellFolderRegistration: Key DefaultIcon = '%ls (nIndex %d)\n", location.c_str(), index);
      if ((rc = SetString(HKEY_CLASSES_ROOT, key + u"\\DefaultIcon", nullptr, location)) != ERROR_SUCCESS) failed = "icon location";
    } else {
      ods(m_trace, "CZelDevClsids::AddBtShellFolderRegistration: GetDeviceIconPath is failed\n");
    }
  }
  const std::u16string server = key + u"\\InprocServer32";
  if (failed == nullptr && (rc = SetString(HKEY_CLASSES_ROOT, server, nullptr, installDir + kNamespaceExtensionDll)) != ERROR_SUCCESS)
    failed = "location";
  if (failed == nullptr && (rc = SetString(HKEY_CLASSES_ROOT, server, u"ThreadingModel", u"Apartment")) != ERROR_SUCCESS)
    failed = "threading model";
  if (failed == nullptr &&
      (rc = SHSetValueW(HKEY_CLASSES_ROOT, (key + u"\\ShellFolder").c_str(), u"Attributes", REG_BINARY, &dwAttributes,
                        sizeof dwAttributes)) != ERROR_SUCCESS)
    failed = "attributes";
  if (failed == nullptr &&
      (rc = SetString(HKEY_CLASSES_ROOT, key + u"\\" + kContextMenuHandlerKey, nullptr, u"", true)) != ERROR_SUCCESS)
    failed = "ContextMenu handlers";
  if (failed == nullptr) return true;
  ods(m_trace, "CZelDevClsids::AddBtShellFolderRegistration: failed to write %s. err=%d\n", failed, rc);
  MyRegDeleteKeyExW(HKEY_CLASSES_ROOT, key.c_str(), m_trace);
  return false;
}

bool CZelDevClsids::uninstall(const GUID& clsid) {
  const LSTATUS rc = SHDeleteKeyW(HKEY_CLASSES_ROOT, ClassKey(CGuidStr(clsid).Text()).c_str());
  if (rc != ERROR_SUCCESS) {
    ods(m_trace, "CZelDevClsids::uninstall: SHDeleteKey failed. err=%d\n", rc);
    return false;
  }
  return true;
}

bool CZelDevClsids::uninstall(ULONGLONG address) {
  ZelAddrGuidEntry* entry = m_devices.find(address);
  if (entry == nullptr || entry->isPresent == 0) return false;
  entry->isPresent = 0;
  return uninstall(entry->clsid);
}

void CZelDevClsids::uninstallAll() {
  for (size_t i = 0; i < m_devices.size(); ++i) {
    if (m_devices[i].isPresent == 0) continue;
    m_devices[i].isPresent = 0;
    uninstall(m_devices[i].clsid);
  }
}
