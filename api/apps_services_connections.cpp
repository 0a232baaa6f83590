// Walking the connection entries; entries that cannot be read are passed over.
#include "api/apps_services_connections.h"

#include <cstring>

#include "api/apps_services_list.h"
#include "config/app_leaves.h"
#include "config/connection_settings.h"
#include "config/settings_iterators.h"
#include "core/rez_utils.h"
#include "platform/base/win_error.h"

namespace {

// Looks up a device's connection entries by walking them all and handing those with its address to
// a callback. The callback's answer steers the walk, so each lookup sets its own rule for which
// match wins, and results leave through captured locals. Class lookups compare by group, so asking
// for 0x1102 also finds an entry of 0x1116.
bool SameClassGroup(DWORD a, DWORD b) {
  auto lanOrNap = [](DWORD u) { return u == APPS_UUID_LAN_ACCESS || u == APPS_UUID_NAP; };
  auto gnOrPanu = [](DWORD u) { return u == APPS_UUID_GN || u == APPS_UUID_PANU; };
  return a == b || (lanOrNap(a) && lanOrNap(b)) || (gnOrPanu(a) && gnOrPanu(b));
}

// Calls visit(name, entry) for each readable entry of the device until it answers false.
template <class Visit>
void ForEachDeviceConnection(const BYTE* pbAddress, Visit visit) {
  // A null address visits nothing, so the callers keep their defaults: FALSE or -1.
  if (pbAddress == nullptr) return;
  CBTConnectionInfoCfgIterator entries;
  WCHAR szName[CFG_KEY_CHARS] = {};
  while (entries.GetNext(szName)) {
    CBTConnectionInfoCfg entry(szName);
    // Entries without application settings are dropped here because the callbacks use AppCfg()
    // without a null test.
    if (entry.Read() != ERROR_SUCCESS || entry.AppCfg() == nullptr) continue;
    if (std::memcmp(entry.m_abBDAddress, pbAddress, sizeof entry.m_abBDAddress) != 0) continue;
    if (!visit(static_cast<LPCWSTR>(szName), entry)) return;
  }
}

}  // namespace

BOOL ZELAPPS_FindConnectionName(const BYTE* pbAddress, WORD wUuid, WString& strName) {
  CBtRezUtils rez;
  strName.clear();
  bool found = false;
  ForEachDeviceConnection(pbAddress, [&](LPCWSTR szName, const CBTConnectionInfoCfg& entry) {
    if (SameClassGroup(entry.AppCfg()->m_dwUUID, wUuid)) {
      strName = szName;
      found = true;
    }
    // Going on after a match lets a later entry overwrite strName, so the last one wins.
    return true;
  });
  return found;
}

LONG ZELAPPS_GetConnectionComPort(const BYTE* pbAddress, LPCWSTR szName) {
  CBtRezUtils rez;
  LONG port = -1;
  if (szName == nullptr) return port;
  ForEachDeviceConnection(pbAddress, [&](LPCWSTR szEntryName, const CBTConnectionInfoCfg& entry) {
    if (WString(szEntryName) != szName) return true;
    // A null cast keeps port at -1, and the walk still ends at this name.
    if (const auto* serial = dynamic_cast<const CBTSPPAppCfg*>(entry.AppCfg()))
      port = static_cast<LONG>(serial->m_dwComPortNumber);
    return false;
  });
  return port;
}

BOOL ZELAPPS_HasConnectionEntry(const BYTE* pbAddress) {
  CBtRezUtils rez;
  bool found = false;
  ForEachDeviceConnection(pbAddress, [&](LPCWSTR, const CBTConnectionInfoCfg&) {
    found = true;
    return false;
  });
  return found;
}
