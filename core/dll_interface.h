// DLLInterface: a library loaded by path on request, with its exports looked up by name.
// Subclasses (the RAS libraries) load it and look their own entry points up.
#pragma once

#include "platform/base/win_types.h"

class DLLInterface {
 public:
  explicit DLLInterface(LPCWSTR pDLLPath);
  virtual ~DLLInterface();
  DLLInterface(const DLLInterface&) = delete;
  DLLInterface& operator=(const DLLInterface&) = delete;

  // Load the library, then look the subclass's entry points up; and the reverse.
  virtual bool Load() = 0;
  virtual bool Unload() = 0;

  // True when loaded (now or before); otherwise false with the system's error kept.
  bool LoadDLL();
  // True when a loaded library was freed.
  bool UnLoadDLL();
  // NULL when not loaded or not exported.
  FARPROC GetPtr(LPCSTR pFunctionName) const;

  HMODULE m_hModule = nullptr;
  WString m_strDLLPath;
  DWORD m_dwLastError = 0;  // of the failed load
};
