// LoadResString: the apps instance's string table, then the resource library as a data file.
#include "core/res_string.h"

#include "core/package_library_path.h"
#include "core/resource_module.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

bool LoadFrom(HINSTANCE module, UINT nID, WString* out) {
  WCHAR text[RES_STRING_MAX_CHARS + 1];
  const int n = LoadStringW(module, nID, text, RES_STRING_MAX_CHARS + 1);
  if (n <= 0) return false;
  out->assign(text, static_cast<size_t>(n));
  return true;
}

}  // namespace

bool LoadResString(WString& strOut, UINT nID, LPCWSTR pszDefault) {
  if (LoadFrom(GetAppsInstanceHandle(), nID, &strOut)) return true;
  const PackageLibraryPath library = FindResourceLibrary();
  HMODULE hLibrary = LoadLibraryExW(library.path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  bool found = false;
  if (hLibrary != nullptr) {
    found = LoadFrom(hLibrary, nID, &strOut);
    FreeLibrary(hLibrary);
  }
  // The default text is a fallback, not a find: callers learn that the string is missing.
  if (!found) strOut = pszDefault ? pszDefault : u"";
  return found;
}

WString LoadResourceString(UINT nID, LPCWSTR pszDefault) {
  WString text;
  LoadResString(text, nID, pszDefault);
  return text;
}
