// Device icon locations: the cached value, else the shell's icon property of the device's
// entry, stored back on its own so that nothing else of the record is rewritten.
#include "desktop/device_icon_path.h"

#include <iterator>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/general_settings.h"
#include "config/settings_access.h"
#include "config/settings_values.h"
#include "desktop/desktop_trace.h"
#include "desktop/icon_location_split.h"
#include "desktop/shell_device_lookup.h"
#include "platform/text/wide_string.h"

namespace {

constexpr WCHAR kIconPathValue[] = u"IconPath";
constexpr WCHAR kMyCompPathIconValue[] = u"MyCompPathIcon";

enum class CacheForm { WideTextBinary, WideString };

// The shell's icon property of the entry a lookup finds; empty when there is none.
std::u16string ShellIconLocation(bool (*find)(LPITEMIDLIST*, const BYTE*), const BYTE* pBdAddr) {
  LPITEMIDLIST pidl = nullptr;
  if (!find(&pidl, pBdAddr)) return {};
  std::u16string location;
  void* bound = nullptr;
  LPCITEMIDLIST last = nullptr;
  if (SUCCEEDED(SHBindToParent(pidl, IID_IShellFolder2, &bound, &last)) && bound != nullptr) {
    auto* folder = static_cast<IShellFolder2*>(bound);
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(folder->GetDetailsEx(last, &PKEY_DeviceDisplay_Icon, &value)) && value.vt == VT_BSTR &&
        value.bstrVal != nullptr)
      location.assign(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    folder->Release();
  }
  ILFree(pidl);
  return location;
}

// Writes the one cache value into an existing settings key (never creating a record).
void StoreCache(HKEY root, const WString& keyPath, LPCWSTR valueName, CacheForm form, const std::u16string& text) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(root, keyPath.c_str(), 0, CfgWriteAccess(), &key);
  if (rc == ERROR_SUCCESS) {
    rc = static_cast<LSTATUS>(form == CacheForm::WideTextBinary
                                  ? zel::config::PutWideTextBinaryValue(key, valueName, text.c_str(), text.size() + 1)
                                  : zel::config::PutWideStringValue(key, valueName, text.c_str(), text.size() + 1));
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) ods("GetDeviceIconPath: caching %ls failed. err=%d", valueName, rc);
}

bool Finish(const std::u16string& location, WString& strPath, int* pnIndex) {
  if (location.empty()) return false;
  const zel::desktop::IconLocation split = zel::desktop::SplitIconLocation(location);
  strPath = split.path;
  *pnIndex = split.index;
  return true;
}

bool FindDevice(LPITEMIDLIST* ppidl, const BYTE* pBdAddr) { return FindPidlDeviceByBdAddr(pBdAddr, ppidl); }
bool FindComputer(LPITEMIDLIST* ppidl, const BYTE*) { return FindPidlMyDevice(ppidl); }

}  // namespace

bool GetDeviceIconPath(const BYTE* pBdAddr, WString& strPath, int* pnIndex) {
  strPath.clear();
  if (pnIndex == nullptr || pBdAddr == nullptr) return false;
  *pnIndex = 0;
  CBTDevCfg record(zel::config::FormatDeviceAddress(pBdAddr).c_str());
  const bool recorded = record.Read() == ERROR_SUCCESS;
  std::u16string location(record.m_szIconPath, zel::text::BoundedLength(record.m_szIconPath, std::size(record.m_szIconPath)));
  if (location.empty()) {
    location = ShellIconLocation(&FindDevice, pBdAddr);
    if (recorded) {
      const bool fits = !location.empty() && location.size() <= kMaxCachedIconLocationChars;
      StoreCache(HKEY_LOCAL_MACHINE, zel::config::DeviceKeyPath(pBdAddr), kIconPathValue, CacheForm::WideTextBinary,
                 fits ? location : std::u16string());
    }
  }
  return Finish(location, strPath, pnIndex);
}

bool GetLocalDeviceIconPath(WString& strPath, int* pnIndex) {
  strPath.clear();
  if (pnIndex == nullptr) return false;
  *pnIndex = 0;
  CBTGeneralCfg general;
  const bool recorded = general.Read() == ERROR_SUCCESS;
  std::u16string location(general.m_szMyCompPathIcon,
                          zel::text::BoundedLength(general.m_szMyCompPathIcon, std::size(general.m_szMyCompPathIcon)));
  if (location.empty()) {
    location = ShellIconLocation(&FindComputer, nullptr);
    if (location.size() > kMaxCachedIconLocationChars) location.clear();
    if (recorded && !location.empty())
      StoreCache(general.m_hBaseKey, general.FullKeyPath(), kMyCompPathIconValue, CacheForm::WideString, location);
  }
  return Finish(location, strPath, pnIndex);
}
