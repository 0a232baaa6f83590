// The radio's modes over msStack (with a null radio: every radio), and the RSSI request.
#include "stack/ms_modes.h"

#include <algorithm>

#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "stack/ms_stack.h"

namespace {
// Switches and reads the discoverable and connectable state through msStack, and asks the radio
// filter driver for a device's signal strength. The mode functions depend on the stack being
// loaded; MSGetRssi opens the driver's device directly and makes no such test. The window and
// interval that the read functions report are these constants, not values taken from the radio.
constexpr UINT16 kReportedWindow = 18;
constexpr UINT16 kDiscoverabilityInterval = 0x1000;
constexpr UINT16 kConnectabilityInterval = 0x800;

// The two outputs are independent, and either may be null.
void WriteWindow(UINT16* p_window, UINT16* p_interval, UINT16 interval) {
  if (p_window != nullptr) *p_window = kReportedWindow;
  if (p_interval != nullptr) *p_interval = interval;
}
}  // namespace

tBTM_STATUS MS_SetDiscoverability(UINT8 inq_mode, UINT16, UINT16) {
  if (!MsStackLoaded()) return BTM_MODE_UNSUPPORTED;
  // Windows knows only on and off here, so modes 1 and 2 both become TRUE.
  return msStack.pEnableDiscovery(nullptr, inq_mode != 0 ? TRUE : FALSE) ? BTM_SUCCESS : BTM_ERR_PROCESSING;
}

tBTM_STATUS MS_SetConnectability(UINT8 page_mode, UINT16, UINT16) {
  if (!MsStackLoaded()) return BTM_MODE_UNSUPPORTED;
  return msStack.pEnableIncomingConnections(nullptr, page_mode != 0 ? TRUE : FALSE) ? BTM_SUCCESS
                                                                                      : BTM_ERR_PROCESSING;
}

UINT16 MS_ReadDiscoverability(UINT16* p_window, UINT16* p_interval) {
  // Written before the loaded test, so the outputs hold values even when the answer is the off
  // mode.
  WriteWindow(p_window, p_interval, kDiscoverabilityInterval);
  // The order of the test matters: msStack's pointer is called only once the stack is known to be
  // loaded.
  return MsStackLoaded() && msStack.pIsDiscoverable(nullptr) ? BTM_DISCOVERABLE_MODE : BTM_NON_DISCOVERABLE;
}

UINT16 MS_ReadConnectability(UINT16* p_window, UINT16* p_interval) {
  WriteWindow(p_window, p_interval, kConnectabilityInterval);
  return MsStackLoaded() && msStack.pIsConnectable(nullptr) ? BTM_CONNECTABLE_MODE : BTM_NON_CONNECTABLE;
}

BOOL MSGetRssi(const BD_ADDR bdaRemote, DWORD* pRSSI) {
  HANDLE device = CreateFileW(ZEL_RADIO_FILTER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  if (device == INVALID_HANDLE_VALUE) return 0;
  BYTE rssi = 0;
  DWORD returned = 0;
  BD_ADDR address;
  // DeviceIoControl takes its input through a non-const pointer, hence the local copy.
  std::copy(bdaRemote, bdaRemote + BD_ADDR_LEN, address);
  const BOOL ok = DeviceIoControl(device, IOCTL_ZELAMPFL_GET_RSSI, address, sizeof address, &rssi, sizeof rssi,
                                  &returned, nullptr);
  // Closed before the result is looked at, so both outcomes release the handle.
  CloseHandle(device);
  if (!ok) return 0;
  // The byte is widened without a sign: 0xC8 arrives as 200, not -56, and a caller that wants a
  // signed value must convert it.
  if (pRSSI != nullptr) *pRSSI = rssi;
  return 1;
}
