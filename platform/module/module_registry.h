// What the module table holds: the modules that package/ stand-ins and tests register by
// file name, their exports and resources, and the log of load requests.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/module/resource_id.h"

namespace zel::module {

using Exports = std::map<std::string, FARPROC>;

template <class Function>
FARPROC AsFarProc(Function* f) {
  return reinterpret_cast<FARPROC>(f);
}

struct RawResource {
  ResourceId type;
  ResourceId name;
  std::vector<BYTE> bytes;
};

// Icon groups are found by number; the bytes are whatever image the stand-in carries.
struct Resources {
  std::map<UINT, std::u16string> strings{};    // string table (LoadStringW)
  std::map<UINT, std::vector<BYTE>> icons{};   // RT_GROUP_ICON by number
  std::map<UINT, std::vector<BYTE>> dialogs{};  // RT_DIALOG templates by number
  std::vector<RawResource> data{};             // any other type and name (FindResourceW)
};

// Replaces any earlier registration of the same file name (compared case-insensitively).
// Handles already loaded keep the module they loaded until they are freed.
void RegisterModule(std::u16string_view fileName, Exports exports, Resources resources = {});
// False when no such module was registered. New loads then fail with ERROR_MOD_NOT_FOUND.
bool UnregisterModule(std::u16string_view fileName);
// Makes GetProcAddress fail with ERROR_PROC_NOT_FOUND for one export (or answer again);
// false when the module is not registered.
bool SetExportMissing(std::u16string_view fileName, std::string_view exportName, bool missing);

// The program itself: GetModuleHandleW(NULL), GetModuleFileNameW(NULL) and resource calls
// on a NULL module. The default path is kDefaultInstallFolder + the program's file name.
inline constexpr std::u16string_view kDefaultInstallFolder = u"C:\\Program Files\\Veltrix";
void SetMainModule(std::u16string_view windowsPath, Resources resources = {});

struct LoadRequest {
  std::u16string path;  // exactly as the caller passed it
  DWORD flags = 0;
  bool loaded = false;
};
std::vector<LoadRequest> LoadRequests();
void ClearLoadRequests();

// Forgets every registration, loaded module and request, and restores the default main
// module (tests).
void ResetModuleTable();

}  // namespace zel::module
