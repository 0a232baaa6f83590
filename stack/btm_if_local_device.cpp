// The local device: up checks, the local record, class and name, versions and the
// Windows-stack state and security indexes.
#include "stack/btm_if_local_device.h"

#include <cstring>
#include <mutex>

#include "core/udp_log.h"
#include "platform/base/last_error.h"
#include "platform/bluetooth/audio_device_codes.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/file/device.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "stack/btm_if.h"
#include "stack/btm_if_state.h"
#include "stack/ms_local_device.h"

namespace {

constexpr size_t kFeatureBytes = 8;
constexpr size_t kMaxNameChars = 248;
constexpr UINT8 kMaxSecurityIndex = 63;
constexpr WORD kHciReadLocalVersionOpcode = 0x1001;

struct LocalRecord {
  BD_ADDR address = {};
  char name[BD_NAME_LEN] = {};
  DEV_CLASS devClass = {};
  BYTE features[kFeatureBytes] = {};
  UINT8 scoPacketTypes = 0;
  UINT8 airCoding = 0;
  bool classSet = false;  // setClass holds the last class the driver accepted
  DEV_CLASS setClass = {};
};

struct MsState {
  BD_ADDR address = {};
  bool up = false;
  bool capabilitiesKnown = false;
  bool refresh = true;
};

std::mutex g_lock;
LocalRecord g_local;
MsState g_ms;
bool g_securityIndexes[kMaxSecurityIndex + 1] = {};
UINT8 g_securityIndexCount = 0;

bool FeatureBit(const BYTE* f, int bit) { return (f[bit / 8] >> (bit % 8) & 1) != 0; }
UINT16 Le16(const BYTE* p) { return static_cast<UINT16>(p[0] | p[1] << 8); }

void KeepFeatures(const BYTE* features) {
  std::memcpy(g_local.features, features, kFeatureBytes);
  g_local.scoPacketTypes = btm_sco_packet_types(features);
  g_local.airCoding = btm_air_coding(features);
}

// The local radio's features from the audio device.
bool ReadMsCapabilities() {
  const HANDLE device =
      CreateFileW(ZEL_AUDIO_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    LogMsg(1, "***** IsMsDeviceUp: CreateFile failed. error=0x%x", GetLastError());
    return false;
  }
  BYTE features[kFeatureBytes] = {};
  DWORD got = 0;
  const BOOL ok =
      DeviceIoControl(device, ZELAVDT_GET_LOCAL_RADIO_CAPS, nullptr, 0, features, sizeof features, &got, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(device);
  if (!ok || got != sizeof features) {
    LogMsg(1, "***** IsMsDeviceUp: ZELAVDT_GET_LOCAL_RADIO_CAPS  failed, GetLastError = %d (0x%x)", error, error);
    return false;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  KeepFeatures(features);
  g_ms.capabilitiesKnown = true;
  return true;
}

UINT16 ReasonRequest(const char* name, DWORD code) {
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(code, nullptr, 0, reply, sizeof reply, &got) || got == 0) {
    btm_if::LogRequestFailure(name);
    return BTM_IF_UNKNOWN_16;
  }
  return reply[0];
}

bool ReadVersionReply(BYTE* reply) {
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_READ_LOCAL_VERSION, nullptr, 0, reply, BTM_REPLY_BYTES, &got) ||
      got != BTM_REPLY_BYTES) {
    LogMsg(1, "BTM_IF - IOCTL_BTM_READ_LOCAL_VERSION failed, Code: %d", GetLastError());
    return false;
  }
  return true;
}

}  // namespace

UINT8 btm_sco_packet_types(const BYTE features[8]) {
  UINT8 mask = 0;
  const struct {
    int bit;
    UINT8 value;
  } present[] = {{11, 0x01}, {12, 0x02}, {13, 0x04}, {31, 0x08}, {32, 0x10}, {33, 0x20}};
  for (const auto& p : present) {
    if (FeatureBit(features, p.bit)) mask |= p.value;
  }
  if (!FeatureBit(features, 45)) mask |= 0x40;
  if (!FeatureBit(features, 46)) mask |= 0x80;
  return mask;
}

