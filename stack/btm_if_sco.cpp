// SCO and eSCO requests of the driver client and their Windows-stack paths.
#include "stack/btm_if_sco.h"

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
#include "stack/ms_conversions.h"
#include "stack/ms_sco.h"

using btm_if::TheCallbacks;

namespace {

constexpr size_t kEScoRequestBytes = 28;
constexpr UINT16 kMsEScoPacketBits = 0x003F;
constexpr BD_ADDR kAnyAddress = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

std::mutex g_lock;
BD_ADDR g_scoAddress = {};  // the last address BTM_ReadScoBdAddr answered

void PutLe16(BYTE* p, UINT16 v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void PutLe32(BYTE* p, UINT32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

UINT16 Le16(const BYTE* p) { return static_cast<UINT16>(p[0] | p[1] << 8); }

bool IsAny(const BD_ADDR bda) { return bda == nullptr || std::memcmp(bda, kAnyAddress, BD_ADDR_LEN) == 0; }

UINT8 CreateMsSco(const BD_ADDR remote_bda, BOOL is_orig, UINT16* p_sco_inx, tBTM_SCO_CB p_conn_cb,
                  tBTM_SCO_CB p_disc_cb) {
  if (IsAny(remote_bda)) {
    LogMsg(1, "BTM_CreateSco: fake \"any\" BD_ADDR");
    ms_sco_set_default_callbacks(p_conn_cb, p_disc_cb);
    if (p_sco_inx != nullptr) *p_sco_inx = BTM_ANY_SCO_INDEX;
    return BTM_IF_SUCCESS;
  }
  ms_allocate_sco_control_block(remote_bda);
  const tMS_SCO_CB* block = ms_sco_connect(remote_bda, is_orig, p_conn_cb, p_disc_cb);
  if (block == nullptr) {
    LogMsg(1, "BTM_IF - BTM_CreateSco connect failed");
    if (p_sco_inx != nullptr) *p_sco_inx = BTM_INVALID_SCO_INDEX;
    if (is_orig && p_disc_cb != nullptr) p_disc_cb(BTM_INVALID_SCO_INDEX);
    return BTM_IF_REQUEST_FAILED;
  }
  if (p_sco_inx != nullptr) *p_sco_inx = static_cast<UINT16>(block->slot + BTM_FIRST_MS_SCO_INDEX);
  return BTM_IF_SUCCESS;
}

UINT8 EScoRequest(const char* name, DWORD code, BYTE* in, BYTE* reply = nullptr) {
  BYTE local[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  BYTE* out = reply ? reply : local;
  if (!btm_if::DriverRequest(code, in, kEScoRequestBytes, out, BTM_REPLY_BYTES, &got) || got == 0) {
    LogMsg(1, "BTM_IF - %s failed, Code: %d", name, GetLastError());
    return BTM_IF_WRONG_MODE;
  }
  return out[0];
}

UINT8 SetMsEScoMode(UINT8 sco_mode, const tBTM_ESCO_PARAMS* p_parms) {
  BYTE in[ZELAVDT_SCO_PARS_BYTES] = {};
  UINT32 tx = 8000, rx = 8000, effort = 0;
  UINT16 latency = 0xFFFF, types = 0x0004, voice = 0x0060;
  if (sco_mode == BTM_LINK_TYPE_ESCO && p_parms != nullptr) {
    tx = p_parms->tx_bw;
    rx = p_parms->rx_bw;
    latency = p_parms->max_latency;
    types = p_parms->packet_types & kMsEScoPacketBits;
    voice = p_parms->voice_contfmt;
    effort = p_parms->retrans_effort;
  } else if (sco_mode != BTM_LINK_TYPE_SCO) {
    LogMsg(1, "***** BTM_SetEScoMode: invalid sco_mode specified %u", sco_mode);
    return BTM_IF_WRONG_MODE;
  }
  PutLe32(in, tx);
  PutLe32(in + 4, rx);
  PutLe16(in + 8, latency);
  PutLe16(in + 10, types);
  PutLe16(in + 12, voice);
  PutLe32(in + 16, effort);
  const HANDLE device =
      CreateFileW(ZEL_AUDIO_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    LogMsg(1, "***** BTM_SetEScoMode: CreateFile failed. error=0x%x", GetLastError());
    return BTM_IF_ILLEGAL_VALUE;
  }
  DWORD got = 0;
  UINT8 status = BTM_IF_SUCCESS;
  if (!DeviceIoControl(device, ZELAVDT_SCO_SET_PARS, in, sizeof in, nullptr, 0, &got, nullptr)) {
    const DWORD error = GetLastError();
    LogMsg(1, "***** BTM_SetEScoMode: ZELAVDT_SCO_SET_PARS  failed, GetLastError = %d (0x%x)", error, error);
    status = BTM_IF_WRONG_MODE;
  }
  CloseHandle(device);
  return status;
}

}  // namespace

UINT8 BTM_CreateSco(const BD_ADDR remote_bda, BOOL is_orig, UINT16 pkt_types, UINT16* p_sco_inx,
                    tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb) {
  if (btm_if_on_ms_stack()) return CreateMsSco(remote_bda, is_orig, p_sco_inx, p_conn_cb, p_disc_cb);
  BYTE in[12] = {};
  std::memcpy(in, IsAny(remote_bda) ? kAnyAddress : remote_bda, BD_ADDR_LEN);
  in[6] = is_orig ? 1 : 0;
  PutLe16(in + 7, pkt_types);
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_CREATE_SCO, in, sizeof in, reply, sizeof reply, &got) || got < 4) {
    LogMsg(1, "BTM_IF - BTM_CreateSco IOCtl failed, Code: %d", GetLastError());
    if (p_sco_inx != nullptr) *p_sco_inx = BTM_INVALID_SCO_INDEX;
    return BTM_IF_REQUEST_FAILED;
  }
  const UINT16 index = Le16(reply + 2);
  if (index < BTM_MAX_DRIVER_SCO) {
    TheCallbacks().scoConnect[index] = p_conn_cb;
    TheCallbacks().scoDisconnect[index] = p_disc_cb;
    btm_if_set_read_mask();
  } else {
    LogMsg(1, "BTM_IF - BTM_CreateSco , Code: %d", index);
  }
  if (p_sco_inx != nullptr) *p_sco_inx = index;
  return reply[0];
}

UINT8 BTM_RemoveSco(UINT16 sco_inx) {
  if (sco_inx < BTM_MAX_DRIVER_SCO) {
    BYTE in[2];
    PutLe16(in, sco_inx);
    const UINT8 status = btm_if::StatusRequest("BTM_RemoveSco", IOCTL_BTM_REMOVE_SCO, in, sizeof in);
    return status == BTM_IF_REQUEST_FAILED ? status : BTM_IF_SUCCESS;
  }
  if (tMS_SCO_CB* block = ms_sco_block_of_index(sco_inx)) {
    LogMsg(1, "BTM_RemoveSco: about to call ms_sco_close_channel. SCO index %d", sco_inx);
    ms_sco_delete(block, FALSE);
    return BTM_IF_SUCCESS;
  }
  if (sco_inx == BTM_ANY_SCO_INDEX) {
    LogMsg(1, "BTM_RemoveSco: SCO is fake for \"any\" BD_ADDR");
    return BTM_IF_SUCCESS;
  }
  LogMsg(1, "BTM_RemoveSco: too big SCO index %d", sco_inx);
  return BTM_IF_ILLEGAL_VALUE;
}

bool BTM_SetScoSetVolCback(UINT16 sco_inx, tBTM_VOLUME_CB p_cb) {
  if (sco_inx < BTM_MAX_DRIVER_SCO) {
    TheCallbacks().scoVolume[sco_inx] = p_cb;
    btm_if_set_read_mask();
  } else if (!btm_if_on_ms_stack()) {
    LogMsg(1, "BTM_IF - BTM_SetScoSetVolCback: wrong sco_inx=%d", sco_inx);
  }
  return false;
}

void BTM_RegisterVoiceDemandNotification(tBTM_VOICE_DEMAND_CB p_cb) {
  LogMsg(1, "[%s] Enter ... ", "BTM_RegisterVoiceDemandNotification");
  ms_sco_set_voice_demand_callback(p_cb);
  btm_if_set_read_mask();
  LogMsg(1, "[%s] Exit ... ", "BTM_RegisterVoiceDemandNotification");
}

void BTM_RegisterVolumeLevelNotification(tBTM_VOLUME_LEVEL_CB p_cb) {
  LogMsg(1, "[%s] Enter ... ", "BTM_RegisterVolumeLevelNotification");
  ms_sco_set_volume_level_callback(p_cb);
  LogMsg(1, "[%s] Exit ... ", "BTM_RegisterVolumeLevelNotification");
}

const BYTE* BTM_ReadScoBdAddr(UINT16 sco_inx) {
  if (sco_inx < BTM_MAX_DRIVER_SCO) {
    BYTE in[2];
    PutLe16(in, sco_inx);
    BYTE reply[BTM_REPLY_BYTES] = {};
    DWORD got = 0;
    if (!btm_if::DriverRequest(IOCTL_BTM_READ_SCO_BD_ADDR, in, sizeof in, reply, sizeof reply, &got) || got < 8) {
      btm_if::LogRequestFailure("IOCTL_BTM_READ_SCO_BD_ADDR");
      return nullptr;
    }
    if (reply[0] != BTM_IF_SUCCESS) return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    std::memcpy(g_scoAddress, reply + 2, BD_ADDR_LEN);
    return g_scoAddress;
  }
  const tMS_SCO_CB* block = ms_sco_block_of_index(sco_inx);
  return block != nullptr ? block->bd_addr : nullptr;
}

UINT16 BTM_ReadScoHandle(UINT16 sco_inx) {
  BYTE in[2];
  PutLe16(in, sco_inx);
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_READ_SCO_HANDLE, in, sizeof in, reply, sizeof reply, &got) || got < 4) {
    LogMsg(1, "BTM_IF - IOCTL_BTM_READ_SCO_HANDLE failed, Code: %d", GetLastError());
    return BTM_IF_UNKNOWN_16;
  }
  return reply[0] == BTM_IF_SUCCESS ? Le16(reply + 2) : BTM_IF_UNKNOWN_16;
}

