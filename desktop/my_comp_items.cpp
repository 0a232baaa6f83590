// Keeping the My Computer items of paired devices in step with their services.
#include "desktop/my_comp_items.h"

#include <functional>
#include <string>

#include "desktop/dev_clsids.h"
#include "desktop/guid_text.h"
#include "desktop/registry_delete_retry.h"
#include "desktop/shell_device_lookup.h"
#include "desktop/shell_item_keys.h"
#include "desktop/vdp_filter_registration.h"
#include "platform/base/last_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_notify.h"
#include "platform/shell/shell_strings.h"
#include "platform/text/format.h"

namespace {

constexpr DWORD kMaxNameSpaceSubkeys = 1000;
constexpr DWORD kSubkeyChars = 260;
constexpr DWORD kItemNameBytes = 520;
constexpr WORD kObexFileTransfer = 0x1106;
constexpr WORD kObexObjectPush = 0x1105;
constexpr WORD kImagingResponder = 0x111B;
constexpr WORD kVideoSource = 0x1303;

std::u16string ValueName(ULONGLONG address) { return zel::text::FormatW(u"%012I64x", address); }

bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Calls visit for each remembered or authenticated device, found without an inquiry.
void ForEachPairedDevice(ZelMyCompTrace trace, const char* caller, const std::function<void(const BLUETOOTH_DEVICE_INFO&)>& visit) {
  BLUETOOTH_DEVICE_SEARCH_PARAMS search{};
  search.dwSize = sizeof search;
  search.fReturnAuthenticated = TRUE;
  search.fReturnRemembered = TRUE;
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  const HBLUETOOTH_DEVICE_FIND find = BluetoothFindFirstDevice(&search, &info);
  if (find == nullptr) {
    ods(trace, "%s: no one remote device found\n", caller);
    return;
  }
  do {
    if (info.fAuthenticated && info.fRemembered) visit(info);
    info = BLUETOOTH_DEVICE_INFO{};
    info.dwSize = sizeof info;
  } while (BluetoothFindNextDevice(find, &info));
  BluetoothFindDeviceClose(find);
}

// The item's display name: the device's class from the map value, then the class's name.
bool GetItemName(ZelMyCompTrace trace, ULONGLONG address, std::u16string* name) {
  WCHAR clsid[kItemNameBytes / sizeof(WCHAR) + 1] = {};
  DWORD bytes = kItemNameBytes;
  LSTATUS rc = SHGetValueW(HKEY_CLASSES_ROOT, kDeviceClassMapKey, ValueName(address).c_str(), nullptr, clsid, &bytes);
  if (rc != ERROR_SUCCESS) {
    ods(trace, "GetItemName: SHGetValue(clsid) failed. err=%d\n", rc);
    return false;
  }
  WCHAR text[kItemNameBytes / sizeof(WCHAR) + 1] = {};
  bytes = kItemNameBytes;
  rc = SHGetValueW(HKEY_CLASSES_ROOT, (std::u16string(kClsidKeyPrefix) + clsid).c_str(), nullptr, nullptr, text, &bytes);
  if (rc != ERROR_SUCCESS) {
    ods(trace, "GetItemName: SHGetValue(name) failed. err=%d\n", rc);
    return false;
  }
  *name = text;
  return true;
}

// The full id list of the My Computer child whose normal display name is exactly name.
LPITEMIDLIST FtpShortcutNameToPidl(const std::u16string& name) {
  LPITEMIDLIST drives = nullptr;
  if (FAILED(SHGetFolderLocation(nullptr, CSIDL_DRIVES, nullptr, 0, &drives))) return nullptr;
  IShellFolder* desktop = nullptr;
  void* bound = nullptr;
  LPITEMIDLIST found = nullptr;
  if (SUCCEEDED(SHGetDesktopFolder(&desktop)) &&
      SUCCEEDED(desktop->BindToObject(drives, nullptr, IID_IShellFolder2, &bound)) && bound != nullptr) {
    auto* folder = static_cast<IShellFolder2*>(bound);
    IEnumIDList* items = nullptr;
    if (SUCCEEDED(folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items)) && items != nullptr) {
      LPITEMIDLIST child = nullptr;
      ULONG fetched = 0;
      for (DWORD n = 0; found == nullptr && n < kMaxNameSpaceSubkeys && items->Next(1, &child, &fetched) == S_OK; ++n) {
        STRRET text{};
        WCHAR display[MAX_PATH] = {};
        if (SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_NORMAL, &text)) &&
            SUCCEEDED(StrRetToBufW(&text, child, display, MAX_PATH)) && name == display)
          found = ILCombine(drives, child);
        ILFree(child);
      }
      items->Release();
    }
    folder->Release();
  }
  if (desktop != nullptr) desktop->Release();
  ILFree(drives);
  return found;
}

}  // namespace

