// The SDK's LAN access and serial bus (ActiveSync) calls, declared in COrvAPI: what they do
// and the feature bits and callback type they use.
//
// LapCreateConnection connects the device's PANU or NAP service (the class GUID; the name
// buffer of ORV_SERVICE_NAME_LEN bytes is left as given); the LAP state callback reports the
// link: 0 when up, a failure when it could not be made. LapDisconnect ends it
// (ORV_ERROR_SERVICE_NOT_CONNECTED when none is up). BusGetSupportedFeatures tells whether the
// device has the serial bus service and its features; BusStartActiveSync asks the device to
// start ActiveSync and the bus response callback of this object answers (0: started);
// BusStopActiveSync stops it. ActiveSync state changes come through the ActiveSync callback.
#pragma once

#include "package/sdk/orv_api.h"

inline constexpr DWORD ORV_BUS_FEATURE_ACTIVESYNC = 0x01;

using tORV_BUS_RESPONSE_CB = void (*)(void* pUserData, BD_ADDR bda, DWORD dwResponse);
