// Audio channels over the package's audio device "\\.\ZELAVDT", used by the driver client
// when the package runs on the Windows stack: three SCO control blocks (one per remote address,
// SCO index = slot + 3), opening, registering and closing SCO channels, the streaming status,
// audio data, and the forwarding of SCO events and voice-demand requests to the callbacks the
// application registered. Every step goes to LogMsg, level 1.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

inline constexpr size_t MS_SCO_MAX_BLOCKS = 3;

struct tMS_SCO_CB {
  UINT32 is_orig;
  UINT32 connected;
  BD_ADDR bd_addr;  // all zero: the block is free
  UINT16 slot;
  tBTM_SCO_CB p_conn_cb;
  tBTM_SCO_CB p_disc_cb;
};

// The handle kept for audio data (write-only, write sharing); INVALID_HANDLE_VALUE on failure.
HANDLE ms_av_open_data_handle();
void ms_av_close_data_handle();
// In requests of at most 1,920 bytes; the first failure drops the rest.
void ms_av_send_data(const BYTE* data, DWORD length);
// The audio device opened for this one request: 0, or the failing call's error as an HRESULT.
HRESULT ms_sco_ioctl(DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size, DWORD* returned);
HRESULT ms_register_sco_channel(const BD_ADDR bd_addr);
// True when either stream runs; the outputs are set only when the device answers.
bool ms_sco_streaming_status(BOOL* is_capture, BOOL* is_render);

// Blocks: none for the all-zero address, which marks a free block.
tMS_SCO_CB* ms_sco_find(const BD_ADDR bd_addr);
bool ms_sco_is_empty_address(const tMS_SCO_CB* block);
tMS_SCO_CB* ms_sco_get_empty(const BD_ADDR bd_addr);
int ms_allocate_sco_control_block(const BD_ADDR bd_addr);  // 0 always
tMS_SCO_CB* ms_sco_connect(const BD_ADDR bd_addr, BOOL is_orig, tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb);
void ms_sco_close_channel(tMS_SCO_CB* block, BOOL no_callback);
void ms_sco_delete(tMS_SCO_CB* block, BOOL no_callback);
void ms_sco_delete_all();
// The block of a SCO index 3 to 5, or none.
tMS_SCO_CB* ms_sco_block_of_index(UINT16 sco_inx);

// Windows-stack events: 0, or E_INVALIDARG for an address without a block. The disconnect
// ends the link, so a later close calls no callback a second time.
HRESULT ms_sco_connect_event(const BD_ADDR bd_addr);
HRESULT ms_sco_disconnect_event(const BD_ADDR bd_addr);
// Voice demand: 0, or E_INVALIDARG when no voice-demand callback is registered.
HRESULT ms_sco_connect_request(const BD_ADDR bd_addr, UINT8 value);
HRESULT ms_sco_disconnect_request(const BD_ADDR bd_addr, UINT8 value);

// The callbacks a SCO request for any address leaves for blocks without their own.
void ms_sco_set_default_callbacks(tBTM_SCO_CB p_conn_cb, tBTM_SCO_CB p_disc_cb);
void ms_sco_set_voice_demand_callback(tBTM_VOICE_DEMAND_CB p_callback);
bool ms_sco_has_voice_demand_callback();
void ms_sco_set_volume_level_callback(tBTM_VOLUME_LEVEL_CB p_callback);
// 0; nothing happens without a registered callback.
int ms_forward_volume_level(UINT32 v1, UINT32 v2, UINT32 v3, UINT32 v4);
// The PIN callback's answer; 6 when none is registered.
UINT8 ms_forward_pin_request(BYTE* bd_addr, BYTE* dev_class, BYTE* bd_name);
