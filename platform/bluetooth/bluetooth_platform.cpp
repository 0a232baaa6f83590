// Installing the Bluetooth platform from the world's switches: the API library's exports in the
// module table, the operating system's answers, the devices and the event and pairing hooks.
#include "platform/bluetooth/bluetooth_platform.h"

#include "platform/bluetooth/authentication.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/bluetooth/device_events.h"
#include "platform/bluetooth/audio_device.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/bluetooth/radio_handles.h"
#include "platform/bluetooth/stack_driver_device.h"
#include "platform/module/module_registry.h"
#include "platform/setupapi/device_node_keys.h"
#include "platform/setupapi/interface_opening.h"
#include "platform/shell/system_resource_files.h"
#include "platform/system/system_info.h"
#include "sim/world.h"

namespace zel::bluetooth {
namespace {

using module::AsFarProc;

// The keys are the names a lookup by name has to match. InstallLibrary registers this same table
// under either library name, so an entry added here appears in both. AsFarProc brings functions of
// different signatures to the one pointer type the table holds.
module::Exports BluetoothApiExports() {
  return {
      {"BluetoothFindFirstRadio", AsFarProc(&BluetoothFindFirstRadio)},
      {"BluetoothFindNextRadio", AsFarProc(&BluetoothFindNextRadio)},
      {"BluetoothFindRadioClose", AsFarProc(&BluetoothFindRadioClose)},
      {"BluetoothIsDiscoverable", AsFarProc(&BluetoothIsDiscoverable)},
      {"BluetoothEnableDiscovery", AsFarProc(&BluetoothEnableDiscovery)},
      {"BluetoothEnableIncomingConnections", AsFarProc(&BluetoothEnableIncomingConnections)},
      {"BluetoothIsConnectable", AsFarProc(&BluetoothIsConnectable)},
      {"BluetoothFindFirstDevice", AsFarProc(&BluetoothFindFirstDevice)},
      {"BluetoothFindNextDevice", AsFarProc(&BluetoothFindNextDevice)},
      {"BluetoothFindDeviceClose", AsFarProc(&BluetoothFindDeviceClose)},
      {"BluetoothUpdateDeviceRecord", AsFarProc(&BluetoothUpdateDeviceRecord)},
      {"BluetoothGetDeviceInfo", AsFarProc(&BluetoothGetDeviceInfo)},
      {"BluetoothRegisterForAuthentication", AsFarProc(&BluetoothRegisterForAuthentication)},
      {"BluetoothUnregisterAuthentication", AsFarProc(&BluetoothUnregisterAuthentication)},
      {"BluetoothSendAuthenticationResponse", AsFarProc(&BluetoothSendAuthenticationResponse)},
      {"BluetoothAuthenticateDevice", AsFarProc(&BluetoothAuthenticateDevice)},
      {"BluetoothRemoveDevice", AsFarProc(&BluetoothRemoveDevice)},
      {"BluetoothSelectDevices", AsFarProc(&BluetoothSelectDevices)},
      {"BluetoothSelectDevicesFree", AsFarProc(&BluetoothSelectDevicesFree)},
      {"BluetoothSetServiceState", AsFarProc(&BluetoothSetServiceState)},
      {"BluetoothEnumerateInstalledServices", AsFarProc(&BluetoothEnumerateInstalledServices)},
      {"BluetoothGetRadioInfo", AsFarProc(&BluetoothGetRadioInfo)},
      {"BluetoothIsVersionAvailable", AsFarProc(&BluetoothIsVersionAvailable)},
      {"BluetoothAuthenticateDeviceEx", AsFarProc(&BluetoothAuthenticateDeviceEx)},
      {"BluetoothRegisterForAuthenticationEx", AsFarProc(&BluetoothRegisterForAuthenticationEx)},
      {"BluetoothSendAuthenticationResponseEx", AsFarProc(&BluetoothSendAuthenticationResponseEx)},
  };
}

void InstallLibrary(const WCHAR* fileName, bool present, const sim::PlatformSwitches& switches) {
  if (!present) {
    module::UnregisterModule(fileName);
    return;
  }
  // The control panel library also carries the menu whose texts the system shows.
  module::RegisterModule(fileName, BluetoothApiExports(),
                         fileName == std::u16string_view(kBluetoothApiLibrary) ? shell::ControlPanelMenuResources()
                                                                              : module::Resources{});
  for (const auto& name : switches.missingBluetoothExports) module::SetExportMissing(fileName, name, true);
}

}  // namespace

void InstallBluetoothPlatform() {
  const sim::PlatformSwitches switches = sim::TheWorld().Platform();
  system::OsVersion version = system::GetOsVersion();
  version.major = switches.osMajor;
  version.minor = switches.osMinor;
  system::SetOsVersion(version);
  system::SetWow64(switches.wow64);
  InstallLibrary(kBluetoothApiLibrary, switches.bthpropsLibrary, switches);
  InstallLibrary(kOlderBluetoothApiLibrary, switches.irpropsLibrary, switches);
  detail::RegisterRadioDevice();
  RegisterRadioFilterDriver();
  RegisterL2capDriver();
  RegisterStackDriverDevice();
  RegisterAudioDevice();
  detail::ListenToWorldDevices();
  detail::InstallPairingAgent();
  setupapi::InstallInterfaceOpening();
  setupapi::InstallDeviceNodeKeys();
}

}  // namespace zel::bluetooth