void BTM_SetScoIndCallback(tBTM_SCO_IND_CB p_cb) {
  TheCallbacks().scoIndication = p_cb;
  btm_if_set_read_mask();
  const BYTE in = p_cb != nullptr ? 1 : 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_SET_SCO_IND_CB, &in, 1)) btm_if::LogRequestFailure("IOCTL_BTM_SET_SCO_IND_CB");
}

void BTM_AcceptSco(UINT16 sco_inx, UINT16 pkt_types, tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb) {
  if (sco_inx >= BTM_MAX_DRIVER_SCO) return;
  TheCallbacks().scoConnect[sco_inx] = p_conn_cb;
  TheCallbacks().scoDisconnect[sco_inx] = p_disc_cb;
  btm_if_set_read_mask();
  BYTE in[4];
  PutLe16(in, sco_inx);
  PutLe16(in + 2, pkt_types);
  if (!btm_if::DriverRequest(IOCTL_BTM_ACCEPT_SCO, in, sizeof in)) btm_if::LogRequestFailure("IOCTL_BTM_ACCEPT_SCO");
}

void BTM_RejectSco(UINT16 sco_inx) {
  BYTE in[2];
  PutLe16(in, sco_inx);
  if (!btm_if::DriverRequest(IOCTL_BTM_REJECT_SCO, in, sizeof in)) btm_if::LogRequestFailure("IOCTL_BTM_REJECT_SCO");
}

