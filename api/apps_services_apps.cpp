// Application entries by GUID, from the application object's list.
#include "api/apps_services_apps.h"

#include <cstring>
#include <vector>

#include "api/apps_app.h"
#include "core/rez_utils.h"

// Answers GUID questions from the application object's entries, walking pointers that
// GetAppConfigs collects, so the list must stay loaded meanwhile. GUIDs are compared byte for
// byte, and the first match in list order wins.
BOOL ZELAPPS_FindAppNameByGuid(const GUID& guid, WString& strName) {
  CBtRezUtils rez;
  strName.clear();
  std::vector<CBTAppCfg*> configs;
  orvapiM::TheZelAppsApp().GetAppConfigs(configs);
  for (const CBTAppCfg* config : configs) {
    if (std::memcmp(&config->m_guid, &guid, sizeof guid) != 0) continue;
    strName = config->m_szName;
    return TRUE;
  }
  return FALSE;
}

BOOL ZELAPPS_GetAppGuids(DWORD* pdwCount, DWORD dwMax, GUID* pGuids) {
  CBtRezUtils rez;
  if (pdwCount == nullptr) return FALSE;
  *pdwCount = 0;
  if (pGuids == nullptr) return FALSE;
  std::vector<CBTAppCfg*> configs;
  orvapiM::TheZelAppsApp().GetAppConfigs(configs);
  for (const CBTAppCfg* config : configs) {
    // With five entries and dwMax 3, three GUIDs are written and the count is 3.
    if (*pdwCount >= dwMax) break;
    pGuids[(*pdwCount)++] = config->m_guid;
  }
  return *pdwCount > 0;
}