UINT8 btm_air_coding(const BYTE features[8]) {
  return static_cast<UINT8>((FeatureBit(features, 16) ? 1 : 0) | (FeatureBit(features, 15) ? 2 : 0) |
                            (FeatureBit(features, 14) ? 4 : 0));
}

void BTM_RefreshMsState() {
  BD_ADDR address = {};
  const bool up = MSReadLocalBDA(address) != 0;
  std::lock_guard<std::mutex> hold(g_lock);
  g_ms.refresh = false;
  g_ms.up = up;
  if (up) std::memcpy(g_ms.address, address, BD_ADDR_LEN);
}

bool IsMsDeviceUp() {
  bool refresh = false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    refresh = g_ms.refresh;
  }
  if (refresh) BTM_RefreshMsState();
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_ms.up) return false;
    if (g_ms.capabilitiesKnown) return true;
  }
  return ReadMsCapabilities();
}

bool BTM_IsQntrDeviceUp() {
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_IS_DEVICE_UP, nullptr, 0, reply, sizeof reply, &got)) {
    btm_if::LogRequestFailure("BTM_IsQntrDeviceUp");
    return false;
  }
  if (got < 268 || Le16(reply) == 0) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  std::memcpy(g_local.address, reply + 2, BD_ADDR_LEN);
  std::memcpy(g_local.name, reply + 8, BD_NAME_LEN - 1);
  g_local.name[BD_NAME_LEN - 1] = 0;
  std::memcpy(g_local.devClass, reply + 256, DEV_CLASS_LEN);
  KeepFeatures(reply + 259);
  g_local.scoPacketTypes = reply[267];  // the driver's own answer stands
  return true;
}

bool BTM_IsDeviceUp(BYTE* local_bd_addr) {
  btm_if::ScopedDriver driver;
  if (!btm_if_on_ms_stack() && !driver.Ok()) {
    LogMsg(1, "BTM_IsDeviceUp: %s", "FALSE");
    return false;
  }
  const bool ms = IsMsDeviceUp();
  const bool up = ms || (!btm_if_on_ms_stack() && BTM_IsQntrDeviceUp());
  LogMsg(1, "BTM_IsDeviceUp: %s", up ? "TRUE" : "FALSE");
  if (up && local_bd_addr != nullptr) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::memcpy(local_bd_addr, ms ? g_ms.address : g_local.address, BD_ADDR_LEN);
  }
  return up;
}

UINT8 BTM_GetDeviceUpKind() {
  if (IsMsDeviceUp()) return 2;
  return BTM_IsQntrDeviceUp() ? 1 : 0;
}

UINT8 BTM_RefreshDeviceUpKind() {
  BTM_RefreshMsState();
  return BTM_GetDeviceUpKind();
}

bool BTM_IsDevicePresent() {
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_IS_DEVICE_PRESENT, nullptr, 0, reply, sizeof reply, &got)) {
    btm_if::LogRequestFailure("BTM_IsDevicePresent");
    return false;
  }
  return got > 0 && reply[0] != 0;
}

bool btm_is_remname_active() {
  if (btm_if_on_ms_stack()) return false;
  const BYTE in = 0;
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_IS_REMNAME_ACTIVE, &in, 1, reply, sizeof reply, &got)) {
    btm_if::LogRequestFailure("btm_is_remname_active");
    return false;
  }
  return got > 0 && reply[0] == 1;
}

void BTM_DeviceReset(tBTM_RESET_CB p_cb) {
  if (!btm_if::DriverRequest(IOCTL_BTM_DEVICE_RESET, nullptr, 0)) btm_if::LogRequestFailure("BTM_DeviceReset");
  if (p_cb != nullptr) p_cb(0);
}

