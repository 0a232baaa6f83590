// Security and pairing requests and the security registrations of the driver client.
#include <algorithm>
#include <cstring>

#include "core/udp_log.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/kernel/clock.h"
#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/btm_if_service_security.h"
#include "stack/btm_if_state.h"

using btm_if::TheCallbacks;

namespace {

constexpr UINT8 kMaxPinBytes = 16;
constexpr BYTE kReplyKind = 11;
constexpr int kBondUpChecks = 610;
constexpr DWORD kBondPauseMs = 100;
constexpr char kSdpServiceName[] = "Service Discovery";
constexpr size_t kSecurityLevelBytes = 117;
constexpr UINT16 kSdpPsm = 1;

void PutLe32(BYTE* p, UINT32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Two 32-bit words, zero when none are given.
void PutWords(BYTE* p, const UINT32* words) {
  PutLe32(p, words ? words[0] : 0);
  PutLe32(p + 4, words ? words[1] : 0);
}

void Send(const char* name, DWORD code, const void* in, DWORD length) {
  if (!btm_if::DriverRequest(code, in, length)) btm_if::LogRequestFailure(name);
}

}  // namespace

UINT8 BTM_SetTraceLevel(UINT8 level) {
  Send("BTM_SetTraceLevel", IOCTL_BTM_SET_TRACE_LEVEL, &level, 1);
  return 0;
}

void BTM_SetSecurityMode(UINT8 mode) { Send("BTM_SetSecurityMode", IOCTL_BTM_SET_SECURITY_MODE, &mode, 1); }

void BTM_SetPinType(UINT8 pin_type, const BYTE* pin, UINT8 pin_len) {
  if (pin_len > kMaxPinBytes || (pin == nullptr && pin_len > 0)) {
    LogMsg(1, "BTM_IF - BTM_SetPinType: PIN length %d refused", pin_len);
    return;
  }
  BYTE in[18] = {pin_type, pin_len};
  if (pin_len > 0) std::memcpy(in + 2, pin, pin_len);
  Send("BTM_SetPinType", IOCTL_BTM_SET_PIN_TYPE, in, sizeof in);
}

void BTM_SetPairableMode(BOOL allow_pairing, BOOL connect_only_paired) {
  const BYTE in[2] = {static_cast<BYTE>(allow_pairing ? 1 : 0), static_cast<BYTE>(connect_only_paired ? 1 : 0)};
  Send("BTM_SetPairableMode", IOCTL_BTM_SET_PAIRABLE_MODE, in, sizeof in);
}

void BTM_ConfirmReqReply(UINT8 reply, const BD_ADDR bd_addr) {
  BYTE in[7];
  std::memcpy(in, bd_addr, BD_ADDR_LEN);
  in[6] = reply;
  Send("BTM_ConfirmReqReply", IOCTL_BTM_SET_PAIRABLE_MODE, in, sizeof in);
}

bool BTM_SetSecurityLevel(UINT8 service_id) {
  if (!btm_sec_record_sdp_security(service_id)) {
    LogMsg(1, "BTM_IF - BTM_SetSecurityLevel: service id %d out of range", service_id);
    return false;
  }
  if (btm_if_on_ms_stack()) return true;
  BYTE in[kSecurityLevelBytes] = {};
  std::memcpy(in, kSdpServiceName, sizeof kSdpServiceName);
  PutLe32(in + 100, service_id);
  in[104] = 0;  // not the originator
  in[107] = 1;  // the PSM's low byte, after the security level; protocol and channel stay 0
  LogMsg(1, "BTM_SetSecurityLevel name: %s Orig: %d ID: %d PSM: 0x%x  mx_proto_id: %d  mx_chan_id: %d", kSdpServiceName,
         0, service_id, kSdpPsm, 0, 0);
  LogMsg(1, "BTM_SetSecurityLevel sec_level: 0x%x", 0);
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_SET_SECURITY_LEVEL, in, sizeof in, reply, sizeof reply, &got)) {
    btm_if::LogRequestFailure("BTM_SetSecurityLevel");
    return false;
  }
  return got >= 2 && reply[0] == 0 && reply[1] == 0;
}

bool BTM_AddDevice(const BD_ADDR bd_addr, const DEV_CLASS dev_class, const BYTE* bd_name, const BYTE* features,
                   const UINT32* trusted_mask, const BYTE* link_key) {
  btm_if::ScopedDriver driver;
  BYTE in[289] = {};
  std::memcpy(in, bd_addr, BD_ADDR_LEN);
  if (dev_class != nullptr) std::memcpy(in + 6, dev_class, DEV_CLASS_LEN);
  if (bd_name != nullptr) {
    const void* end = std::memchr(bd_name, 0, BD_NAME_LEN - 1);
    const size_t n = end ? static_cast<const BYTE*>(end) - bd_name : BD_NAME_LEN - 1;
    std::memcpy(in + 9, bd_name, n);  // at most 247 bytes and the zero
  }
  if (features != nullptr) std::memcpy(in + 257, features, 8);
  PutWords(in + 265, trusted_mask);
  if (link_key != nullptr) std::memcpy(in + 273, link_key, 16);
  if (!btm_if::DriverRequest(IOCTL_BTM_ADD_DEVICE, in, sizeof in)) {
    btm_if::LogRequestFailure("BTM_AddDevice");
    return false;
  }
  return true;
}

