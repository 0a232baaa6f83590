// Channel requests of L2CAP_IF's back end: connect, connect response, disconnect, an immediate
// write and a queued one.
#include <cstring>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/kernel/sync.h"
#include "stack/l2c_int.h"
#include "stack/ms_conversions.h"

BOOL MS_l2ca_connect(UINT16 real_psm, const BD_ADDR bd_addr, tL2C_RCB* p_rcb, UINT16* p_cid,
                     const tL2CAP_CFG_INFO* p_cfg) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  tL2C_MSRCB* msrcb = l2cif_allocate_msrcb(0);
  if (msrcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - no MS RCB available, PSM: 0x%04x", real_psm);
    return FALSE;
  }
  BLUETOOTH_ADDRESS address{};
  BDAToBthAddr(&address, bd_addr);
  msrcb->remote_addr = address.ullLong;
  msrcb->psm = real_psm;
  msrcb->rcb_psm = p_rcb->psm;
  msrcb->mtu = l2cif_cfg_mtu(p_cfg);
  msrcb->flush_to = l2cif_cfg_flush_to(p_cfg);
  msrcb->option = ZELL2CAP_CONNECT_OPTION;
  const UINT16 cid = msrcb->cid;
  if (!l2cif_start_msrcb_write_thread(msrcb)) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - failed to start thread. cid:%d PSM: 0x%04x", cid, real_psm);
    l2cif_release_msrcb(msrcb);
    return FALSE;
  }
  *p_cid = cid;
  return TRUE;
}

BOOL MS_l2ca_connect_rsp(UINT16 cid, UINT16 result, tL2CAP_CFG_INFO* p_cfg) {
  HANDLE device = INVALID_HANDLE_VALUE;
  BYTE response[ZELL2CAP_CONNECT_RESPONSE_BYTES] = {};
  tL2CAP_APPL_INFO api{};
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
    if (msrcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - MS_l2ca_connect_rsp: l2cif_find_msrcb_by_cid failed. cid:%d", cid);
      return FALSE;
    }
    const tL2C_RCB* rcb = l2cif_find_rcb_by_psm(msrcb->rcb_psm);
    if (rcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - MS_l2ca_connect_rsp: l2cif_find_rcb_by_psm failed. psm:0x%x",
              msrcb->rcb_psm);
      return FALSE;
    }
    device = rcb->device;
    api = rcb->api;
    const UINT16 mtu = l2cif_cfg_mtu(p_cfg);
    const UINT16 flush = l2cif_cfg_flush_to(p_cfg);
    const UINT32 option = ZELL2CAP_RESPONSE_OPTION;
    std::memcpy(response, &msrcb->conn_handle, 8);
    std::memcpy(response + 8, &result, 2);
    std::memcpy(response + 10, &mtu, 2);
    std::memcpy(response + 12, &flush, 2);
    std::memcpy(response + 14, &option, 4);
  }
  UINT16 driver_mtu = 0;
  DWORD returned = 0;
  // Each answer has a record of its own: the driver's MTU never lands in a shared default.
  tL2CAP_CFG_INFO cfg = p_cfg ? *p_cfg : tL2CAP_CFG_INFO{};
  if (!l2cif_device_call(device, IOCTL_ZELL2CAP_CONNECT_RESPONSE, response, sizeof response, &driver_mtu,
                         sizeof driver_mtu, &returned) ||
      returned != sizeof driver_mtu) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - L2CA_ConnectRsp IOCtl failed for MS device, Code: %d", GetLastError());
    if (result == L2CAP_CONN_OK && api.pL2CA_ConfigCfm_Cb) {
      cfg.result = L2CAP_CFG_FAILED;
      api.pL2CA_ConfigCfm_Cb(cid, &cfg);
    }
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
    if (msrcb == nullptr) return FALSE;  // the peer went while we answered
    if (result != L2CAP_CONN_OK) {
      msrcb->conn_handle = 0;
      l2cif_stop_msrcb_write_thread(msrcb, FALSE, FALSE);
      return TRUE;
    }
    msrcb->mtu = driver_mtu;
  }
  cfg.mtu_present = 1;
  cfg.mtu = driver_mtu;
  if (p_cfg) {
    p_cfg->mtu_present = 1;
    p_cfg->mtu = driver_mtu;
  }
  if (api.pL2CA_ConfigInd_Cb) {
    tL2CAP_CFG_INFO ind = cfg;
    api.pL2CA_ConfigInd_Cb(cid, &ind);
  }
  if (api.pL2CA_ConfigCfm_Cb) api.pL2CA_ConfigCfm_Cb(cid, &cfg);
  return TRUE;
}

