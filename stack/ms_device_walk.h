// Internal to the adapter: a walk over the classic devices of the Windows stack (a search
// record of size 40 with the categories asked for, no inquiry), and the record's name as the
// adapter's callers get it. Only for use once MsStackLoaded() has answered true.
#pragma once

#include <functional>

#include "platform/bluetooth/bluetooth_api.h"
#include "stack/ms_types.h"

struct MsDeviceCategories {
  BOOL authenticated = FALSE;
  BOOL remembered = FALSE;
  BOOL unknown = FALSE;
  BOOL connected = FALSE;
};

// Calls visit for each device found until it answers false; the search is closed.
void MsWalkClassicDevices(const MsDeviceCategories& categories,
                          const std::function<bool(const BLUETOOTH_DEVICE_INFO&)>& visit);

// The record's wide name as UTF-8 in a BD_NAME, cut at a character boundary.
void MsDeviceNameToUtf8(const BLUETOOTH_DEVICE_INFO& info, BD_NAME name);
