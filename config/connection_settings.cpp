// Connection entries and the application object each one owns.
#include "config/connection_settings.h"

#include <cstring>

#include "config/app_leaves.h"
#include "config/settings_guid.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"

using namespace zel::config;

namespace {

// A copy of the same class: the connection's application objects only ever come from
// CreateAppCfgForUuid, so these are all the classes there are.
std::unique_ptr<CBTAppCfg> CloneAppCfg(const CBTAppCfg& app) {
  // Each branch names the concrete class, so make_unique copies the derived members too; copying
  // through CBTAppCfg alone would slice them off. A class added to NewAppCfgForUuid needs its own
  // branch here, or its copies become plain CBTAppCfg objects. Since dynamic_cast also matches
  // further derived classes, such a class must be tested before its base.
  if (const auto* lap = dynamic_cast<const CBTLAPAppCfg*>(&app)) return std::make_unique<CBTLAPAppCfg>(*lap);
  if (const auto* dun = dynamic_cast<const CBTDUNAppCfg*>(&app)) return std::make_unique<CBTDUNAppCfg>(*dun);
  if (const auto* fax = dynamic_cast<const CBTFAXAppCfg*>(&app)) return std::make_unique<CBTFAXAppCfg>(*fax);
  if (const auto* spp = dynamic_cast<const CBTSPPAppCfg*>(&app)) return std::make_unique<CBTSPPAppCfg>(*spp);
  if (const auto* sync = dynamic_cast<const CBTSYNCAppCfg*>(&app)) return std::make_unique<CBTSYNCAppCfg>(*sync);
  if (const auto* opp = dynamic_cast<const CBTOPPAppCfg*>(&app)) return std::make_unique<CBTOPPAppCfg>(*opp);
  return std::make_unique<CBTAppCfg>(app);
}

// Several UUIDs share a class: 0x1104 and 0x1107 both give CBTSYNCAppCfg. A UUID without a case, 0
// included, gives a plain CBTAppCfg.
std::unique_ptr<CBTAppCfg> NewAppCfgForUuid(DWORD dwUuid) {
  switch (dwUuid) {
    case 0x1101:
      return std::make_unique<CBTSPPAppCfg>();
    case 0x1102:
    case 0x1115:
    case 0x1116:
    case 0x1117:
      return std::make_unique<CBTLAPAppCfg>();
    case 0x1103:
      return std::make_unique<CBTDUNAppCfg>();
    case 0x1104:
    case 0x1107:
      return std::make_unique<CBTSYNCAppCfg>();
    case 0x1105:
      return std::make_unique<CBTOPPAppCfg>();
    case 0x1111:
      return std::make_unique<CBTFAXAppCfg>();
    default:
      return std::make_unique<CBTAppCfg>();
  }
}

// The null test comes first because a string view must not be built from a null pointer; a null
// name counts as having no separator.
bool HasKeySeparator(LPCWSTR szName) {
  return szName != nullptr && std::u16string_view(szName).find(u'\\') != std::u16string_view::npos;
}

}  // namespace

// Whatever class is picked, its key path is replaced by the connections path, so the object
// addresses the same place as the entry that owns it.
std::unique_ptr<CBTAppCfg> CreateAppCfgForUuid(DWORD dwUuid) {
  std::unique_ptr<CBTAppCfg> app = NewAppCfgForUuid(dwUuid);
  CopyWideField(app->m_szKeyPath, kConnectionsKeyPath);
  return app;
}

CBTConnectionInfoCfg::CBTConnectionInfoCfg() : CBTCfg(nullptr, kConnectionsKeyPath) {}

CBTConnectionInfoCfg::CBTConnectionInfoCfg(LPCWSTR szKeyName) : CBTCfg(szKeyName, kConnectionsKeyPath) {
  // A separator would address another key than the entry's own.
  if (HasKeySeparator(szKeyName)) m_fKeyInvalid = true;
}