ServiceCheck IsServiceInstalled(ZelMyCompTrace trace, ULONGLONG address, BOOL* pbVideo) {
  if (pbVideo != nullptr) *pbVideo = FALSE;
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  info.Address.ullLong = address;
  GUID services[kMaxListedServices];
  DWORD count = kMaxListedServices;
  const DWORD rc = BluetoothEnumerateInstalledServices(nullptr, &info, &count, services);
  if (rc != ERROR_SUCCESS) {
    ods(trace, "IsServiceInstalled: BluetoothEnumerateInstalledServices failed. err=%d\n", rc);
    return ServiceCheck::ListingFailed;
  }
  bool supported = false;
  for (DWORD i = 0; i < count && i < kMaxListedServices; ++i) {
    const auto uuid = static_cast<WORD>(services[i].Data1);
    const bool installed = uuid == kObexFileTransfer || uuid == kObexObjectPush || uuid == kImagingResponder;
    ods(trace, "IsServiceInstalled: uuid=%x bInstalled=%d\n", uuid, installed ? 1 : 0);
    supported = supported || installed;
    if (uuid == kVideoSource && pbVideo != nullptr) *pbVideo = TRUE;
  }
  return supported ? ServiceCheck::Supported : ServiceCheck::NoSupportedService;
}

void NotifyShell(ZelMyCompTrace trace, bool deleted, ULONGLONG address) {
  std::u16string name;
  if (!GetItemName(trace, address, &name)) {
    ods(trace, "NotifyShell: GetItemName failed\n");
    return;
  }
  const LPITEMIDLIST pidl = FtpShortcutNameToPidl(name);
  if (pidl == nullptr) {
    ods(trace, "NotifyShell: FtpShortcutNameToPidl failed\n");
    return;
  }
  SHChangeNotify(deleted ? SHCNE_RMDIR : SHCNE_MKDIR, SHCNF_IDLIST, pidl, nullptr);
  SHChangeNotify(deleted ? SHCNE_DELETE : SHCNE_CREATE, SHCNF_IDLIST, pidl, nullptr);
  ILFree(pidl);
}

void DeleteDisabledMyCompItems(ZelMyCompTrace trace, BOOL bAll) {
  CZelDevClsids classes(trace);
  HKEY nameSpace = nullptr;
  const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kMyCompNameSpaceKey, 0, KEY_READ, &nameSpace);
  if (rc != ERROR_SUCCESS) {
    ods(trace, "DeleteDisabledMyCompItems: RegOpenKeyEx failed. err=%d\n", rc);
    return;
  }
  // Each removal starts the enumeration again; a subkey that stays is passed over next time.
  for (DWORD index = 0, steps = 0; index < kMaxNameSpaceSubkeys && steps < 2 * kMaxNameSpaceSubkeys; ++index, ++steps) {
    WCHAR subkey[kSubkeyChars] = {};
    DWORD chars = kSubkeyChars;
    const LSTATUS e = RegEnumKeyExW(nameSpace, index, subkey, &chars, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_MORE_DATA) continue;
    if (e != ERROR_SUCCESS) break;
    const CGuidStr clsid(subkey);
    const ZelAddrGuidEntry* entry = clsid.Guid().Data1 != 0 ? classes.m_devices.find(clsid.Guid()) : nullptr;
    if (entry == nullptr) continue;
    const ULONGLONG address = entry->address;
    const bool remove = bAll || entry->isPresent == 0 ||
                        IsServiceInstalled(trace, address, nullptr) == ServiceCheck::NoSupportedService;
    if (!remove) continue;
    NotifyShell(trace, true, address);
    const std::u16string path = std::u16string(kMyCompNameSpaceKey) + u"\\" + subkey;
    const LSTATUS deleted = MyRegDeleteKeyExW(HKEY_CURRENT_USER, path.c_str(), trace);
    if (deleted != ERROR_SUCCESS) {
      ods(trace, "DeleteDisabledMyCompItems: MyRegDeleteKeyExW(%S) failed. err=%d\n", subkey, deleted);
      continue;
    }
    ods(trace, "DeleteDisabledMyCompItems: item deleted. %S\n", subkey);
    index = static_cast<DWORD>(-1);  // from the start again
  }
  RegCloseKey(nameSpace);
}

