// L2CAP_IF's interface: registration with virtual PSMs for client-only users, connects and
// answers, configuration, writes, PSM allocation and flow control.
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "stack/l2c_int.h"

namespace {

constexpr UINT16 kFirstVirtualPsm = 0x1002;
constexpr UINT16 kLastVirtualPsm = 0x7FFE;

tL2CAP_CFG_INFO DefaultConfig() {
  tL2CAP_CFG_INFO cfg{};
  cfg.mtu_present = 1;
  cfg.mtu = L2CAP_DEFAULT_MTU;
  return cfg;
}

// The first even PSM from 0x1002 that no live registration uses; 0 when all are taken.
UINT16 FreeVirtualPsm() {
  for (UINT32 psm = kFirstVirtualPsm; psm <= kLastVirtualPsm; psm += 2)
    if (l2cif_find_rcb_by_psm(static_cast<UINT16>(psm)) == nullptr) return static_cast<UINT16>(psm);
  return 0;
}

}  // namespace

void L2CA_Init() { l2cif_clear_tables(); }

UINT16 L2CA_Register(UINT16 psm, const tL2CAP_APPL_INFO* p_cb_info) {
  l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - L2CA_Register() called for PSM: 0x%04x", psm);
  if (p_cb_info == nullptr || !p_cb_info->pL2CA_ConnectCfm_Cb || !p_cb_info->pL2CA_DataInd_Cb ||
      !p_cb_info->pL2CA_DisconnectInd_Cb) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - no cb registering PSM: 0x%04x", psm);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  UINT16 vpsm = psm;
  if (psm >= L2CAP_FIRST_VIRTUAL_PSM && p_cb_info->pL2CA_ConnectInd_Cb == nullptr) {
    vpsm = FreeVirtualPsm();
    l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - Real PSM: 0x%04x  Virtual PSM: 0x%04x", psm, vpsm);
    if (vpsm == 0) return 0;
  }
  if (tL2C_RCB* existing = l2cif_find_rcb_by_psm(vpsm)) {
    existing->api = *p_cb_info;
    l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - re-register w/out de-register - Real PSM: 0x%04x  Virtual PSM: 0x%04x", psm,
            vpsm);
    return vpsm;
  }
  tL2C_RCB* rcb = l2cif_allocate_rcb(vpsm);
  if (rcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - no RCB available, Cirtual PSM: 0x%04x", vpsm);
    return 0;
  }
  rcb->api = *p_cb_info;
  rcb->real_psm = psm;
  // The block that already holds the PSM is reused, so register/deregister cycles do not use
  // up the table.
  tL2C_PSMCB* psmcb = l2cif_find_psmcb_by_psm(vpsm);
  const bool new_psmcb = psmcb == nullptr;
  if (new_psmcb) psmcb = l2cif_allocate_psmcb();
  if (psmcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - L2CA_Register PSM Table alloc failed");
    l2cif_release_rcb(rcb);
    return 0;
  }
  psmcb->psm = vpsm;
  if (new_psmcb) psmcb->server = vpsm == psm;
  if (!l2cif_register_server(rcb)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Reg failed, Virtual PSM: 0x%04x", vpsm);
    // A worker that did start owns the block; otherwise it goes back here.
    if (rcb->read_thread == nullptr) l2cif_release_rcb(rcb);
    if (new_psmcb) l2cif_release_psmcb(psmcb);
    return 0;
  }
  rcb->registered = TRUE;
  l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - L2CA_Register() OK for Virtual PSM: 0x%04x", vpsm);
  return vpsm;
}

void L2CA_Deregister(UINT16 psm) {
  HANDLE worker = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    tL2C_RCB* rcb = l2cif_find_rcb_by_psm(psm);
    if (rcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - L2CA_Deregister failed, Unknown PSM: 0x%04x", psm);
      return;
    }
    rcb->deregistering = TRUE;
    l2cif_deregister(rcb);
    // The worker waits for this layer's write threads: one of them must not wait for it.
    if (!l2cif_on_own_thread()) {
      worker = rcb->read_thread;
      rcb->read_thread = nullptr;
    }
  }
  if (worker) {
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
  }
}

UINT16 L2CA_ConnectReq(UINT16 psm, const BD_ADDR p_bd_addr) {
  const tL2CAP_CFG_INFO cfg = DefaultConfig();
  return L2CA_ConnectReqWithCfg(psm, p_bd_addr, &cfg);
}

UINT16 L2CA_ConnectReqWithCfg(UINT16 psm, const BD_ADDR p_bd_addr, const tL2CAP_CFG_INFO* p_cfg) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  tL2C_RCB* rcb = l2cif_find_rcb_by_psm(psm);
  if (rcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ConnectReq failed, Unknown PSM: 0x%04x", psm);
    return 0;
  }
  UINT16 cid = 0;
  if (!MS_l2ca_connect(rcb->real_psm, p_bd_addr, rcb, &cid, p_cfg)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ConReq IOCtl failed, PSM: 0x%04x  Code: %d", psm, GetLastError());
    return 0;
  }
  return cid;
}