UINT8 BTM_SetEScoMode(UINT8 sco_mode, const tBTM_ESCO_PARAMS* p_parms) {
  LogMsg(1, "BTM_SetEScoModeEx: Enter...");
  UINT8 status = BTM_IF_SUCCESS;
  if (btm_if_on_ms_stack()) {
    status = SetMsEScoMode(sco_mode, p_parms);
  } else {
    BYTE in[kEScoRequestBytes] = {};
    in[2] = sco_mode;
    if (p_parms != nullptr) std::memcpy(in + 3, p_parms, sizeof *p_parms);
    status = EScoRequest("IOCTL_BTM_SET_ESCO_MODE", IOCTL_BTM_SET_ESCO_MODE, in);
  }
  LogMsg(1, "BTM_SetEScoModeEx: Exit... Status: %d", status);
  return status;
}

UINT8 BTM_EScoRegisterEvents(UINT16 sco_inx, tBTM_ESCO_CB p_cb) {
  if (sco_inx >= BTM_MAX_DRIVER_SCO) return BTM_IF_ILLEGAL_VALUE;
  if (btm_if_on_ms_stack()) return BTM_IF_SUCCESS;
  TheCallbacks().esco[sco_inx] = p_cb;
  btm_if_set_read_mask();
  BYTE in[kEScoRequestBytes] = {};
  PutLe16(in, sco_inx);
  in[26] = p_cb == nullptr ? 1 : 0;
  return EScoRequest("IOCTL_BTM_ESCO_REG_EVENTS", IOCTL_BTM_ESCO_REG_EVENTS, in);
}

