// ACL link requests of the driver client.
#include "stack/btm_if_link.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/udp_log.h"
#include "platform/base/last_error.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/handle_table.h"
#include "stack/btm_if.h"
#include "stack/btm_if_state.h"
#include "stack/ms_device_info.h"

namespace {

constexpr size_t kPanRequestBytes = 44;
constexpr BYTE kPanConnect = 0;
constexpr BYTE kPanDisconnect = 1;
constexpr BYTE kPanStatistics = 2;

void PutLe16(BYTE* p, UINT16 v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void PutLe32(BYTE* p, UINT32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

bool Send(const char* name, DWORD code, const void* in, DWORD length) {
  if (btm_if::DriverRequest(code, in, length)) return true;
  btm_if::LogRequestFailure(name);
  return false;
}

UINT8 AddressStatus(const char* name, DWORD code, const BD_ADDR bd_addr, const BYTE* extra = nullptr,
                    size_t extraBytes = 0, BYTE* reply = nullptr) {
  BYTE in[16] = {};
  std::memcpy(in, bd_addr, BD_ADDR_LEN);
  if (extraBytes > 0) std::memcpy(in + BD_ADDR_LEN, extra, extraBytes);
  return btm_if::StatusRequest(name, code, in, static_cast<DWORD>(BD_ADDR_LEN + extraBytes), reply);
}

UINT8 SwitchRole(const char* name, DWORD code, const BD_ADDR bd_addr, UINT8 new_role) {
  const UINT8 status = AddressStatus(name, code, bd_addr, &new_role, 1);
  return status == BTM_IF_REQUEST_FAILED ? 0 : status;
}

UINT8 Pan(BYTE* in) {
  BYTE reply[BTM_REPLY_BYTES] = {};
  if (btm_if::DriverRequest(IOCTL_BTM_PAN, in, kPanRequestBytes, reply, sizeof reply)) return 1;
  btm_if::LogRequestFailure("BTM_PAN");
  return 0;
}

}  // namespace

UINT8 BTM_SetPacketTypes(const BD_ADDR bd_addr, UINT16 packet_types) {
  if (btm_if::TheClient().driver.load() == INVALID_HANDLE_VALUE) return BTM_IF_WRONG_MODE;
  BYTE types[2];
  PutLe16(types, packet_types);
  return AddressStatus("BTM_SetPacketTypes", IOCTL_BTM_SET_PACKET_TYPES, bd_addr, types, sizeof types);
}

UINT8 BTM_IsAclConnectionUp(const BD_ADDR bd_addr) {
  if (!btm_if::DriverFilePresent()) return 0;
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_IS_ACL_CONNECTION_UP, bd_addr, BD_ADDR_LEN, reply, sizeof reply, &got) ||
      got < 3) {
    btm_if::LogRequestFailure("BTM_IsAclConnectionUp");
    return 0;
  }
  return reply[2];
}

UINT16 BTM_GetNumAclLinks() {
  if (!btm_if::DriverFilePresent()) return 0;
  const BYTE in = 0;
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_GET_NUM_ACL_LINKS, &in, 1, reply, sizeof reply, &got) || got < 4) {
    LogMsg(1, "BTM_IF - BTM_GetNumAclLinks IOCtl failed, hDevice: %x  Code: %d",
           static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(btm_if_driver_handle())), GetLastError());
    return 0;
  }
  return static_cast<UINT16>(reply[2] | reply[3] << 8);
}

UINT8 BTM_ReadAclMode(const BD_ADDR bd_addr, UINT8* p_mode) {
  if (btm_if_on_ms_stack()) {
    if (!MS_IsAclConnectionUp(bd_addr)) return BTM_IF_WRONG_MODE;
    if (p_mode != nullptr) *p_mode = 0;
    return BTM_IF_SUCCESS;
  }
  BYTE reply[BTM_REPLY_BYTES] = {};
  const UINT8 status = AddressStatus("BTM_ReadAclMode", IOCTL_BTM_READ_ACL_MODE, bd_addr, nullptr, 0, reply);
  if (status == BTM_IF_SUCCESS && p_mode != nullptr) *p_mode = reply[2];
  return status;
}

UINT8 BTM_SetLinkPolicy(const BD_ADDR bd_addr, const BYTE policy[8]) {
  if (btm_if_on_ms_stack()) return BTM_IF_SUCCESS;
  return AddressStatus("IOCTL_BTM_SET_LINK_POLICY", IOCTL_BTM_SET_LINK_POLICY, bd_addr, policy, 8);
}

UINT8 BTM_SetLinkSuperTout(const BD_ADDR bd_addr, UINT16 timeout) {
  if (btm_if_on_ms_stack()) return BTM_IF_SUCCESS;
  BYTE value[2];
  PutLe16(value, timeout);
  return AddressStatus("IOCTL_BTM_SET_LINK_SUPER", IOCTL_BTM_SET_LINK_SUPER, bd_addr, value, sizeof value);
}

UINT8 BTM_SetParkMode(const BD_ADDR bd_addr, UINT16 max_interval, UINT16 min_interval) {
  BYTE values[4];
  PutLe16(values, max_interval);
  PutLe16(values + 2, min_interval);
  return AddressStatus("BTM_SetParkMode", IOCTL_BTM_SET_PARK_MODE, bd_addr, values, sizeof values);
}

