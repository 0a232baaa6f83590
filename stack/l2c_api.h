// L2CAP_IF: the classic L2CAP programming interface over the package's L2CAP driver.
// Applications register a PSM with callbacks, connect or accept channels and write packets;
// the driver back end (stack/l2c_int.h) does the work on a read worker per registration and a
// write thread per channel. Callbacks arrive on those threads. A connect that succeeds raises
// the configuration indication only, never a connect confirm.
#pragma once

#include <cstddef>

#include "core/bt_types.h"
#include "platform/base/win_types.h"

// The buffer header of packets handed to L2CA_DataWrite (a GKI buffer, stack/gki.h).
struct BT_HDR {
  UINT16 event;
  UINT16 len;
  UINT16 offset;
  UINT16 layer_specific;
};
static_assert(sizeof(BT_HDR) == 8);

#pragma pack(push, 1)
struct FLOW_SPEC {
  UINT8 qos_flags;
  UINT8 service_type;
  UINT32 token_rate;
  UINT32 token_bucket_size;
  UINT32 peak_bandwidth;
  UINT32 latency;
  UINT32 delay_variation;
};
struct tL2CAP_CFG_INFO {
  UINT16 result;
  UINT8 mtu_present;
  UINT16 mtu;
  UINT8 qos_present;
  FLOW_SPEC qos;
  UINT8 flush_to_present;
  UINT16 flush_to;
  UINT8 reserved[31];
};
#pragma pack(pop)
static_assert(sizeof(FLOW_SPEC) == 22);
static_assert(sizeof(tL2CAP_CFG_INFO) == 62);
static_assert(offsetof(tL2CAP_CFG_INFO, mtu) == 3 && offsetof(tL2CAP_CFG_INFO, qos) == 6 &&
              offsetof(tL2CAP_CFG_INFO, flush_to_present) == 28 && offsetof(tL2CAP_CFG_INFO, flush_to) == 29);

inline constexpr UINT16 L2CAP_DEFAULT_MTU = 1013;
inline constexpr UINT16 L2CAP_CONN_OK = 0;
inline constexpr UINT16 L2CAP_CONN_NO_RESOURCES = 4;
inline constexpr UINT16 L2CAP_CONN_FAILED = 255;  // connect confirm of a refused connect
inline constexpr UINT16 L2CAP_CFG_FAILED = 2;     // configuration confirm of a failed response
inline constexpr UINT16 L2CAP_TX_QUEUE_EMPTY = 0x8000;  // added to the transmit-complete length
inline constexpr UINT16 L2CAP_FIRST_VIRTUAL_PSM = 0x1001;

using tL2CA_CONNECT_IND_CB = void (*)(BD_ADDR bd_addr, UINT16 lcid, UINT16 psm, UINT8 id);
using tL2CA_CONNECT_CFM_CB = void (*)(UINT16 lcid, UINT16 result);
using tL2CA_CONNECT_PND_CB = void (*)(UINT16 lcid);
using tL2CA_CONFIG_IND_CB = void (*)(UINT16 lcid, tL2CAP_CFG_INFO* p_cfg);
using tL2CA_CONFIG_CFM_CB = void (*)(UINT16 lcid, tL2CAP_CFG_INFO* p_cfg);
using tL2CA_DISCONNECT_IND_CB = void (*)(UINT16 lcid, BOOLEAN ack_needed);
using tL2CA_DISCONNECT_CFM_CB = void (*)(UINT16 lcid, UINT16 result);
using tL2CA_QOS_VIOLATION_IND_CB = void (*)(BD_ADDR bd_addr);
using tL2CA_DATA_IND_CB = void (*)(UINT16 lcid, BT_HDR* p_buf);
using tL2CA_CONGESTION_STATUS_CB = void (*)(UINT16 lcid, BOOLEAN is_congested);
using tL2CA_TX_COMPLETE_CB = void (*)(UINT16 lcid, UINT16 length);

// Connect confirm, data indication and disconnect indication are required.
struct tL2CAP_APPL_INFO {
  tL2CA_CONNECT_IND_CB pL2CA_ConnectInd_Cb;
  tL2CA_CONNECT_CFM_CB pL2CA_ConnectCfm_Cb;
  tL2CA_CONNECT_PND_CB pL2CA_ConnectPnd_Cb;
  tL2CA_CONFIG_IND_CB pL2CA_ConfigInd_Cb;
  tL2CA_CONFIG_CFM_CB pL2CA_ConfigCfm_Cb;
  tL2CA_DISCONNECT_IND_CB pL2CA_DisconnectInd_Cb;
  tL2CA_DISCONNECT_CFM_CB pL2CA_DisconnectCfm_Cb;
  tL2CA_QOS_VIOLATION_IND_CB pL2CA_QoSViolationInd_Cb;
  tL2CA_DATA_IND_CB pL2CA_DataInd_Cb;
  tL2CA_CONGESTION_STATUS_CB pL2CA_CongestionStatus_Cb;
  tL2CA_TX_COMPLETE_CB pL2CA_TxComplete_Cb;
};
static_assert(sizeof(tL2CAP_APPL_INFO) == 88);

// Clears the three tables; the kernel (GKI_init) must be up. Call with no registration live.
void L2CA_Init();
UINT16 L2CA_Register(UINT16 psm, const tL2CAP_APPL_INFO* p_cb_info);
// Returns once the registration's read worker has ended, unless called on one of this layer's
// own threads (from a callback), where it only starts the shutdown.
void L2CA_Deregister(UINT16 psm);
UINT16 L2CA_ConnectReq(UINT16 psm, const BD_ADDR p_bd_addr);
UINT16 L2CA_ConnectReqWithCfg(UINT16 psm, const BD_ADDR p_bd_addr, const tL2CAP_CFG_INFO* p_cfg);
BOOL L2CA_ConnectRsp(UINT16 lcid, UINT16 result);
BOOL L2CA_ConnectRspWithCfg(UINT16 lcid, UINT16 result, tL2CAP_CFG_INFO* p_cfg);
BOOL L2CA_ConfigReq(UINT16 cid, const tL2CAP_CFG_INFO* p_cfg);
BOOL L2CA_ConfigRsp(UINT16 cid, const tL2CAP_CFG_INFO* p_cfg);
BOOL L2CA_DisconnectReq(UINT16 cid);
// p_data is a GKI buffer starting with a BT_HDR; it is freed in every case.
BOOL L2CA_DataWrite(UINT16 cid, BT_HDR* p_data);
// *accepted is len, or 0 when the channel's queue is full (the call still succeeds).
BOOL L2CA_QueueWrite(UINT16 cid, const BYTE* p_data, UINT16 len, UINT16* accepted);
UINT16 L2CA_AllocatePSM(const UINT32 request[4]);
UINT16 L2CA_AssignPSM(UINT16 psm, BOOL server);
void L2CA_FreePSM(UINT16 psm);
BOOL L2CA_FlowControl(UINT16 cid, BOOL data_enabled);
BOOL L2CA_SetTraceLevel(UINT8 level);

// Driver calls that open the driver for the one call (stack/l2c_driver_calls.cpp).
BOOL L2CA_GetDriverVersion(DWORD* version);
// Words: always 1, then packets received, bytes sent, bytes received, packets sent.
BOOL get_conn_stats(UINT16 cid, UINT32 stats[5]);
BOOL l2cif_read_link_key(const BD_ADDR a, const BD_ADDR b, BYTE key[16]);
BOOL l2cif_write_link_key(const BD_ADDR a, const BD_ADDR b, const BYTE key[16]);
BOOL l2cif_delete_link_key(const BD_ADDR a, const BD_ADDR b);