bool BTM_StartStack() {
  if (btm_if::DriverRequest(IOCTL_BTM_START_STACK, nullptr, 0)) return true;
  LogMsg(1, "Unable to start stack, Code: %d", GetLastError());
  return false;
}

bool BTM_StopStack() {
  if (btm_if::DriverRequest(IOCTL_BTM_STOP_STACK, nullptr, 0)) return true;
  LogMsg(1, "Unable to stop stack, Code: %d", GetLastError());
  return false;
}

void btm_if_power_state_change(UINT8 state) {
  if (!btm_if::DriverRequest(IOCTL_BTM_POWER_STATE_CHANGE, &state, 1))
    btm_if::LogRequestFailure("btm_if_power_state_change");
}

UINT8 BTM_SetDeviceClass(const DEV_CLASS dev_class) {
  if (dev_class == nullptr) return BTM_IF_ILLEGAL_VALUE;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_local.classSet && std::memcmp(g_local.setClass, dev_class, DEV_CLASS_LEN) == 0) return BTM_IF_SUCCESS;
  }
  const auto keep = [&] {
    std::lock_guard<std::mutex> hold(g_lock);
    std::memcpy(g_local.setClass, dev_class, DEV_CLASS_LEN);
    g_local.classSet = true;
  };
  if (btm_if_on_ms_stack()) {
    keep();
    return BTM_IF_SUCCESS;
  }
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_SET_DEV_CLASS, dev_class, DEV_CLASS_LEN, reply, sizeof reply, &got) ||
      got == 0) {
    LogMsg(1, "BTM_IF - IOCTL_BTM_SET_DEV_CLASS failed, Code: %d", GetLastError());
    return BTM_IF_WRONG_MODE;
  }
  if (reply[0] == BTM_IF_SUCCESS) keep();
  return reply[0];
}

UINT8 BTM_SetLocalDeviceName(const char* name) {
  if (name == nullptr) return BTM_IF_ILLEGAL_VALUE;
  const void* end = std::memchr(name, 0, kMaxNameChars + 1);
  if (end == nullptr || end == name) return BTM_IF_ILLEGAL_VALUE;
  const DWORD length = static_cast<DWORD>(static_cast<const char*>(end) - name) + 1;
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_SET_LOCAL_NAME, name, length, reply, sizeof reply, &got) || got == 0) {
    LogMsg(1, "BTM_IF - IOCTL_BTM_SET_LOCAL_NAME failed, Code: %d", GetLastError());
    return BTM_IF_WRONG_MODE;
  }
  return reply[0];
}

const BYTE* BTM_ReadLocalDeviceClass() { return g_local.devClass; }
const BYTE* BTM_ReadLocalFeatures() { return g_local.features; }
const BYTE* BTM_ReadLocalDeviceAddress() { return g_local.address; }
const char* BTM_ReadLocalDeviceName() { return g_local.name; }
UINT8 BTM_ReadScoPacketTypes() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_local.scoPacketTypes;
}
UINT8 BTM_ReadAirCoding() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_local.airCoding;
}

UINT16 BTM_ReadAclDiscReason() { return ReasonRequest("IOCTL_BTM_GET_ACL_DISC_REASON", IOCTL_BTM_GET_ACL_DISC_REASON); }
UINT16 BTM_ReadScoDiscReason() { return ReasonRequest("IOCTL_BTM_GET_SCO_DISC_REASON", IOCTL_BTM_GET_SCO_DISC_REASON); }

