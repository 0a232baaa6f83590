// PIM names: the package's resource strings, the system's mail and contacts programs and the
// calendar's registered friendly name.
#include "api/pim_text.h"

#include <vector>

#include "core/package_library_path.h"
#include "core/trace.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/registry/expand_env.h"
#include "platform/registry/registry.h"
#include "platform/system/system_info.h"
#include "platform/text/wide_string.h"

namespace orvapiM {
namespace {

// Turns a PIM number and store into a display name, taken from the package's resource library or
// from the system's own programs. GetPIMText picks the source; the system lookups read a registry
// text, expand it into a path or indirect string, map that module as data and load a string from
// it. Lookups that fill a caller's buffer report failures as error codes, which GetPIMText does
// not pass on.
constexpr DWORD kRegistryTextBytes = 256;
constexpr DWORD kPimOutlook = 1;
constexpr DWORD kPimOutlookExpress = 3;
constexpr DWORD kPimWindows = 4;
constexpr DWORD kPimLotusNotes = 5;
constexpr DWORD kPimWindowsCalendar = 7;

// The string from the module loaded as a data file; empty when either is missing.
WString StringOfModule(LPCWSTR path, UINT id) {
  // Mapped as a data file, the module runs no code of its own; it only serves its resources.
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  WCHAR text[PIM_TEXT_CHARS + 1] = {};
  const int n = LoadStringW(module, id, text, PIM_TEXT_CHARS + 1);
  FreeLibrary(module);
  return n > 0 ? WString(text, static_cast<size_t>(n)) : WString();
}

// A registry text of at most 256 bytes, NUL-terminated within them.
LSTATUS ReadText(HKEY hKey, LPCWSTR name, WString* text) {
  // One WCHAR beyond the 256 bytes, zeroed, keeps the text terminated even when the registry value
  // was stored without a NUL.
  WCHAR buffer[kRegistryTextBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = REG_NONE;
  DWORD cb = kRegistryTextBytes;
  const LSTATUS rc = RegQueryValueExW(hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb);
  if (rc != ERROR_SUCCESS) return rc;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_DATATYPE_MISMATCH;
  text->assign(buffer, zel::text::BoundedLength(buffer, cb / sizeof(WCHAR)));
  return ERROR_SUCCESS;
}

DWORD NameFromProgram(const char* who, LPCWSTR program, UINT id, LPWSTR szBuf, DWORD cchBuf) {
  HKEY hKey = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows Mail", 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::%s RegOpenKeyEx failed error =0x%x", who, rc);
    return static_cast<DWORD>(rc);
  }
  WString root;
  rc = ReadText(hKey, u"InstallRoot", &root);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::%s RegQueryValueEx failed error =0x%x", who, rc);
    return static_cast<DWORD>(rc);
  }
  const WString path = zel::registry::ExpandEnvironmentText(root) + program;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    const DWORD error = GetLastError();
    // The load failure is traced with the query's text.
    ZelTraceErr("ZELConfig::%s RegQueryValueEx failed error =0x%x", who, error);
    return error;
  }
  const int n = LoadStringW(module, id, szBuf, static_cast<int>(cchBuf));
  const DWORD error = n > 0 ? ERROR_SUCCESS : GetLastError();
  FreeLibrary(module);
  return error;
}

// Reduces a buffer-filling lookup to a string, with any error becoming an empty text.
WString NameOf(DWORD (*lookup)(LPWSTR, DWORD)) {
  WCHAR text[PIM_TEXT_CHARS + 1] = {};
  return lookup(text, PIM_TEXT_CHARS + 1) == ERROR_SUCCESS ? WString(text) : WString();
}

}  // namespace

