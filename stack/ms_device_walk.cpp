// The classic device walk over msStack.
#include "stack/ms_device_walk.h"

#include <algorithm>

#include "core/bt_utils.h"
#include "platform/text/code_page.h"
#include "stack/ms_stack.h"

// Runs a find-first/find-next search through msStack and hands each record to the visitor, and
// separately turns a record's wide name into UTF-8. One info buffer serves the whole search, so a
// visitor must copy what it wants to keep.
void MsWalkClassicDevices(const MsDeviceCategories& categories,
                          const std::function<bool(const BLUETOOTH_DEVICE_INFO&)>& visit) {
  BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
  params.dwSize = sizeof params;
  params.fReturnAuthenticated = categories.authenticated;
  params.fReturnRemembered = categories.remembered;
  params.fReturnUnknown = categories.unknown;
  params.fReturnConnected = categories.connected;
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof info;
  HBLUETOOTH_DEVICE_FIND find = msStack.pFindFirstDevice(&params, &info);
  if (find == nullptr) return;
  // The visitor is asked before the next search step, so a false answer stops at once and still
  // reaches the close below.
  while (visit(info) && msStack.pFindNextDevice(find, &info)) {
  }
  msStack.pFindDeviceClose(find);
}

void MsDeviceNameToUtf8(const BLUETOOTH_DEVICE_INFO& info, BD_NAME name) {
  // The extra zeroed element terminates a name that fills szName completely.
  WCHAR wide[BLUETOOTH_MAX_NAME_SIZE + 1] = {};
  std::copy(info.szName, info.szName + BLUETOOTH_MAX_NAME_SIZE, wide);
  CBtUtils::BtNativeToUtf8(wide, CP_ACP, reinterpret_cast<LPSTR>(name), CP_UTF8, static_cast<int>(BD_NAME_LEN));
}
