// Inside L2CAP_IF: the registration (RCB), channel (MSRCB) and PSM (PSMCB) tables, the layer's
// one lock, its trace, and the driver back end's operations.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/base/win_types.h"
#include "platform/file/file_types.h"
#include "stack/gki.h"
#include "stack/l2c_api.h"

using UINT64 = std::uint64_t;

inline constexpr int L2C_MAX_RCB = 64;
inline constexpr int L2C_MAX_MSRCB = 64;
inline constexpr int L2C_MAX_PSMCB = 64;
inline constexpr UINT16 L2C_FIRST_CID = 64;
inline constexpr UINT16 MSRCB_WR_Q_MAX_COUNT = 10;
inline constexpr UINT16 L2C_TX_COMPLETE_BELOW = 6;  // transmit complete while fewer are queued
inline constexpr UINT32 L2C_QUEUED_PACKET_OVERHEAD = 20;  // BT_HDR and the write request's header
inline constexpr UINT64 L2C_NO_SERVER = ~UINT64{0};

struct tL2C_RCB {
  BOOL in_use;
  UINT16 psm;
  UINT16 real_psm;
  tL2CAP_APPL_INFO api;
  BOOL registered;
  HANDLE read_thread;
  UINT64 server_handle;  // L2C_NO_SERVER: none
  HANDLE device;         // INVALID_HANDLE_VALUE: not open
  HANDLE shutdown_event;
  BOOL deregistering;
  HANDLE flow_event;
};

struct tL2C_MSRCB {
  BOOL in_use;
  UINT16 cid;
  UINT16 psm;
  UINT16 mtu;
  UINT64 conn_handle;  // 0: not (yet) connected
  UINT16 rcb_psm;
  BUFFER_Q write_q;
  HANDLE queue_event;
  HANDLE exit_event;
  HANDLE write_thread;
  UINT64 remote_addr;
  UINT16 flush_to;
  UINT32 option;
  BOOL closing;
};

struct tL2C_PSMCB {
  UINT16 psm;
  BOOL in_use;
  BOOL server;
  BOOL allocated;
};

// The MTU and flush timeout a configuration asks for (1013 and 0 when it gives none). The
// record is packed: its fields are read by value, never bound to references.
inline UINT16 l2cif_cfg_mtu(const tL2CAP_CFG_INFO* p_cfg) {
  if (p_cfg == nullptr || !p_cfg->mtu_present) return L2CAP_DEFAULT_MTU;
  const UINT16 mtu = p_cfg->mtu;
  return mtu;
}
inline UINT16 l2cif_cfg_flush_to(const tL2CAP_CFG_INFO* p_cfg) {
  if (p_cfg == nullptr || !p_cfg->flush_to_present) return 0;
  const UINT16 flush = p_cfg->flush_to;
  return flush;
}

// ---- tables (l2c_tables.cpp); callers hold the layer lock
std::recursive_mutex& l2c_lock();
tL2C_RCB* l2cif_allocate_rcb(UINT16 psm);
void l2cif_release_rcb(tL2C_RCB* p_rcb);
tL2C_RCB* l2cif_find_rcb_by_psm(UINT16 psm);  // live and not deregistering
tL2C_RCB* l2cif_find_rcb_by_cid(UINT16 cid);
tL2C_MSRCB* l2cif_allocate_msrcb(UINT64 conn_handle);
void l2cif_release_msrcb(tL2C_MSRCB* p_msrcb);
tL2C_MSRCB* l2cif_find_msrcb_by_cid(UINT16 cid);  // in use and not closing
tL2C_MSRCB* l2cif_find_msrcb_by_handle(UINT64 conn_handle);
tL2C_MSRCB* l2cif_msrcb_at(int index);
tL2C_RCB* l2cif_rcb_at(int index);
int l2cif_index_of(const tL2C_RCB* p_rcb);
int l2cif_index_of(const tL2C_MSRCB* p_msrcb);
tL2C_PSMCB* l2cif_allocate_psmcb();
void l2cif_release_psmcb(tL2C_PSMCB* p_psmcb);
tL2C_PSMCB* l2cif_find_psmcb_by_psm(UINT16 psm);
void l2cif_clear_tables();
// Registrations and channels in use, for checks that nothing was left behind.
int l2cif_blocks_in_use();

// ---- trace (l2c_trace.cpp): a line is written when the level is at least the line's
inline constexpr UINT8 L2C_TRACE_ERROR = 1;
inline constexpr UINT8 L2C_TRACE_EVENT = 3;
UINT8 l2c_trace_level();
void l2c_set_trace_level(UINT8 level);
void l2c_log(UINT8 level, const char* format, ...);

// ---- this layer's own threads: a callback there must not wait for the layer's threads
bool l2cif_on_own_thread();
void l2cif_mark_own_thread();

// ---- the driver (l2c_device.cpp)
HANDLE l2cif_open_device();
// One request on an overlapped handle, waited for; FALSE with the last error set on failure.
BOOL l2cif_device_call(HANDLE device, DWORD code, const void* in, DWORD in_len, void* out, DWORD out_len,
                       DWORD* returned);
BOOL l2cif_register_server(tL2C_RCB* p_rcb);
void l2cif_deregister(tL2C_RCB* p_rcb);
UINT16 MS_l2ca_allocate_psm(const UINT32 request[4]);
void MS_l2ca_free_psm(UINT16 psm);

// ---- the read worker (l2c_read_worker.cpp)
BOOL l2cif_start_read_worker(tL2C_RCB* p_rcb);

// ---- channels and the write thread (l2c_channels.cpp, l2c_write_thread.cpp)
BOOL MS_l2ca_connect(UINT16 real_psm, const BD_ADDR bd_addr, tL2C_RCB* p_rcb, UINT16* p_cid,
                     const tL2CAP_CFG_INFO* p_cfg);
BOOL MS_l2ca_connect_rsp(UINT16 cid, UINT16 result, tL2CAP_CFG_INFO* p_cfg);
BOOL MS_l2ca_disconnect(UINT16 cid);
BOOL MS_l2ca_write(UINT16 cid, const BYTE* p_data, UINT16 len);
BOOL l2cif_start_msrcb_write_thread(tL2C_MSRCB* p_msrcb);
void l2cif_stop_msrcb_write_thread(tL2C_MSRCB* p_msrcb, BOOL keep_connection, BOOL wait);
BOOL add_to_msrcb_write_thread(UINT16 cid, const BYTE* p_data, UINT16 len, UINT16* accepted);
BOOL msrcb_write(HANDLE device, OVERLAPPED* ov, HANDLE exit_event, const BYTE* request, DWORD request_len);