UINT8 BTM_ReadEScoLinkParms(UINT16 sco_inx, tBTM_ESCO_DATA* p_data) {
  BYTE in[kEScoRequestBytes] = {};
  PutLe16(in, sco_inx);
  BYTE reply[BTM_REPLY_BYTES] = {};
  const UINT8 status = EScoRequest("IOCTL_BTM_READ_ESCO_LPARAMS", IOCTL_BTM_READ_ESCO_LPARAMS, in, reply);
  if (status == BTM_IF_SUCCESS && p_data != nullptr) std::memcpy(p_data, reply + 2, sizeof *p_data);
  return status;
}

UINT8 BTM_ChangeEScoLinkParms(UINT16 sco_inx, UINT32 value19, UINT16 value23) {
  BYTE in[kEScoRequestBytes] = {};
  PutLe16(in, sco_inx);
  PutLe32(in + 19, value19);
  PutLe16(in + 23, value23);
  return EScoRequest("IOCTL_BTM_CHG_ESCO_LPARAMS", IOCTL_BTM_CHG_ESCO_LPARAMS, in);
}

UINT8 BTM_EScoConnRsp(UINT16 sco_inx, UINT8 hci_status, const tBTM_ESCO_PARAMS* p_parms) {
  BYTE in[kEScoRequestBytes] = {};
  PutLe16(in, sco_inx);
  if (p_parms != nullptr) std::memcpy(in + 3, p_parms, sizeof *p_parms);
  in[25] = hci_status;
  in[27] = p_parms == nullptr ? 1 : 0;
  if (btm_if::DriverRequest(IOCTL_BTM_ESCO_CONN_RSP, in, sizeof in)) return BTM_IF_SUCCESS;
  LogMsg(1, "BTM_IF - IOCTL_BTM_ESCO_CONN_RSP failed, Code: %d", GetLastError());
  return BTM_IF_WRONG_MODE;
}

UINT8 BTM_SetCodecType(const BD_ADDR bd_addr, UINT32 codec_type, UINT32 value) {
  LogMsg(1, "BTM_SetCodecType - codec_type: %d", codec_type);
  BYTE in[ZELAVDT_CODEC_BYTES] = {};
  BLUETOOTH_ADDRESS address;
  BDAToBthAddr(&address, bd_addr);
  std::memcpy(in, &address, ZELAVDT_ADDRESS_BYTES);
  PutLe32(in + 8, codec_type);
  PutLe32(in + 12, value);
  const HANDLE device =
      CreateFileW(ZEL_AUDIO_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    LogMsg(1, "***** BTM_SetCodecType: CreateFile failed. error=0x%x", GetLastError());
    return BTM_IF_ILLEGAL_VALUE;
  }
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(device, ZELAVDT_SCO_SET_CODEC, in, sizeof in, nullptr, 0, &got, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(device);
  if (!ok) {
    LogMsg(1, "***** BTM_SetCodecType: ZELAVDT_SCO_SET_CODEC  failed, GetLastError = %d (0x%x)", error, error);
    return BTM_IF_WRONG_MODE;
  }
  return BTM_IF_SUCCESS;
}

bool BTM_ConfigI2SPCM(UINT16 codec_type) {
  LogMsg(1, "BTM_ConfigI2SPCM - codec_type: %d", codec_type);
  return false;
}

bool BTM_WriteVoiceSettings(UINT16 settings) {
  LogMsg(1, "BTM_WriteVoiceSettings - settings: %d", settings);
  return false;
}
