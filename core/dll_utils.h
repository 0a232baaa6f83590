// CDllUtils: one of the package's own libraries, loaded at construction from the installation
// folder (or its SysWow64 variant) when it is one of the known names, else by bare name.
#pragma once

#include "platform/base/win_types.h"

class CDllUtils {
 public:
  // bShowErr reports a failed load; bUnload frees the library with this object (else it stays
  // loaded for the process). Nothing is loaded for a missing name.
  CDllUtils(LPCWSTR pDllPath, BOOL bShowErr, BOOL bUnload);
  virtual ~CDllUtils();
  CDllUtils(const CDllUtils&) = delete;
  CDllUtils& operator=(const CDllUtils&) = delete;

  virtual BOOL Loaded() const;
  virtual HMODULE GetHandle() const;
  // NULL when not loaded, for no name, or when not exported.
  virtual FARPROC GetPtr(LPCSTR pFuncName) const;

  WCHAR m_szPath[MAX_PATH] = {};  // the path loaded (at most 259 characters)
  HMODULE m_hModule = nullptr;
  BYTE m_bUnload = 0;
};

// The text a failed load with bShowErr reports: "The dll %s could not be loaded.\n[%d]".
WString DllLoadErrorText(LPCWSTR pPath, DWORD dwError);