bool BTM_DeleteDevice(const BD_ADDR bd_addr) {
  btm_if::ScopedDriver driver;
  if (!btm_if::DriverRequest(IOCTL_BTM_DELETE_DEVICE, bd_addr, BD_ADDR_LEN)) {
    btm_if::LogRequestFailure("BTM_DeleteDevice");
    return false;
  }
  return true;
}

UINT8 BTM_UnpairDevice(const BD_ADDR bd_addr) {
  if (!btm_if::DriverRequest(IOCTL_BTM_UNPAIR_DEVICE, bd_addr, BD_ADDR_LEN)) {
    btm_if::LogRequestFailure("BTM_UnpairDevice");
    return BTM_IF_REQUEST_FAILED;
  }
  return 1;
}

void BTM_PINCodeReply(const BD_ADDR bd_addr, const UINT32* trusted_mask) {
  BYTE in[32] = {};
  std::memcpy(in, bd_addr, BD_ADDR_LEN);
  in[6] = kReplyKind;
  PutWords(in + 24, trusted_mask);
  Send("BTM_PINCodeReply", IOCTL_BTM_PIN_CODE_REPLY, in, sizeof in);
}

void BTM_DeviceAuthorized(const BD_ADDR bd_addr, const UINT32* record) {
  BYTE in[15] = {};
  std::memcpy(in, bd_addr, BD_ADDR_LEN);
  in[6] = kReplyKind;
  PutWords(in + 7, record);
  Send("BTM_DeviceAuthorized", IOCTL_BTM_DEVICE_AUTHORIZED, in, sizeof in);
}

UINT8 BTM_SecBond(const BD_ADDR bd_addr, UINT8 pin_len, const BYTE* pin, const UINT32* trusted_mask) {
  if (pin_len > kMaxPinBytes || (pin == nullptr && pin_len > 0)) return BTM_IF_ILLEGAL_VALUE;
  for (int i = 0; i < kBondUpChecks; ++i) {
    if (!BTM_IsDeviceUp(nullptr)) return BTM_IF_DEVICE_NOT_UP;
    if (!btm_is_remname_active()) break;
    Sleep(kBondPauseMs);
  }
  if (btm_if_on_ms_stack()) return 0;
  BYTE in[31] = {};
  std::memcpy(in, bd_addr, BD_ADDR_LEN);
  in[6] = pin_len;
  if (pin_len > 0) std::memcpy(in + 7, pin, pin_len);
  PutWords(in + 23, trusted_mask);
  if (!btm_if::DriverRequest(IOCTL_BTM_SEC_BOND, in, sizeof in)) {
    btm_if::LogRequestFailure("BTM_SecBond");
    return BTM_IF_REQUEST_FAILED;
  }
  return BTM_IF_CMD_STARTED;
}

bool BTM_SecRegister(const tBTM_APPL_INFO* p_cb_info) {
  auto& cb = TheCallbacks();
  const tBTM_APPL_INFO none{};
  const tBTM_APPL_INFO& info = p_cb_info ? *p_cb_info : none;
  cb.authorize = info.p_authorize_callback;
  cb.pin = info.p_pin_callback;
  cb.authComplete = info.p_auth_complete_callback;
  cb.secEvent = info.p_sec_event_callback;
  cb.event32 = info.p_event32_callback;
  cb.event33 = info.p_event33_callback;
  cb.event34 = info.p_event34_callback;
  cb.securityApplication = p_cb_info != nullptr;
  LogMsg(1, "BTM_Sec: application registered");
  btm_if_set_read_mask();
  return true;
}

bool BTM_SecRegisterAuthenticationCallbacks(tBTM_PIN_CB p_pin_callback, tBTM_AUTH_COMPLETE_CB p_auth_callback) {
  TheCallbacks().pin = p_pin_callback;
  TheCallbacks().authComplete = p_auth_callback;
  LogMsg(1, "BTM_SecRegisterAuthenticationCallbacks: application registered");
  btm_if_set_read_mask();
  return true;
}

bool BTM_SecRegisterLinkKeyNotificationCallback(tBTM_LINK_KEY_CB p_callback) {
  TheCallbacks().linkKey = p_callback;
  LogMsg(1, "BTM_SecRegisterLinkKeyNotificationCallback: application registered");
  btm_if_set_read_mask();
  return true;
}

bool BTM_RegisterDeviceEventListener(tBTM_SEC_EVENT_CB p_callback) {
  for (auto& slot : TheCallbacks().listeners) {
    tBTM_SEC_EVENT_CB empty = nullptr;
    if (!slot.compare_exchange_strong(empty, p_callback)) continue;
    btm_if_set_read_mask();
    return true;
  }
  return false;
}
