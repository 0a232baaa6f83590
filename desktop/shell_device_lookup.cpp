// Walking the device nodes and the shell's folders for a device's entry.
#include "desktop/shell_device_lookup.h"

#include <cstring>
#include <string>

#include "config/device_address.h"
#include "desktop/desktop_trace.h"
#include "platform/base/last_error.h"
#include "platform/com/guid_calls.h"
#include "platform/setupapi/bthenum_nodes.h"
#include "platform/setupapi/instance_id_narrow.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_strings.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"

namespace {

constexpr DWORD kInstanceIdChars = 260;
constexpr DWORD kContainerIdBytes = 520;
constexpr size_t kAddressDigits = 12;
constexpr size_t kUnderscoreDistance = 13;
constexpr WCHAR kDevicesFolderPrefix[] = u"devices and printers";
constexpr size_t kMaxFolderItems = 100000;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The subfolder's normal display name; empty (traced) when it cannot be read.
std::u16string DisplayName(IShellFolder2* folder, LPCITEMIDLIST child) {
  STRRET name{};
  HRESULT hr = folder->GetDisplayNameOf(child, SHGDN_NORMAL, &name);
  if (FAILED(hr)) {
    ods("EnumShellFolder GetDisplayNameOf failed 0x%x", hr);
    return {};
  }
  WCHAR text[MAX_PATH] = {};
  hr = StrRetToBufW(&name, child, text, MAX_PATH);
  if (FAILED(hr)) {
    ods("EnumShellFolder StrRetToBuf failed 0x%x", hr);
    return {};
  }
  return text;
}

// Binds to a child folder and searches it nested; the child's id combined with the result.
bool SearchSubfolder(IShellFolder2* folder, LPCITEMIDLIST child, const GUID& containerId, LPITEMIDLIST* ppidl) {
  void* bound = nullptr;
  if (FAILED(folder->BindToObject(child, nullptr, IID_IShellFolder2, &bound)) || bound == nullptr) return false;
  auto* subfolder = static_cast<IShellFolder2*>(bound);
  LPITEMIDLIST inner = nullptr;
  const bool found = EnumShellFolder(subfolder, containerId, &inner, true);
  subfolder->Release();
  if (!found) return false;
  *ppidl = ILCombine(child, inner);
  ILFree(inner);
  return *ppidl != nullptr;
}

// Calls visit for each subfolder (or each item, nested) until it answers true.
template <class Visit>
bool ForEachChild(IShellFolder2* folder, DWORD flags, Visit visit) {
  IEnumIDList* items = nullptr;
  if (FAILED(folder->EnumObjects(nullptr, flags, &items)) || items == nullptr) return false;
  bool found = false;
  LPITEMIDLIST child = nullptr;
  ULONG fetched = 0;
  for (size_t n = 0; !found && n < kMaxFolderItems && items->Next(1, &child, &fetched) == S_OK && fetched == 1; ++n) {
    found = visit(child);
    ILFree(child);
    child = nullptr;
  }
  items->Release();
  return found;
}

bool FindUnder(int csidl, const GUID& containerId, LPITEMIDLIST* ppidl) {
  LPITEMIDLIST panel = nullptr;
  if (FAILED(SHGetFolderLocation(nullptr, csidl, nullptr, 0, &panel))) return false;
  IShellFolder* desktop = nullptr;
  void* bound = nullptr;
  bool found = false;
  if (SUCCEEDED(SHGetDesktopFolder(&desktop)) &&
      SUCCEEDED(desktop->BindToObject(panel, nullptr, IID_IShellFolder2, &bound)) && bound != nullptr) {
    auto* folder = static_cast<IShellFolder2*>(bound);
    LPITEMIDLIST inner = nullptr;
    if (EnumShellFolder(folder, containerId, &inner, false)) {
      *ppidl = ILCombine(panel, inner);
      found = *ppidl != nullptr;
      ILFree(inner);
    }
    folder->Release();
  }
  if (desktop != nullptr) desktop->Release();
  ILFree(panel);
  return found;
}

}  // namespace