CBTConnectionInfoCfg::CBTConnectionInfoCfg(LPCWSTR szKeyName, LPCWSTR szServiceName, const GUID& guidService,
                                           const BYTE* pbAddress, const BYTE* pbDevClass, const char* pszDeviceName,
                                           DWORD dwDefaultConnection)
    : CBTConnectionInfoCfg(szKeyName) {
  // Only the low 16 bits of Data1 select the class: a Data1 of 0x00001105 gives 0x1105 and so a
  // CBTOPPAppCfg.
  const DWORD uuid = guidService.Data1 & 0xFFFF;
  m_pAppCfg = CreateAppCfgForUuid(uuid);
  m_pAppCfg->SetKeyName(m_szKeyName);
  CopyWideField(m_pAppCfg->m_szName, szServiceName);
  m_pAppCfg->m_dwUUID = uuid;
  m_pAppCfg->m_guid = guidService;
  GuidToString(guidService, m_pAppCfg->m_szGUID, APPSRV_GUID_TEXT_CHARS);
  // A null address, class or name leaves the zeroed member as it is.
  if (pbAddress != nullptr) std::memcpy(m_abBDAddress, pbAddress, BD_ADDR_LEN);
  if (pbDevClass != nullptr) std::memcpy(m_abBDDevClass, pbDevClass, DEV_CLASS_LEN);
  // At most BD_NAME_LEN - 1 bytes are copied into a zero-filled array, so the last byte stays 0
  // and terminates a cut name.
  if (pszDeviceName != nullptr) std::memcpy(m_szBDName, pszDeviceName, FieldLength(pszDeviceName, BD_NAME_LEN - 1));
  m_dwDefaultConnection = dwDefaultConnection;
}

// The unique_ptr cannot be copied, so the application object is cloned, and a null one stays null.
// The operators that take an entry by value depend on this constructor.
CBTConnectionInfoCfg::CBTConnectionInfoCfg(const CBTConnectionInfoCfg& scCfg) : CBTCfg(scCfg) {
  if (scCfg.m_pAppCfg) m_pAppCfg = CloneAppCfg(*scCfg.m_pAppCfg);
  CopyCfgValues(DeviceValues(), scCfg.DeviceValues());
}

CBTConnectionInfoCfg::~CBTConnectionInfoCfg() = default;

// One list serves reading, writing, comparing and copying, so a value added here takes part in all
// four. The bindings refer to this object's members, and CopyCfgValues writes through them
// although the method is const, so the list must not outlive the object.
CfgValueList CBTConnectionInfoCfg::DeviceValues() const {
  return {BinaryValue(u"BDAddress", m_abBDAddress), BinaryValue(u"BDDevClass", m_abBDDevClass),
          ByteTextBinaryValue(u"BDName", m_szBDName), DwordValue(u"DefaultConnection", m_dwDefaultConnection),
          DwordValue(u"Flags", m_dwFlags)};
}

DWORD CBTConnectionInfoCfg::GetAll(HKEY hKey) {
  zel::config::CfgResult result;
  if (!m_pAppCfg) {
    DWORD uuid = 0;
    result += GetDwordValue(hKey, u"UUID", uuid);
    m_pAppCfg = CreateAppCfgForUuid(uuid);
  }
  m_pAppCfg->SetKeyName(m_szKeyName);
  result += m_pAppCfg->GetAll(hKey);
  result += GetCfgValues(hKey, DeviceValues());
  return result.code();
}

DWORD CBTConnectionInfoCfg::PutAll(HKEY hKey) {
  zel::config::CfgResult result;
  if (m_pAppCfg) {
    m_pAppCfg->SetKeyName(m_szKeyName);
    result += m_pAppCfg->PutAll(hKey);
  }
  result += PutCfgValues(hKey, DeviceValues());
  return result.code();
}

// Two entries without application objects can be equal, while one with and one without never are;
// both pointers are tested before either is dereferenced.
bool CBTConnectionInfoCfg::IsEqualCfg(const CBTConnectionInfoCfg& scCfg) const {
  const bool appsEqual = m_pAppCfg && scCfg.m_pAppCfg ? static_cast<const CBTAppCfg&>(*m_pAppCfg) ==
                                                            static_cast<const CBTAppCfg&>(*scCfg.m_pAppCfg)
                                                      : !m_pAppCfg && !scCfg.m_pAppCfg;
  return appsEqual && CBTCfg::IsEqualCfg(scCfg) && CfgValuesEqual(DeviceValues(), scCfg.DeviceValues());
}

// The old application object is destroyed here, so a pointer obtained earlier from AppCfg()
// dangles after a copy or an assignment.
void CBTConnectionInfoCfg::CopyCfg(const CBTConnectionInfoCfg& scCfg) {
  if (this == &scCfg) return;
  // A copy of the whole application object, not only its common record: the target's own
  // service values (port, dial-up entry, object type) would otherwise be left stale.
  m_pAppCfg = scCfg.m_pAppCfg ? CloneAppCfg(*scCfg.m_pAppCfg) : nullptr;
  CBTCfg::CopyCfg(scCfg);
  CopyCfgValues(DeviceValues(), scCfg.DeviceValues());
}
