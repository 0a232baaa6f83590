// ZELConfig's pairing and trust members: the per-user trust of the device and what it implies
// for received objects, removal of the pairing, the paired devices, and whether the peer is
// an iOS device.
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/device_settings.h"
#include "config/device_user_settings.h"
#include "config/service_leaves.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_api.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "stack/ms_conversions.h"
#include "stack/ms_local_device.h"

namespace orvapiM {
namespace {

constexpr ULONGLONG kTrustAll = ~0ULL;
// Received files of a trusted device are saved without asking, to the default folder.
constexpr DWORD kSaveWithoutAsking = 257;

void TrustFileOption(DWORD& option, WCHAR* saveFolder) {
  if (option != 0) return;
  option = kSaveWithoutAsking;
  saveFolder[0] = 0;
}

}  // namespace

bool ZELConfig::IsDeviceTrusted() {
  BYTE bda[BD_ADDR_LEN];
  m_state->AddressBytes(bda);
  return CBTDevPerUserCfg::IsTrusted(bda);
}

void ZELConfig::SetDeviceTrust(bool fTrust) {
  const WString key = DeviceKeyName(*this);
  CBTDevPerUserCfg perUser(key.c_str());
  // The member gives no result: a write that fails leaves its code in m_dwExtendedError.
  m_dwExtendedError = perUser.SaveTrustedMask(fTrust ? kTrustAll : 0);

  CBTOPPServiceCfg opp;
  opp.SetBaseKey(HKEY_CURRENT_USER);
  opp.Read();  // unread settings keep their defaults
  CBTDevCfg record(key.c_str());
  // The file options belong to the device's trust only while the device is known here.
  if (record.Read() != ERROR_SUCCESS) return;
  if (fTrust) {
    TrustFileOption(opp.m_dwImageFileOption, opp.m_szImageSaveFolder);
    TrustFileOption(opp.m_dwAudioFileOption, opp.m_szAudioSaveFolder);
    TrustFileOption(opp.m_dwVideoFileOption, opp.m_szVideoSaveFolder);
  } else {
    opp.m_dwImageFileOption = 0;
    opp.m_dwAudioFileOption = 0;
    opp.m_dwVideoFileOption = 0;
  }
  if (const DWORD saved = opp.Save(); m_dwExtendedError == ERROR_SUCCESS) m_dwExtendedError = saved;
}

std::uint32_t ZELConfig::RemoveDevice() {
  BLUETOOTH_ADDRESS address;
  address.ullLong = m_state->m_myBDA.load();
  return BluetoothRemoveDevice(&address);
}

std::vector<BDAddress> ZELConfig::FindDeviceAddrs() {
  std::vector<BDAddress> addresses;
  WalkPairedOrRememberedDevices([&addresses](const BLUETOOTH_DEVICE_INFO& info) {
    addresses.push_back(info.Address.ullLong);
    return true;
  });
  return addresses;
}

bool ZELConfig::IsPeeriOS() {
  // Kept per instance: the answer belongs to the instance's device.
  const int known = m_state->m_peerIsIos.load();
  if (known >= 0) return known == 1;
  BYTE local[BD_ADDR_LEN] = {};
  if (!MSReadLocalBDA(local)) return false;  // asked again once the radio answers
  BLUETOOTH_ADDRESS radio;
  ::BDAToBthAddr(&radio, local);
  ZelTrace("IsPeeriOS");
  const WString path = zel::text::FormatW(
      u"SYSTEM\\CurrentControlSet\\services\\BTHPORT\\Parameters\\Devices\\%012I64x\\ServicesFor%012I64x\\"
      u"{00000000-deca-fade-deca-deafdecacafe}",
      m_state->m_myBDA.load(), radio.ullLong);
  HKEY key = nullptr;
  const bool found = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (found) {
    RegCloseKey(key);
    ZelTrace("true");
  }
  m_state->m_peerIsIos = found ? 1 : 0;
  return found;
}

}  // namespace orvapiM
