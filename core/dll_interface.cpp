// Loading, unloading and export lookup of a library by path.
#include "core/dll_interface.h"

#include "platform/kernel/handle_table.h"
#include "platform/module/module.h"

DLLInterface::DLLInterface(LPCWSTR pDLLPath) : m_strDLLPath(pDLLPath ? pDLLPath : u"") {}

// The subclass part is already gone here, so its Unload does not run; only the library itself is
// freed.
DLLInterface::~DLLInterface() { UnLoadDLL(); }

bool DLLInterface::LoadDLL() {
  // A repeated call takes no second reference, so a single UnLoadDLL balances any number of
  // successful loads.
  if (m_hModule != nullptr) return true;
  m_hModule = LoadLibraryW(m_strDLLPath.c_str());
  if (m_hModule == nullptr) {
    m_dwLastError = GetLastError();
    return false;
  }
  return true;
}

bool DLLInterface::UnLoadDLL() {
  if (m_hModule == nullptr) return false;
  FreeLibrary(m_hModule);
  m_hModule = nullptr;
  return true;
}

FARPROC DLLInterface::GetPtr(LPCSTR pFunctionName) const {
  if (m_hModule == nullptr || pFunctionName == nullptr) return nullptr;
  return GetProcAddress(m_hModule, pFunctionName);
}
