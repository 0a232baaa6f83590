// The package-library loader: which folder each known library comes from, and the load.
#include "core/dll_utils.h"

#include <array>

#include "core/package_library_path.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/module.h"
#include "platform/text/format.h"
#include "platform/base/win_error.h"
#include "platform/text/string_safe.h"
#include "platform/text/wide_string.h"
#include "platform/ui/message_box.h"

namespace {

// Loaded from the folder that matches the process's bitness.
constexpr std::array<LPCWSTR, 2> kConditionalFolderLibraries = {u"zelsendto_office.dll", u"zelsendto.dll"};
// Loaded from "INSTALLDIR" itself.
constexpr std::array<LPCWSTR, 6> kInstallFolderLibraries = {u"zeldevice.dll",       u"yaxo_ins.dll",
                                                            u"zelsendto_notes.dll", u"zelaudiohelper.dll",
                                                            u"zelsendto_ie.dll",    u"zelsetup.dll"};

template <size_t N>
bool IsOneOf(LPCWSTR name, const std::array<LPCWSTR, N>& names) {
  // Compares the whole name without regard to case, so a known file name with a folder in front of
  // it does not match.
  for (LPCWSTR candidate : names)
    if (lstrcmpiW(name, candidate) == 0) return true;
  return false;
}

// A name in neither list is returned unchanged, which leaves a full path as it is and a bare name
// to the normal library search.
WString LibraryPath(LPCWSTR name) {
  if (IsOneOf(name, kConditionalFolderLibraries))
    return FindPackageLibrary(name, PackageFolder::ConditionalDllPath).path;
  if (IsOneOf(name, kInstallFolderLibraries)) return FindPackageLibrary(name, PackageFolder::InstallDir).path;
  return name;
}

}  // namespace

WString DllLoadErrorText(LPCWSTR pPath, DWORD dwError) {
  // The code is printed as a signed number, so values from 0x80000000 up appear negative.
  return zel::text::FormatW(u"The dll %s could not be loaded.\n[%d]", pPath, static_cast<int>(dwError));
}

// A missing name or a path too long for m_szPath ends the constructor without a load and without a
// message, even with bShowErr; callers find out through Loaded.
CDllUtils::CDllUtils(LPCWSTR pDllPath, BOOL bShowErr, BOOL bUnload) : m_bUnload(bUnload ? 1 : 0) {
  if (pDllPath == nullptr || pDllPath[0] == 0) return;
  const WString path = LibraryPath(pDllPath);
  if (StringCchCopyW(m_szPath, MAX_PATH, path.c_str()) != S_OK) {
    // A failed copy can leave a shortened path behind, which must not be taken for the path
    // loaded.
    m_szPath[0] = 0;
    return;
  }
  m_hModule = LoadLibraryW(m_szPath);
  // The error code is fetched before the text is formatted and the box is shown, since either
  // could replace it.
  if (m_hModule == nullptr && bShowErr)
    MessageBoxW(nullptr, DllLoadErrorText(m_szPath, GetLastError()).c_str(), nullptr, MB_OK);
}

CDllUtils::~CDllUtils() {
  if (m_bUnload && m_hModule != nullptr) FreeLibrary(m_hModule);
}

BOOL CDllUtils::Loaded() const { return m_hModule != nullptr ? TRUE : FALSE; }

HMODULE CDllUtils::GetHandle() const { return m_hModule; }

// With bUnload set, a returned pointer must not be called after this object is destroyed, because
// the library may be unmapped by then.
FARPROC CDllUtils::GetPtr(LPCSTR pFuncName) const {
  if (m_hModule == nullptr || pFuncName == nullptr) return nullptr;
  return GetProcAddress(m_hModule, pFuncName);
}
