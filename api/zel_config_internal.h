// Helpers the member groups of ZELConfig share: the device record's key, the low-energy name,
// the service-state refresh and the state query behind GetServiceState.
#pragma once

#include <functional>

#include "orvapiM/zel_config.h"
#include "platform/base/win_types.h"
#include "platform/bluetooth/bluetooth_api.h"

namespace orvapiM {

// Rows of the service-state refresh, in order: audio gateway, headset, stereo headset, audio
// source, LAN access (PANU), message access. Events refresh the first rows or all of them.
enum class ServiceRow { AudioGateway, Headset, StereoHeadset, AudioSource, LanAccess, MessageAccess };
inline constexpr int kAudioServiceRows = 4;
inline constexpr int kAudioAndLanServiceRows = 5;
inline constexpr int kAllServiceRows = 6;
void RefreshServiceRow(ZELConfig& config, ServiceRow row);
// The first `rows` rows.
void RefreshServiceStates(ZELConfig& config, int rows);

// The stack server's state of the service class on the instance's device, as GetServiceState
// answers it; uuid replaces the class GUID's first field.
ZEL_ITEM_STATE QueryServiceState(ZELConfig& config, WORD serviceClass, WORD uuid, const WString& name);
// The service class on the Bluetooth base UUID, in the public GUID form.
Guid GuidOfClass(WORD serviceClass);

// "%02x:%02x:%02x:%02x:%02x:%02x" of the instance's address: the device record's key name.
WString DeviceKeyName(ZELConfig& config);

// The friendly name of the low-energy device: the first subkey of HKLM
// "System\CurrentControlSet\Enum\BTHLE\Dev_<address>", "FriendlyName" (at most 496 bytes).
// The registry's error (0 when read).
DWORD ReadLowEnergyDeviceName(const BYTE* bda, WString* name);

// The stack's record of the classic device: its error (ERROR_SUCCESS when read).
DWORD ReadDeviceInfo(BDAddress address, BLUETOOTH_DEVICE_INFO* info);
// Calls visit for each paired or remembered device until it answers false; the search is
// closed.
void WalkPairedOrRememberedDevices(const std::function<bool(const BLUETOOTH_DEVICE_INFO&)>& visit);

}  // namespace orvapiM
