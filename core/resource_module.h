// The library's current resource module (what the class library's module state keeps: the
// module that dialogs, string loads and icon loads of the library use) and the instance handle
// the apps bridge was started with (ZELAPPS_Init).
#pragma once

#include "platform/base/win_types.h"

// NULL until set: resource calls on NULL read the main module.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// The module whose strings LoadResString tries first; NULL until ZELAPPS_Init sets it.
HINSTANCE GetAppsInstanceHandle();
void SetAppsInstanceHandle(HINSTANCE hInstance);