UINT8 BTM_CancelParkMode(const BD_ADDR bd_addr) {
  return AddressStatus("BTM_CancelParkMode", IOCTL_BTM_CANCEL_PARK_MODE, bd_addr);
}

UINT8 BTM_SetDefaultLinkPolicy(UINT16 policy) {
  BYTE in[2];
  PutLe16(in, policy);
  return Send("IOCTL_BTM_SET_DEF_LINK_POLICY", IOCTL_BTM_SET_DEF_LINK_POLICY, in, sizeof in) ? BTM_IF_SUCCESS
                                                                                          : BTM_IF_REQUEST_FAILED;
}

UINT8 BTM_SetDefaultLinkSuperTout(UINT16 timeout) {
  BYTE in[2];
  PutLe16(in, timeout);
  return Send("IOCTL_BTM_SET_DEF_SUPER_TOUT", IOCTL_BTM_SET_DEF_SUPER_TOUT, in, sizeof in) ? BTM_IF_SUCCESS
                                                                                        : BTM_IF_REQUEST_FAILED;
}

UINT8 BTM_SwitchRole(const BD_ADDR bd_addr, UINT8 new_role) {
  return SwitchRole("BTM_SwitchRole", IOCTL_BTM_SWITCH_ROLE, bd_addr, new_role);
}

UINT8 BTM_SwitchRoleEx(const BD_ADDR bd_addr, UINT8 new_role) {
  return SwitchRole("BTM_SwitchRoleEx", IOCTL_BTM_SWITCH_ROLE_EX, bd_addr, new_role);
}

bool BTM_LAPServiceStart(const BYTE config[BTM_LAP_CONFIG_BYTES]) {
  if (config == nullptr) return false;
  return Send("BTM_LAPServiceStart", IOCTL_BTM_LAP_SERVICE_START, config, BTM_LAP_CONFIG_BYTES);
}

bool BTM_LAPServiceStop() { return Send("BTM_LAPServiceStop", IOCTL_BTM_LAP_SERVICE_STOP, nullptr, 0); }

bool BTM_LAPConfigChanged(const BYTE config[BTM_LAP_CONFIG_BYTES]) {
  if (config == nullptr) return false;
  return Send("BTM_LAPConfigChanged", IOCTL_BTM_LAP_CONFIG_CHANGED, config, BTM_LAP_CONFIG_BYTES);
}

UINT8 BTM_PANConnect(const BD_ADDR bd_addr, UINT8 role, const BYTE local_uuid[BTM_PAN_UUID_RECORD_BYTES],
                     const BYTE remote_uuid[BTM_PAN_UUID_RECORD_BYTES]) {
  BYTE in[kPanRequestBytes] = {kPanConnect};
  std::memcpy(in + 1, bd_addr, BD_ADDR_LEN);
  in[7] = role;
  if (local_uuid != nullptr) std::memcpy(in + 8, local_uuid, BTM_PAN_UUID_RECORD_BYTES);
  if (remote_uuid != nullptr) std::memcpy(in + 26, remote_uuid, BTM_PAN_UUID_RECORD_BYTES);
  return Pan(in);
}

UINT8 BTM_PANDisconnect(const BD_ADDR bd_addr) {
  BYTE in[kPanRequestBytes] = {kPanDisconnect};
  std::memcpy(in + 1, bd_addr, BD_ADDR_LEN);
  return Pan(in);
}

UINT8 BTM_PANGetConnectionStats(const BD_ADDR bd_addr, UINT16 value, DWORD result[BTM_PAN_STATS_WORDS]) {
  if (result == nullptr) return 0;
  BYTE in[kPanRequestBytes] = {kPanStatistics};
  std::memcpy(in + 1, bd_addr, BD_ADDR_LEN);
  PutLe16(in + 8, value);
  const auto area = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(result));
  for (int i = 0; i < 8; ++i) in[10 + i] = static_cast<BYTE>(area >> (8 * i));
  return Pan(in);
}

bool BTM_SetVeltrixFeatureMask(UINT32 word1, UINT32 word2) {
  BYTE in[8];
  PutLe32(in, word1);
  PutLe32(in + 4, word2);
  return Send("BTM_SetVeltrixFeatureMask", IOCTL_BTM_SET_FEATURE_MASK, in, sizeof in);
}

bool BTM_ClrVeltrixFeatureMask(UINT32 word1, UINT32 word2) {
  BYTE in[8];
  PutLe32(in, word1);
  PutLe32(in + 4, word2);
  return Send("BTM_ClrVeltrixFeatureMask", IOCTL_BTM_CLR_FEATURE_MASK, in, sizeof in);
}

bool BTM_ChangeAclProfileMask(UINT8 operation, const BD_ADDR bd_addr, UINT32 mask) {
  BYTE in[11];
  in[0] = operation;
  std::memcpy(in + 1, bd_addr, BD_ADDR_LEN);
  PutLe32(in + 7, mask);
  return Send("BTM_ChangeAclProfileMask", IOCTL_BTM_CHANGE_ACL_PROFILE_MASK, in, sizeof in);
}