bool InstanceIdToBdAddr(LPCSTR szInstanceId, BYTE* pBdAddr) {
  if (pBdAddr == nullptr) return false;
  std::memset(pBdAddr, 0, BD_ADDR_LEN);
  if (szInstanceId == nullptr) return false;
  const std::string id(szInstanceId, strnlen(szInstanceId, kInstanceIdChars));
  const size_t amp = id.rfind('&');
  const size_t underscore = id.rfind('_');
  if (amp == std::string::npos || underscore == std::string::npos || underscore != amp + kUnderscoreDistance)
    return false;
  unsigned long long value = 0;
  for (size_t i = amp + 1; i < amp + 1 + kAddressDigits; ++i) {
    const int digit = HexValue(id[i]);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  for (size_t i = 0; i < BD_ADDR_LEN; ++i) pBdAddr[i] = static_cast<BYTE>(value >> (8 * (BD_ADDR_LEN - 1 - i)));
  return true;
}

bool FindContainerID(const BYTE* pBdAddr, GUID* pContainerId) {
  if (pBdAddr == nullptr || pContainerId == nullptr) return false;
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_BLUETOOTH_VIRTUAL, u"BTHENUM", nullptr, 0);
  if (set == INVALID_HANDLE_VALUE) {
    ods("FindContainerID SetupDiGetClassDevs failed. err=%d\n", GetLastError());
    return false;
  }
  bool found = false;
  SP_DEVINFO_DATA node{};
  node.cbSize = sizeof node;
  for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(set, i, &node); ++i) {
    char instanceId[kInstanceIdChars] = {};
    if (!SetupDiGetDeviceInstanceIdA(set, &node, instanceId, kInstanceIdChars, nullptr)) {
      ods("FindContainerID SetupDiGetDeviceInstanceIdA LastErrord %d \n", GetLastError());
      continue;
    }
    BYTE address[BD_ADDR_LEN];
    if (!InstanceIdToBdAddr(instanceId, address) || std::memcmp(address, pBdAddr, BD_ADDR_LEN) != 0) continue;
    WCHAR text[kContainerIdBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &node, SPDRP_CONTAINER_ID, &type, reinterpret_cast<BYTE*>(text),
                                           kContainerIdBytes, nullptr)) {
      ods("FindContainerID SPDRP_CONTAINER_ID doesn't work LastErrord %d \n", GetLastError());
      continue;
    }
    found = SUCCEEDED(CLSIDFromString(text, pContainerId));
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

bool GetContainerID(IShellFolder2* pFolder, LPCITEMIDLIST pidlChild, GUID* pContainerId) {
  if (pFolder == nullptr || pidlChild == nullptr || pContainerId == nullptr) return false;
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr = pFolder->GetDetailsEx(pidlChild, &PKEY_FunctionInstanceId, &value);
  if (FAILED(hr) || value.vt != VT_BSTR || value.bstrVal == nullptr) {
    ods("folder2->GetDetailsEx failed 0x%x \n", hr);
    VariantClear(&value);
    return false;
  }
  const std::string text = zel::text::WideToAnsi(value.bstrVal);
  VariantClear(&value);
  const size_t at = text.find("DDO:{");
  if (at == std::string::npos) return false;
  const std::u16string guid = zel::text::AnsiToWide(text.substr(at + 4));
  if (FAILED(CLSIDFromString(guid.c_str(), pContainerId))) {
    ods("folder2->GetDetailsEx CLSIDFromString is failed (%s) \n", text.c_str());
    return false;
  }
  return true;
}

bool EnumShellFolder(IShellFolder2* pFolder, const GUID& containerId, LPITEMIDLIST* ppidl, bool bNested) {
  if (pFolder == nullptr || ppidl == nullptr) return false;
  *ppidl = nullptr;
  if (!bNested) {
    const bool found = ForEachChild(pFolder, SHCONTF_FOLDERS, [&](LPITEMIDLIST child) {
      const std::u16string name = DisplayName(pFolder, child);
      const std::u16string_view prefix(kDevicesFolderPrefix);
      if (name.size() < prefix.size() || !zel::text::EqualsNoCase(std::u16string_view(name).substr(0, prefix.size()), prefix))
        return false;
      return SearchSubfolder(pFolder, child, containerId, ppidl);
    });
    if (found) return true;
  }
  return ForEachChild(pFolder, SHCONTF_FOLDERS, [&](LPITEMIDLIST child) {
    if (!bNested) return SearchSubfolder(pFolder, child, containerId, ppidl);
    GUID id{};
    if (!GetContainerID(pFolder, child, &id) || !(id == containerId)) return false;
    *ppidl = ILClone(child);
    return *ppidl != nullptr;
  });
}

bool FindPidlDeviceByBdAddr(const BYTE* pBdAddr, LPITEMIDLIST* ppidl) {
  if (ppidl == nullptr) return false;
  *ppidl = nullptr;
  GUID containerId{};
  if (!FindContainerID(pBdAddr, &containerId)) return false;
  return FindUnder(CSIDL_CONTROLS, containerId, ppidl);
}

bool FindPidlMyDevice(LPITEMIDLIST* ppidl) {
  if (ppidl == nullptr) return false;
  *ppidl = nullptr;
  return FindUnder(CSIDL_CONTROLS, kComputerContainerId, ppidl);
}
