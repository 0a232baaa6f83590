// Connection entries as a set: unique names, creation from the application templates,
// look-up, renaming, deletion and device refresh.
#include "config/connection_routines.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/app_leaves.h"
#include "config/connection_settings.h"
#include "config/key_tree_compare.h"
#include "config/safe_key_name.h"
#include "config/settings_guid.h"
#include "config/settings_helpers.h"
#include "config/settings_iterators.h"
#include "config/settings_values.h"
#include "platform/base/win_error.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"

using namespace zel::config;

namespace {

// Manages the stored connections as a set in which names are unique regardless of case. Creating
// one settles a free name, builds the entry, overlays the matching application template and saves
// it. Renaming copies the key tree, checks the copy and only then deletes the old one. Name checks
// work on a list of all key names, while look-up and device refresh visit only entries that can be
// read.
constexpr size_t kRenamedNameChars = 99;
constexpr size_t kDeviceNameChars = 63;  // a device name of 64 characters or more is cut to this
constexpr size_t kUniqueNameChars = 96;  // "<device> <service>" before any "(n)"
constexpr size_t kUtf8DeviceNameChars = 248;
constexpr DWORD kTemplateSearchLimit = 32;
constexpr DWORD kObjectPushUuid = 0x1105;
constexpr DWORD kFileTransferUuid = 0x1106;

// Every entry's name, readable or not: a name is taken as long as its key exists.
std::vector<WString> ConnectionNames() {
  std::vector<WString> names;
  CBTConnectionInfoCfgIterator entries;
  WCHAR szName[CFG_KEY_CHARS];
  while (entries.GetNext(szName)) names.emplace_back(szName);
  return names;
}

// Returns the name as stored, whatever case was asked for. The pointer points into names, so it
// must not outlive that list.
const WString* FindNameNoCase(const std::vector<WString>& names, std::u16string_view name) {
  for (const WString& existing : names)
    if (zel::text::EqualsNoCase(existing, name)) return &existing;
  return nullptr;
}

// Calls visit with every entry that reads, until it returns true.
template <class Visit>
void VisitConnections(Visit visit) {
  CBTConnectionInfoCfgIterator entries;
  WCHAR szName[CFG_KEY_CHARS];
  while (entries.GetNext(szName)) {
    CBTConnectionInfoCfg entry(szName);
    if (entry.Read() == ERROR_SUCCESS && visit(entry)) return;
  }
}

WString EntryPath(std::u16string_view name) {
  WString path(kConnectionsKeyPath);
  path += u'\\';
  path += name;
  return path;
}

REGSAM FullAccess() { return IsWow64Cached() ? (KEY_ALL_ACCESS | KEY_WOW64_64KEY) : KEY_ALL_ACCESS; }

DWORD DeleteEntryTree(const WString& name) {
  return DeleteCfgKeyTree(name.c_str(), kConnectionsKeyPath, HKEY_CURRENT_USER, KEY_ALL_ACCESS);
}

// The device part is cut to 63 characters and the service part gets what is left of 96 after the
// space: a 63-character device leaves 32, since 63 + 1 + 32 = 96. A shorter device name leaves the
// service more room.
bool UniqueName(std::u16string_view device, LPCWSTR szServiceName, WCHAR* szOut, size_t cchOut) {
  if (szOut == nullptr || cchOut == 0) return false;
  szOut[0] = 0;
  device = CutWholeCharacters(device, kDeviceNameChars);
  const std::u16string_view service =
      CutWholeCharacters(szServiceName != nullptr ? szServiceName : u"", kUniqueNameChars - 1 - device.size());
  // A view need not end in a NUL, and "%s" needs one, so the cut parts are copied into strings
  // first.
  const WString deviceText(device);
  const WString serviceText(service);
  const std::vector<WString> names = ConnectionNames();
  // Made safe before the comparison, so the name tested is the one that will be used. If "Phone
  // Serial" is taken, the next tries are "Phone Serial(1)" and "Phone Serial(2)".
  WString candidate = MakeSafeKeyName(zel::text::FormatW(u"%s %s", deviceText.c_str(), serviceText.c_str()));
  // Ends within names.size() + 1 tries: each taken candidate is a different existing name.
  for (int n = 1; FindNameNoCase(names, candidate) != nullptr; ++n)
    candidate = MakeSafeKeyName(zel::text::FormatW(u"%s %s(%d)", deviceText.c_str(), serviceText.c_str(), n));
  return CopyWideField(szOut, cchOut, candidate.c_str());
}

// The template's values, at the template class's own level; the object keeps reading and
// writing the connection's key.
template <class Template>
void AssignTemplate(CBTAppCfg& app, const Template& tmpl) {
  auto* target = dynamic_cast<Template*>(&app);
  // The application object is of another class than the template, so it keeps the values it has.
  if (target == nullptr) return;
  *target = tmpl;
  // tmpl belongs to the applications key and was assigned as a whole; path and root are set again
  // so that saving the connection cannot write into the template's place.
  CopyWideField(app.m_szKeyPath, kConnectionsKeyPath);
  app.SetBaseKey(HKEY_CURRENT_USER);
}

// The application entry of the service found by UUID, or else among the first application
// entries one of that UUID whose "Name" is szServiceName.
template <class Template>
bool ReadNamedTemplate(Template& tmpl, LPCWSTR szServiceName) {
  // The match by UUID is only the fallback: several entries may share a UUID, and one that also
  // bears the service's name replaces it below.
  const bool foundByUuid = tmpl.Read() == ERROR_SUCCESS;
  CBTAppsCfgIterator applications;
  WCHAR szKeyName[CFG_KEY_CHARS];
  for (DWORD n = 0; n < kTemplateSearchLimit && applications.GetNext(szKeyName); ++n) {
    Template candidate(szKeyName);
    // The null test has to come before the comparison, because a string view cannot be built from
    // a null pointer. Entries that do not read still count towards the limit of 32.
    if (candidate.Read() == ERROR_SUCCESS && candidate.m_dwUUID == Template::kServiceUuid && szServiceName != nullptr &&
        std::u16string_view(candidate.m_szName) == szServiceName) {
      tmpl = candidate;
      return true;
    }
  }
  return foundByUuid;
}

bool ReadTemplateOfUuid(CBTAppCfg& tmpl, DWORD dwUuid) {
  CBTAppsCfgIterator applications;
  WCHAR szKeyName[CFG_KEY_CHARS];
  for (DWORD n = 0; n < kTemplateSearchLimit && applications.GetNext(szKeyName); ++n) {
    CBTAppCfg candidate(szKeyName);
    if (candidate.Read() == ERROR_SUCCESS && candidate.m_dwUUID == dwUuid) {
      tmpl = candidate;
      return true;
    }
  }
  return false;
}

template <class Template>
void ApplyTemplateFoundByUuid(CBTAppCfg& app) {
  // Built without a key name, so its Read locates the entry by the class's own UUID.
  Template tmpl;
  if (tmpl.Read() == ERROR_SUCCESS) AssignTemplate(app, tmpl);
}

// Without a template entry the application keeps its class defaults and the service's own
// UUID and GUID, rather than the empty template's zeros.
void ApplyTemplate(CBTAppCfg& app, DWORD dwUuid, LPCWSTR szServiceName, DWORD dwOPPType, const GUID& guid) {
  switch (dwUuid) {
    case CBTSPPAppCfg::kServiceUuid: {
      CBTSPPAppCfg tmpl;
      if (ReadNamedTemplate(tmpl, szServiceName)) AssignTemplate(app, tmpl);
      break;
    }
    case kObjectPushUuid: {
      CBTOPPAppCfg tmpl;
      if (ReadNamedTemplate(tmpl, szServiceName)) AssignTemplate(app, tmpl);
      // Set after the template is applied, which would otherwise overwrite it, and also when no
      // template was found.
      if (auto* opp = dynamic_cast<CBTOPPAppCfg*>(&app)) opp->m_dwOPPType = dwOPPType;
      break;
    }
    case 0x1102:
    case 0x1115:
    case 0x1116:
    case 0x1117:
      ApplyTemplateFoundByUuid<CBTLAPAppCfg>(app);
      // One LAN-access template serves all its variants.
      app.m_dwUUID = dwUuid;
      app.m_guid = guid;
      // The text must change along with the binary GUID: the text is what gets stored, and m_guid
      // is parsed from it on the next read.
      GuidToString(guid, app.m_szGUID, APPSRV_GUID_TEXT_CHARS);
      break;
    case CBTDUNAppCfg::kServiceUuid:
      ApplyTemplateFoundByUuid<CBTDUNAppCfg>(app);
      break;
    case CBTSYNCAppCfg::kServiceUuid:
      ApplyTemplateFoundByUuid<CBTSYNCAppCfg>(app);
      break;
    case CBTFAXAppCfg::kServiceUuid:
      ApplyTemplateFoundByUuid<CBTFAXAppCfg>(app);
      break;
    default: {
      // Only the values of the CBTAppCfg level are assigned here; anything a derived class adds
      // keeps its default.
      CBTAppCfg tmpl;
      if (ReadTemplateOfUuid(tmpl, dwUuid)) AssignTemplate(app, tmpl);
      break;
    }
  }
}

}  // namespace

