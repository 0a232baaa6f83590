// The application settings the apps services look services up in: the application object's
// list of application entries, by service class GUID.
#pragma once

#include "platform/base/win_types.h"

// Name of the first application entry with the GUID; strName starts empty. True when found.
BOOL ZELAPPS_FindAppNameByGuid(const GUID& guid, WString& strName);
// The GUIDs of the entries in list order, at most dwMax of them into pGuids; *pdwCount is the
// number written. True when it is above 0.
BOOL ZELAPPS_GetAppGuids(DWORD* pdwCount, DWORD dwMax, GUID* pGuids);
