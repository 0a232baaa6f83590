// Discoverability and connectability of the local radio, and a connected device's signal
// strength from the package's radio filter driver.
#pragma once

#include "stack/ms_types.h"

// BTM_SUCCESS; BTM_MODE_UNSUPPORTED when not loaded; BTM_ERR_PROCESSING when Windows refuses.
// window and interval are not used.
tBTM_STATUS MS_SetDiscoverability(UINT8 inq_mode, UINT16 window, UINT16 interval);
tBTM_STATUS MS_SetConnectability(UINT8 page_mode, UINT16 window, UINT16 interval);
// Always write window 18 and interval 0x1000 (discoverability) or 0x800 (connectability) first.
// BTM_DISCOVERABLE_MODE / BTM_CONNECTABLE_MODE when on, else 0.
UINT16 MS_ReadDiscoverability(UINT16* p_window, UINT16* p_interval);
UINT16 MS_ReadConnectability(UINT16* p_window, UINT16* p_interval);
// 1 with the RSSI (the driver's byte, zero-extended) behind pRSSI when not null.
BOOL MSGetRssi(const BD_ADDR bdaRemote, DWORD* pRSSI);