void CreateEnabledMyCompItems(ZelMyCompTrace trace) {
  CZelDevClsids classes(trace);
  ForEachPairedDevice(trace, "CreateEnabledMyCompItems", [&](const BLUETOOTH_DEVICE_INFO& info) {
    const ULONGLONG address = info.Address.ullLong;
    if (IsServiceInstalled(trace, address, nullptr) != ServiceCheck::Supported) {
      ods(trace, "CreateEnabledMyCompItems: no supported service for %012I64x\n", address);
      return;
    }
    const ZelAddrGuidEntry* entry = classes.m_devices.find(address);
    if (entry == nullptr) {
      ods(trace, "CreateEnabledMyCompItems: CLSID is not generated for %012I64x\n", address);
      return;
    }
    if (entry->isPresent == 0) {
      ods(trace, "CreateEnabledMyCompItems: service is not installed for %012I64x\n", address);
      return;
    }
    const CGuidStr clsid(entry->clsid);
    const std::u16string ignored = std::u16string(kExplorerClsidKeyPrefix) + clsid.Text();
    if (KeyExists(HKEY_CURRENT_USER, ignored)) {
      ods(trace, "CreateEnabledMyCompItems: Delete ignore key %S for %012I64x\n", clsid.Text(), address);
      MyRegDeleteKeyExW(HKEY_CURRENT_USER, ignored.c_str(), trace);
    }
    const std::u16string item = std::u16string(kMyCompNameSpaceKey) + u"\\" + clsid.Text();
    if (KeyExists(HKEY_CURRENT_USER, item)) {
      ods(trace, "CreateEnabledMyCompItems: MyComp item exists already for %012I64x\n", address);
      return;
    }
    const LSTATUS rc = SHSetValueW(HKEY_CURRENT_USER, item.c_str(), nullptr, REG_SZ, u"", 0);
    if (rc != ERROR_SUCCESS) {
      ods(trace, "CreateEnabledMyCompItems: SHSetValue failed. err=%d\n", rc);
      return;
    }
    ods(trace, "CreateEnabledMyCompItems: MyComp item is installed for device %012I64x\n", address);
    NotifyShell(trace, false, address);
  });
}

void ZelMyCompItemsInstallAllPaired(ZelMyCompTrace trace, BOOL bVdp) {
  CZelDevClsids classes(trace);
  bool checkVideo = bVdp && !IsVdpFilterRegistered();
  ForEachPairedDevice(trace, "ZelMyCompItemsInstallAllPaired", [&](const BLUETOOTH_DEVICE_INFO& info) {
    const ULONGLONG address = info.Address.ullLong;
    BOOL video = FALSE;
    if (IsServiceInstalled(trace, address, checkVideo ? &video : nullptr) == ServiceCheck::Supported)
      classes.add(address);
    else
      ods(trace, "ZelMyCompItemsInstallAllPaired: no installed services for device %012I64x\n", address);
    if (checkVideo && video && !IsVdpFilterRegistered()) {
      RegisterVdpFilter(TRUE, trace);
      checkVideo = false;
    }
  });
}

void ZelMyCompItemsUpdate(ZelMyCompTrace trace) {
  DeleteDisabledMyCompItems(trace, FALSE);
  CreateEnabledMyCompItems(trace);
}

void ZelMyCompItemsDeleteAll(ZelMyCompTrace trace) { DeleteDisabledMyCompItems(trace, TRUE); }

void ZelMyCompItemsUninstallAll(ZelMyCompTrace trace) {
  CZelDevClsids(trace).uninstallAll();
  DeleteDisabledMyCompItems(trace, FALSE);
  LPITEMIDLIST drives = nullptr;
  const HRESULT hr = SHGetFolderLocation(nullptr, CSIDL_DRIVES, nullptr, 0, &drives);
  if (FAILED(hr)) {
    ods(trace, "UpdateMyComp SHGetFolderLocation failed. hr=0x%x\n", hr);
    return;
  }
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, drives, nullptr);
  ILFree(drives);
}

void ZelMyCompItemsVirtDeviceInstalled(ZelMyCompTrace trace, ULONGLONG address) { CZelDevClsids(trace).add(address); }

ULONGLONG ZelMyCompItemsGetAddrFromInstancePath(LPCSTR szInstancePath) {
  BYTE bda[6];
  if (!InstanceIdToBdAddr(szInstancePath, bda)) return 0;
  ULONGLONG address = 0;
  for (BYTE b : bda) address = (address << 8) | b;
  return address;
}
