// SCO and eSCO links through the driver client: indexes 0 to 2 are the driver's links, 3 to 5
// the audio device's control blocks (stack/ms_sco.h), 6 a Windows-stack request for any
// address.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

#pragma pack(push, 1)
// The eSCO parameters: what the driver takes as its first 16 bytes.
struct tBTM_ESCO_PARAMS {
  UINT32 tx_bw;
  UINT32 rx_bw;
  UINT16 max_latency;
  UINT16 voice_contfmt;
  UINT8 retrans_effort;
  UINT8 reserved;
  UINT16 packet_types;
};
static_assert(sizeof(tBTM_ESCO_PARAMS) == 16);

// What the driver reads of an eSCO link: 8 bytes, 4 bytes and 2 bytes.
struct tBTM_ESCO_DATA {
  UINT8 bandwidths[8];
  UINT8 timing[4];
  UINT8 air_mode[2];
};
#pragma pack(pop)

inline constexpr UINT8 BTM_LINK_TYPE_SCO = 0;
inline constexpr UINT8 BTM_LINK_TYPE_ESCO = 2;

// Status; the index through p_sco_inx. A creation that fails answers 9 (the request failed or,
// on the Windows stack, the channel did not open) with BTM_INVALID_SCO_INDEX.
UINT8 BTM_CreateSco(const BD_ADDR remote_bda, BOOL is_orig, UINT16 pkt_types, UINT16* p_sco_inx,
                    tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb);
// 0 removed (or the "any" index), 9 the request failed, 5 an index no link can have.
UINT8 BTM_RemoveSco(UINT16 sco_inx);
bool BTM_SetScoSetVolCback(UINT16 sco_inx, tBTM_VOLUME_CB p_cb);  // false
void BTM_RegisterVoiceDemandNotification(tBTM_VOICE_DEMAND_CB p_cb);
void BTM_RegisterVolumeLevelNotification(tBTM_VOLUME_LEVEL_CB p_cb);
// A kept 6-byte address, or none.
const BYTE* BTM_ReadScoBdAddr(UINT16 sco_inx);
UINT16 BTM_ReadScoHandle(UINT16 sco_inx);  // 65535 when unknown
void BTM_SetScoIndCallback(tBTM_SCO_IND_CB p_cb);
// Indexes of 3 or more are refused.
void BTM_AcceptSco(UINT16 sco_inx, UINT16 pkt_types, tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb);
void BTM_RejectSco(UINT16 sco_inx);
// 0, 5 audio device not opened, 6 failure or an invalid mode.
UINT8 BTM_SetEScoMode(UINT8 sco_mode, const tBTM_ESCO_PARAMS* p_parms);
// Status; 5 for an index of 3 or more; on the Windows stack 0 and the callback is not kept.
UINT8 BTM_EScoRegisterEvents(UINT16 sco_inx, tBTM_ESCO_CB p_cb);
UINT8 BTM_ReadEScoLinkParms(UINT16 sco_inx, tBTM_ESCO_DATA* p_data);  // status, or 6
UINT8 BTM_ChangeEScoLinkParms(UINT16 sco_inx, UINT32 value19, UINT16 value23);
UINT8 BTM_EScoConnRsp(UINT16 sco_inx, UINT8 hci_status, const tBTM_ESCO_PARAMS* p_parms);  // 0, or 6
UINT8 BTM_SetCodecType(const BD_ADDR bd_addr, UINT32 codec_type, UINT32 value);  // 0, 5 or 6
bool BTM_ConfigI2SPCM(UINT16 codec_type);  // logged only; false
bool BTM_WriteVoiceSettings(UINT16 settings);