bool IsConnectionNameFree(LPCWSTR szName) {
  return szName != nullptr && FindNameNoCase(ConnectionNames(), szName) == nullptr;
}

bool DeleteConnection(LPCWSTR szName) {
  if (szName == nullptr || szName[0] == 0) return false;
  const std::vector<WString> names = ConnectionNames();
  const WString* existing = FindNameNoCase(names, szName);
  return existing != nullptr &&
         DeleteCfgSubKey(existing->c_str(), kConnectionsKeyPath, HKEY_CURRENT_USER) == ERROR_SUCCESS;
}

bool FindConnection(const BYTE* pbAddress, LPCWSTR szServiceName, DWORD dwUuid, DWORD dwOPPType, WCHAR* szName,
                    size_t cchName) {
  if (pbAddress == nullptr || szServiceName == nullptr) return false;
  bool found = false;
  VisitConnections([&](const CBTConnectionInfoCfg& entry) {
    const CBTAppCfg* app = entry.AppCfg();
    if (app == nullptr || std::memcmp(entry.m_abBDAddress, pbAddress, BD_ADDR_LEN) != 0 || app->m_dwUUID != dwUuid ||
        std::u16string_view(app->m_szName) != szServiceName)
      return false;
    // The type counts for object push (0x1105) alone; for other services dwOPPType is ignored.
    if (dwUuid == kObjectPushUuid) {
      const auto* opp = dynamic_cast<const CBTOPPAppCfg*>(app);
      if (opp == nullptr || opp->m_dwOPPType != dwOPPType) return false;
    }
    // With a null szName this is a plain test for existence. The walk ends at the first match even
    // if its name cannot be copied, and the result is then false.
    found = szName == nullptr || CopyWideField(szName, cchName, entry.m_szKeyName);
    return true;
  });
  return found;
}