UINT8 BTM_ReadLocalVersion(tBTM_VERSION_INFO* p_vers) {
  BYTE reply[BTM_REPLY_BYTES] = {};
  if (p_vers == nullptr || !ReadVersionReply(reply)) return BTM_IF_VERSION_FAILED;
  if (Le16(reply + 8) == 0 && Le16(reply + 3) == 0) {
    BYTE command[11] = {};
    command[2] = 3;  // packet length
    command[6] = 2;
    command[8] = kHciReadLocalVersionOpcode & 0xFF;
    command[9] = kHciReadLocalVersionOpcode >> 8;
    BYTE answer[BTM_HCI_REPLY_BYTES] = {};
    if (!btm_if::DriverRequest(ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT, command, sizeof command, answer, sizeof answer)) {
      LogMsg(1, "BTM_IF - ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT failed, Code: %d", GetLastError());
      return BTM_IF_VERSION_FAILED;
    }
    if (!ReadVersionReply(reply)) return BTM_IF_VERSION_FAILED;
  }
  p_vers->hci_version = reply[2];
  p_vers->hci_revision = Le16(reply + 3);
  p_vers->lmp_version = reply[5];
  p_vers->manufacturer = Le16(reply + 6);
  p_vers->lmp_subversion = Le16(reply + 8);
  return BTM_IF_SUCCESS;
}

UINT8 BTM_ReadRemoteVersion(const BD_ADDR bd_addr, UINT8* lmp_version, UINT16* manufacturer,
                            UINT16* lmp_sub_version) {
  BYTE reply[BTM_REPLY_BYTES] = {};
  const UINT8 status =
      btm_if::StatusRequest("IOCTL_BTM_READ_REMOTE_VERSION", IOCTL_BTM_READ_REMOTE_VERSION, bd_addr, BD_ADDR_LEN, reply);
  if (status != BTM_IF_SUCCESS) return status;
  if (lmp_version != nullptr) *lmp_version = reply[2];
  if (manufacturer != nullptr) *manufacturer = Le16(reply + 3);
  if (lmp_sub_version != nullptr) *lmp_sub_version = Le16(reply + 5);
  return status;
}

void BTM_ResetCachedState() {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_ms = MsState{};
  }
  btm_if::ResetCachedSettings();
}

UINT8 BTM_AllocateSecurityIndex(const BYTE record[16]) {
  if (!btm_if_on_ms_stack()) {
    BYTE reply[BTM_REPLY_BYTES] = {};
    BYTE in[16] = {};
    if (record != nullptr) std::memcpy(in, record, sizeof in);
    DWORD got = 0;
    if (!btm_if::DriverRequest(IOCTL_BTM_ALLOCATE_SECURITY_INDEX, in, sizeof in, reply, sizeof reply, &got) ||
        got == 0) {
      btm_if::LogRequestFailure("BTM_AllocateSecurityIndex");
      return 0;
    }
    return reply[0];
  }
  std::lock_guard<std::mutex> hold(g_lock);
  for (UINT8 i = 1; i <= kMaxSecurityIndex; ++i) {
    if (g_securityIndexes[i]) continue;
    g_securityIndexes[i] = true;
    ++g_securityIndexCount;
    return i;
  }
  return 0;
}

UINT8 BTM_ReleaseSecurityIndex(UINT8 index) {
  if (!btm_if_on_ms_stack()) {
    if (!btm_if::DriverRequest(IOCTL_BTM_RELEASE_SECURITY_INDEX, &index, 1))
      btm_if::LogRequestFailure("BTM_ReleaseSecurityIndex");
    return 0;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  // Indexes past the table change nothing.
  if (index >= 1 && index <= kMaxSecurityIndex && g_securityIndexes[index]) {
    g_securityIndexes[index] = false;
    --g_securityIndexCount;
  }
  return g_securityIndexCount;
}

int BTM_ForwardDevRecord(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name, BYTE* data, UINT8 value) {
  if (auto cb = btm_if::TheCallbacks().devRecord.load()) cb(bd_addr, dev_class, bd_name, data, value);
  return 1;
}

int BTM_ForwardInqResult(tBTM_INQ_RESULT* result) {
  if (auto cb = btm_if::TheCallbacks().inqResults.load()) cb(result, 0);
  return 1;
}
