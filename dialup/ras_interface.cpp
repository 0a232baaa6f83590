// The two remote access libraries and their entry points, looked up in the order RAS lists them.
#include "dialup/ras_ctrl.h"

#include "platform/ras/ras_modules.h"

CRASInterface::CRASInterface() : DLLInterface(zel::ras::kRasApiLibrary) {}

bool CRASInterface::Load() {
  m_fAllFound = false;
  if (!LoadDLL()) return false;
  // Stops at the first entry point that is missing; the rest stay null and answer 12.
  const auto find = [this](auto& field, const char* name) {
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(GetPtr(name));
    return field != nullptr;
  };
  m_fAllFound = find(m_pRasEnumEntries, "RasEnumEntriesW") && find(m_pRasEnumConnections, "RasEnumConnectionsW") &&
                find(m_pRasDial, "RasDialW") && find(m_pRasHangUp, "RasHangUpW") &&
                find(m_pRasGetConnectStatus, "RasGetConnectStatusW") &&
                find(m_pRasGetEntryDialParams, "RasGetEntryDialParamsW") &&
                find(m_pRasGetEntryProperties, "RasGetEntryPropertiesW") &&
                find(m_pRasSetEntryProperties, "RasSetEntryPropertiesW") &&
                find(m_pRasCreatePhonebookEntry, "RasCreatePhonebookEntryW") &&
                find(m_pRasGetErrorString, "RasGetErrorStringW");
  return m_fAllFound;
}

bool CRASInterface::Unload() {
  m_pRasEnumEntries = nullptr;
  m_pRasEnumConnections = nullptr;
  m_pRasDial = nullptr;
  m_pRasHangUp = nullptr;
  m_pRasGetConnectStatus = nullptr;
  m_pRasGetEntryDialParams = nullptr;
  m_pRasGetEntryProperties = nullptr;
  m_pRasSetEntryProperties = nullptr;
  m_pRasCreatePhonebookEntry = nullptr;
  m_pRasGetErrorString = nullptr;
  m_fAllFound = false;
  return UnLoadDLL();
}

CRASDlgInterface::CRASDlgInterface() : DLLInterface(zel::ras::kRasDialogLibrary) {}

bool CRASDlgInterface::Load() {
  if (!LoadDLL()) return false;
  m_pRasDialDlg = reinterpret_cast<RasDialDlgFn>(GetPtr("RasDialDlgW"));
  return m_pRasDialDlg != nullptr;
}

bool CRASDlgInterface::Unload() {
  m_pRasDialDlg = nullptr;
  return UnLoadDLL();
}
