// orvOSUtils: the resource files it holds and its icon members.
#include "orvapiM/zel_os_utils.h"

#include "core/package_library_path.h"
#include "core/trace.h"
#include "desktop/bt_icon_utils.h"
#include "platform/base/last_error.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/shell/icon_extraction.h"
#include "platform/shell/shell_file_info.h"

namespace orvapiM {
namespace {

HMODULE LoadDataFile(LPCWSTR name) { return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE); }

std::uint64_t Handle(HICON icon) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(icon)); }

std::uint64_t IconFrom(HMODULE module, std::uint32_t id) {
  if (module == nullptr) return 0;
  return Handle(LoadIconW(module, MAKEINTRESOURCEW(id)));
}

void Free(HINSTANCE__*& module) {
  if (module != nullptr) FreeLibrary(module);
  module = nullptr;
}

}  // namespace

orvOSUtils::orvOSUtils() {
  m_hbtrez = LoadDataFile(FindResourceLibrary().path.c_str());
  m_hbthProps = LoadDataFile(u"bthprops.cpl");
  m_hFuncDiscFolder = LoadDataFile(u"FunctionDiscoveryFolder.dll");
  m_hDDORes = LoadDataFile(u"DDoRes.dll");
  m_hMainCPL = LoadDataFile(u"main.cpl");
}

orvOSUtils::~orvOSUtils() { Dispose(); }

void orvOSUtils::Dispose() {
  Free(m_hbtrez);
  Free(m_hbthProps);
  Free(m_hFuncDiscFolder);
  Free(m_hDDORes);
  Free(m_hMainCPL);
}

std::uint64_t orvOSUtils::LoadIconFrombtrez(std::uint32_t dwIconId) { return IconFrom(m_hbtrez, dwIconId); }
std::uint64_t orvOSUtils::LoadIconFrombthProps(std::uint32_t dwIconId) { return IconFrom(m_hbthProps, dwIconId); }
std::uint64_t orvOSUtils::LoadIconFromDDORes(std::uint32_t dwIconId) { return IconFrom(m_hDDORes, dwIconId); }
std::uint64_t orvOSUtils::LoadIconFromFuncDiscFolder(std::uint32_t dwIconId) {
  return IconFrom(m_hFuncDiscFolder, dwIconId);
}
std::uint64_t orvOSUtils::LoadIconFromMainCPL(std::uint32_t dwIconId) { return IconFrom(m_hMainCPL, dwIconId); }

std::uint64_t orvOSUtils::LoadIconFromPath(const std::u16string& strFileName, std::uint32_t dwIconId) {
  if (dwIconId == 0) {
    HICON large = nullptr;
    if (ExtractIconExW(strFileName.c_str(), 0, &large, nullptr, 1) == 0 || large == nullptr) {
      ZelTraceErr("orvOSUtils::LoadIconFromPath ExtractIconExW is failed (%S) GetLastError = 0x%x", strFileName.c_str(),
                  GetLastError());
      return 0;
    }
    return Handle(large);
  }
  const HMODULE module = LoadDataFile(strFileName.c_str());
  if (module == nullptr) {
    ZelTraceErr("orvOSUtils::LoadIconFromPath LoadLibraryEx is failed (%S) GetLastError = 0x%x", strFileName.c_str(),
                GetLastError());
    return 0;
  }
  const HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(dwIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
  FreeLibrary(module);
  return Handle(reinterpret_cast<HICON>(icon));
}

std::uint64_t orvOSUtils::GetShellIconForFile(const std::u16string& strFileName) {
  SHFILEINFOW info{};
  if (SHGetFileInfoW(strFileName.c_str(), 0, &info, sizeof info, SHGFI_ICON) == 0) return 0;
  return Handle(info.hIcon);
}

std::uint64_t orvOSUtils::GetServiceIcon(ZEL_SRVICE_UUID nUUID) {
  CBTIconUtils icons;
  return Handle(icons.LoadServiceIcon(static_cast<WORD>(nUUID), 0));
}

}  // namespace orvapiM
