// Auto-connect entries.
#include "config/auto_connect_settings.h"

#include "config/settings_level_group.h"
#include "config/settings_names.h"
#include "platform/base/win_error.h"

using namespace zel::config;

// Keeps one auto-connect entry whose key name is formatted from its number, so entry 7 lives under
// "0007". Values binds the members to their value names, and reading and writing both go through
// that list.
CBTAutoConnect::CBTAutoConnect(DWORD dwEntryNumber)
    : CBTCfg(FormatEntryNumber(dwEntryNumber).c_str(), kAutoConnectKeyPath), m_dwEntryNumber(dwEntryNumber) {}

CfgValueList CBTAutoConnect::Values() const {
  return {
      WideStringValue(u"ServiceName", m_szServiceName),
      BinaryValue(u"BDAddress", m_abBDAddress),
      BinaryValue(u"BDDevClass", m_abBDDevClass),
      ByteTextStringValue(u"BDName", m_szBDName),
      DwordValue(u"UUID", m_dwUUID),
      DwordValue(u"SecurityID", m_dwSecurityID),
      DwordValue(u"SecurityLevel", m_dwSecurityLevel),
      DwordValue(u"MTU", m_dwMTU),
      BinaryValue(u"ClassID", m_guidClassID),
      DwordValue(u"UseMsDevice", m_dwUseMsDevice),
  };
}

CFG_DEFINE_VALUE_IO(CBTAutoConnect)

DWORD CBTAutoConnect::Save() {
  const DWORD rc = CBTCfg::Save();
  if (rc != ERROR_SUCCESS) return rc;
  // The root is not set back afterwards, so later operations on this object work in
  // HKEY_LOCAL_MACHINE.
  SetBaseKey(HKEY_LOCAL_MACHINE);
  return CBTCfg::Save();
}