bool zel::config::RenameConnectionWith(LPCWSTR szOldName, LPCWSTR szNewName, KeyTreeCopier copy) {
  if (szOldName == nullptr || szNewName == nullptr || copy == nullptr) return false;
  // Cut first, so the checks below judge the very name that will be created.
  const WString newName(CutWholeCharacters(szNewName, kRenamedNameChars));
  // Registry key names ignore case, so a change of case alone would open the old key instead of
  // creating a second one.
  if (zel::text::EqualsNoCase(szOldName, newName) || !IsSafeKeyName(newName)) return false;
  const std::vector<WString> names = ConnectionNames();
  const WString* oldName = FindNameNoCase(names, szOldName);
  // Renaming onto another entry would merge the two and lose that entry's values.
  if (oldName == nullptr || FindNameNoCase(names, newName) != nullptr) return false;

  HKEY hNew = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, EntryPath(newName).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FullAccess(),
                      nullptr, &hNew, &disposition) != ERROR_SUCCESS)
    return false;
  if (disposition != REG_CREATED_NEW_KEY) {  // made meanwhile by someone else: not ours to fill
    RegCloseKey(hNew);
    return false;
  }
  HKEY hOld = nullptr;
  bool whole = false;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, EntryPath(*oldName).c_str(), 0, FullAccess(), &hOld) == ERROR_SUCCESS) {
    copy(hOld, hNew);
    // The comparison, not the copier, decides whether the old entry may go; a partial copy leaves
    // whole false.
    whole = KeyTreesEqual(hOld, hNew);
    RegCloseKey(hOld);
  }
  // Both handles are closed before either tree is deleted, since a registry key with open handles
  // is only marked for deletion.
  RegCloseKey(hNew);
  if (whole && DeleteEntryTree(*oldName) == ERROR_SUCCESS) return true;
  // Reached only with a key that this call created itself, so no entry that existed before is
  // removed here.
  DeleteEntryTree(newName);
  return false;
}