BOOL L2CA_ConnectRsp(UINT16 lcid, UINT16 result) {
  tL2CAP_CFG_INFO cfg = DefaultConfig();
  return L2CA_ConnectRspWithCfg(lcid, result, &cfg);
}

BOOL L2CA_ConnectRspWithCfg(UINT16 lcid, UINT16 result, tL2CAP_CFG_INFO* p_cfg) {
  if (!MS_l2ca_connect_rsp(lcid, result, p_cfg)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ConRsp failed, CID: %d", lcid);
    return FALSE;
  }
  return TRUE;
}

BOOL L2CA_ConfigReq(UINT16 cid, const tL2CAP_CFG_INFO* p_cfg) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
  if (msrcb == nullptr) return FALSE;
  msrcb->mtu = l2cif_cfg_mtu(p_cfg);
  return TRUE;
}

BOOL L2CA_ConfigRsp(UINT16, const tL2CAP_CFG_INFO*) { return TRUE; }

BOOL L2CA_DisconnectReq(UINT16 cid) {
  if (!MS_l2ca_disconnect(cid)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - DiscReq IOCtl failed, CID: %d  Code: %d", cid, GetLastError());
    return FALSE;
  }
  return TRUE;
}

BOOL L2CA_DataWrite(UINT16 cid, BT_HDR* p_data) {
  if (p_data == nullptr) return FALSE;
  const UINT16 size = GKI_get_buf_size(p_data);
  // The header is the caller's: a length and offset past the buffer are refused, not read.
  const bool fits = size >= sizeof(BT_HDR) && static_cast<UINT32>(p_data->offset) + p_data->len <= size - sizeof(BT_HDR);
  const BOOL ok = fits && MS_l2ca_write(cid, reinterpret_cast<const BYTE*>(p_data + 1) + p_data->offset, p_data->len);
  GKI_free_buf(p_data);
  if (!ok) l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - DataWrite failed, CID: %d", cid);
  return ok;
}

BOOL L2CA_QueueWrite(UINT16 cid, const BYTE* p_data, UINT16 len, UINT16* accepted) {
  UINT16 ignored = 0;
  if (!add_to_msrcb_write_thread(cid, p_data, len, accepted ? accepted : &ignored)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - add_to_msrcb_write_thread failed, CID: %d ", cid);
    return FALSE;
  }
  return TRUE;
}

UINT16 L2CA_AllocatePSM(const UINT32 request[4]) {
  tL2C_PSMCB* psmcb = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    psmcb = l2cif_allocate_psmcb();
    if (psmcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - L2CA_AllocatePSM PSM Table alloc failed");
      return 0;
    }
  }
  const UINT16 psm = MS_l2ca_allocate_psm(request);
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  if (psm == 0) {
    l2cif_release_psmcb(psmcb);
    return 0;
  }
  psmcb->psm = psm;
  psmcb->server = TRUE;
  psmcb->allocated = TRUE;
  return psm;
}

UINT16 L2CA_AssignPSM(UINT16 psm, BOOL server) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  const tL2C_PSMCB* existing = l2cif_find_psmcb_by_psm(psm);
  if ((existing && (existing->server != FALSE) == (server != FALSE)) || !server) return psm;
  tL2C_PSMCB* psmcb = l2cif_allocate_psmcb();
  if (psmcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - L2CA_AssignPSM PSM Table alloc failed");
    return 0;
  }
  psmcb->psm = psm;
  psmcb->server = TRUE;
  psmcb->allocated = FALSE;
  return psm;
}

void L2CA_FreePSM(UINT16 psm) {
  bool allocated = false;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_PSMCB* psmcb = l2cif_find_psmcb_by_psm(psm);
    if (psmcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - L2CA_FreePSM not found, psm: 0x%04x", psm);
      return;
    }
    allocated = psmcb->allocated;
  }
  if (allocated) MS_l2ca_free_psm(psm);
  l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - L2CA_FreePSM: 0x%04x - deregistering from FreePSM", psm);
  L2CA_Deregister(psm);
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  l2cif_release_psmcb(l2cif_find_psmcb_by_psm(psm));
}

BOOL L2CA_FlowControl(UINT16 cid, BOOL data_enabled) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  const tL2C_RCB* rcb = l2cif_find_rcb_by_cid(cid);
  if (rcb == nullptr || rcb->flow_event == nullptr) return FALSE;
  return data_enabled ? SetEvent(rcb->flow_event) : ResetEvent(rcb->flow_event);
}

BOOL L2CA_SetTraceLevel(UINT8 level) {
  l2c_set_trace_level(level);
  return TRUE;
}