// For "@a.dll,-12" the comma is at 6: substr(1, 5) gives "a.dll", and "-12" less its sign gives
// 12.
bool SplitIndirectString(std::u16string_view value, WString* library, UINT* id) {
  const size_t comma = value.find(u',');
  // A comma at 0 is refused as well, since comma - 1 would wrap below.
  if (comma == std::u16string_view::npos || comma == 0) return false;
  *library = WString(value.substr(1, comma - 1));
  WString number(value.substr(comma + 1));
  if (!number.empty() && number[0] == u'-') number.erase(0, 1);
  *id = static_cast<UINT>(_wtoi(number.c_str()));
  return true;
}

DWORD BT_LoadStringFromLibrary(LPCWSTR szLibName, LPCWSTR szKeyName, LPWSTR szBuf, DWORD cchBuf) {
  HKEY hKey = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, szLibName, 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::BT_LoadStringFromLibrary RegOpenKeyEx failed error = 0x%x", rc);
    return static_cast<DWORD>(rc);
  }
  WString value;
  rc = ReadText(hKey, szKeyName, &value);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::BT_LoadStringFromLibrary RegQueryValueEx failed error = 0x%x", rc);
    return static_cast<DWORD>(rc);
  }
  WString expanded = zel::registry::ExpandEnvironmentText(value);
  // Expansion can lengthen the text. The limit counts characters here, so at most 256 of them
  // reach the split.
  if (expanded.size() > kRegistryTextBytes) expanded.resize(kRegistryTextBytes);
  WString library;
  UINT id = 0;
  // szBuf stays untouched although the result is success, so a caller that reads it must have
  // initialised it, as GetPIMText does with its zeroed array.
  if (!SplitIndirectString(expanded, &library, &id)) return ERROR_SUCCESS;
  HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    const DWORD error = GetLastError();
    ZelTraceErr("ZELConfig::BT_LoadStringFromLibrary LoadLibrary failed error = 0x%x", error);
    return error;
  }
  // LoadStringW treats a count of 0 as a request to store a pointer to the resource in the buffer,
  // so that case is kept away from it.
  if (szBuf != nullptr && cchBuf > 0) LoadStringW(module, id, szBuf, static_cast<int>(cchBuf));
  FreeLibrary(module);
  return ERROR_SUCCESS;
}

DWORD BT_GetWindowsMailNameFromSystem(LPWSTR szBuf, DWORD cchBuf) {
  return NameFromProgram("BT_GetWindowsMailNameFromSystem", u"\\winmail.exe", 99, szBuf, cchBuf);
}

DWORD BT_GetWindowsContactNameFromSystem(LPWSTR szBuf, DWORD cchBuf) {
  return NameFromProgram("BT_GetWindowsContactNameFromSystem", u"\\MSOERES.dll", 2151, szBuf, cchBuf);
}

WString GetPIMText(DWORD pimId, DWORD storeId) {
  const WString resources = FindResourceLibrary().path;
  switch (pimId) {
    case kPimOutlook:
      return StringOfModule(resources.c_str(), 5181);
    case kPimOutlookExpress:
      return StringOfModule(resources.c_str(), 5178);
    case kPimLotusNotes:
      return StringOfModule(resources.c_str(), 5180);
    case kPimWindows:
      // From major version 6 on the names come from the system's programs. Only the phone book
      // store takes the contacts name; every other store number gets the mail name.
      if (zel::system::GetOsVersion().major < 6) return StringOfModule(resources.c_str(), 5179);
      return storeId == PIM_STORE_PHONEBOOK ? u"Windows " + NameOf(BT_GetWindowsContactNameFromSystem)
                                            : NameOf(BT_GetWindowsMailNameFromSystem);
    case kPimWindowsCalendar: {
      WCHAR text[PIM_TEXT_CHARS + 1] = {};
      // The result can go unread: the zeroed text is an empty name when the lookup fails or loads
      // nothing.
      BT_LoadStringFromLibrary(u"Software\\Classes\\Applications\\WinCal.exe", u"FriendlyAppName", text,
                               PIM_TEXT_CHARS + 1);
      return text;
    }
    default:
      return {};
  }
}

}  // namespace orvapiM