bool RenameConnection(LPCWSTR szOldName, LPCWSTR szNewName) {
  return RenameConnectionWith(szOldName, szNewName, CopyKeyTree);
}

bool MakeUniqueConnectionName(LPCWSTR szDeviceName, LPCWSTR szServiceName, WCHAR* szOut, size_t cchOut) {
  return UniqueName(szDeviceName != nullptr ? szDeviceName : u"", szServiceName, szOut, cchOut);
}

bool MakeUniqueConnectionName(const char* pszUtf8DeviceName, LPCWSTR szServiceName, WCHAR* szOut, size_t cchOut) {
  std::string utf8;
  // The length is bounded by BD_NAME_LEN, so a name field filled to the end without a NUL is not
  // read past.
  if (pszUtf8DeviceName != nullptr) utf8.assign(pszUtf8DeviceName, FieldLength(pszUtf8DeviceName, BD_NAME_LEN));
  const WString wide = zel::text::Utf8ToUtf16(utf8);
  return UniqueName(CutWholeCharacters(wide, kUtf8DeviceNameChars), szServiceName, szOut, cchOut);
}

DWORD CreateConnection(LPCWSTR szName, LPCWSTR szServiceName, DWORD dwUuid, const BYTE* pbAddress,
                       const BYTE* pbDevClass, const char* pszUtf8DeviceName, DWORD dwDefaultConnection,
                       DWORD dwOPPType) {
  GUID guid = {};
  Uuid16ToGuid(static_cast<WORD>(dwUuid), &guid);
  WString name = szName != nullptr && szName[0] != 0 ? MakeSafeKeyName(szName) : WString();
  // A given name that is taken is not an error: a free one is made from the device and service
  // names instead.
  if (name.empty() || !IsConnectionNameFree(name.c_str())) {
    WCHAR szUnique[CFG_KEY_CHARS];
    if (!MakeUniqueConnectionName(pszUtf8DeviceName, szServiceName, szUnique, CFG_KEY_CHARS)) return ERROR_INVALID_NAME;
    name = szUnique;
  }
  // File transfer (0x1106) is stored with 0 here, whatever dwDefaultConnection says.
  CBTConnectionInfoCfg entry(name.c_str(), szServiceName, guid, pbAddress, pbDevClass, pszUtf8DeviceName,
                             dwUuid == kFileTransferUuid ? 0 : dwDefaultConnection);
  CBTAppCfg& app = *entry.m_pAppCfg;
  ApplyTemplate(app, dwUuid, szServiceName, dwOPPType, guid);
  // The template brought its own name along; the service's name replaces it, and FindConnection
  // later compares against exactly this text.
  CopyWideField(app.m_szName, szServiceName);
  return entry.Save();
}

bool UpdateConnectionsDeviceInfo(const BYTE* pbAddress, const BYTE* pbDevClass, const char* pszDeviceName) {
  if (pbAddress == nullptr) return true;
  VisitConnections([&](CBTConnectionInfoCfg& entry) {
    if (std::memcmp(entry.m_abBDAddress, pbAddress, BD_ADDR_LEN) != 0) return false;
    // The field is cleared whole and at most BD_NAME_LEN - 1 bytes are copied, so the last byte
    // stays NUL. A null name therefore empties the stored one, whereas a null device class leaves
    // the old class.
    std::memset(entry.m_szBDName, 0, BD_NAME_LEN);
    if (pszDeviceName != nullptr)
      std::memcpy(entry.m_szBDName, pszDeviceName, FieldLength(pszDeviceName, BD_NAME_LEN - 1));
    if (pbDevClass != nullptr) std::memcpy(entry.m_abBDDevClass, pbDevClass, DEV_CLASS_LEN);
    // Saving rewrites an entry that already exists, so the enumeration still running keeps the
    // same set of keys. The visitor then returns false to go on, as one device may have several
    // connections.
    entry.Save();
    return false;
  });
  return true;
}