BOOL MS_l2ca_disconnect(UINT16 cid) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
  if (msrcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - MS_l2ca_disconnect:no msrcb found for cid %d", cid);
    return FALSE;
  }
  msrcb->closing = TRUE;
  SetEvent(msrcb->exit_event);
  return TRUE;
}

BOOL MS_l2ca_write(UINT16 cid, const BYTE* p_data, UINT16 len) {
  HANDLE device = INVALID_HANDLE_VALUE, exit_event = nullptr;
  std::vector<BYTE> request(ZELL2CAP_WRITE_HEADER_BYTES + len);
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
    const tL2C_RCB* rcb = l2cif_find_rcb_by_cid(cid);
    if (msrcb == nullptr || rcb == nullptr) return FALSE;
    device = rcb->device;
    exit_event = msrcb->exit_event;
    const UINT32 length = len;
    std::memcpy(request.data(), &msrcb->conn_handle, 8);
    std::memcpy(request.data() + 8, &length, 4);
  }
  if (len > 0) std::memcpy(request.data() + ZELL2CAP_WRITE_HEADER_BYTES, p_data, len);
  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ov.hEvent == nullptr) return FALSE;
  const BOOL ok = msrcb_write(device, &ov, exit_event, request.data(), static_cast<DWORD>(request.size()));
  CloseHandle(ov.hEvent);
  l2c_log(ok ? L2C_TRACE_EVENT : L2C_TRACE_ERROR,
          ok ? "L2CAP_IF - MS Write succeeded. cid:%d" : "L2CAP_IF - MS Write msrcb_write failed. cid:%d", cid);
  return ok;
}

BOOL add_to_msrcb_write_thread(UINT16 cid, const BYTE* p_data, UINT16 len, UINT16* accepted) {
  *accepted = 0;
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_cid(cid);
  if (msrcb == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - add_to_msrcb_write_thread: no msrcb for cid %d", cid);
    return FALSE;
  }
  if (msrcb->write_q.count >= MSRCB_WR_Q_MAX_COUNT) {
    l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - add_to_msrcb_write_thread: reached MSRCB_WR_Q_MAX_COUNT for cid %d", cid);
    return TRUE;
  }
  const UINT32 size = len + L2C_QUEUED_PACKET_OVERHEAD;
  void* buf = size <= 0xFFFF ? GKI_getbuf(static_cast<UINT16>(size)) : nullptr;
  if (buf == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - add_to_msrcb_write_thread: no buf for cid %d. len:%d", cid, len);
    return FALSE;
  }
  auto* hdr = static_cast<BT_HDR*>(buf);
  *hdr = {};
  hdr->len = static_cast<UINT16>(size);
  BYTE* request = static_cast<BYTE*>(buf) + sizeof(BT_HDR);
  const UINT32 length = len;
  std::memcpy(request, &msrcb->conn_handle, 8);
  std::memcpy(request + 8, &length, 4);
  if (len > 0) std::memcpy(request + ZELL2CAP_WRITE_HEADER_BYTES, p_data, len);
  GKI_queue_append(&msrcb->write_q, buf);
  *accepted = len;
  SetEvent(msrcb->queue_event);
  return TRUE;
}
