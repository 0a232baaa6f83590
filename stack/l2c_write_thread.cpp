// The write thread of one channel: opens the channel when this side starts it, writes the
// queued packets one at a time, and closes the channel and gives its block back at the end.
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "stack/l2c_int.h"

namespace {

struct ChannelCopy {
  UINT16 cid = 0;
  UINT16 psm = 0;
  UINT16 rcb_psm = 0;
  UINT16 mtu = 0;
  UINT16 flush_to = 0;
  UINT32 option = 0;
  UINT64 conn_handle = 0;
  UINT64 remote_addr = 0;
  HANDLE device = INVALID_HANDLE_VALUE;
  HANDLE exit_event = nullptr;
  HANDLE queue_event = nullptr;
  int rcb_index = -1;
};

bool ExitRequested(HANDLE exit_event) { return WaitForSingleObject(exit_event, 0) == WAIT_OBJECT_0; }

// Sends the connect request; on success the channel has its handle and MTU and the
// application its configuration indication.
bool OpenChannel(int index, ChannelCopy& c) {
  BYTE request[ZELL2CAP_CONNECT_REQUEST_BYTES] = {};
  std::memcpy(request, &c.psm, 2);
  std::memcpy(request + 2, &c.remote_addr, 8);
  std::memcpy(request + 10, &c.mtu, 2);
  std::memcpy(request + 12, &c.flush_to, 2);
  std::memcpy(request + 14, &c.option, 4);
  BYTE reply[ZELL2CAP_OPEN_REPLY_BYTES] = {};
  DWORD returned = 0;
  tL2CAP_APPL_INFO api{};
  if (!l2cif_device_call(c.device, IOCTL_ZELL2CAP_OPEN_CHANNEL, request, sizeof request, reply, sizeof reply,
                         &returned) ||
      returned != sizeof reply) {
    const DWORD error = returned != sizeof reply && GetLastError() == ERROR_SUCCESS ? ERROR_INVALID_DATA : GetLastError();
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write_thread: DeviceIoControl failed. cid:%d err:%d", c.cid, error);
    {
      std::lock_guard<std::recursive_mutex> hold(l2c_lock());
      if (const tL2C_RCB* rcb = l2cif_rcb_at(c.rcb_index)) api = rcb->api;
    }
    if (api.pL2CA_ConnectCfm_Cb) api.pL2CA_ConnectCfm_Cb(c.cid, L2CAP_CONN_FAILED);
    return false;
  }
  UINT64 handle = 0;
  UINT16 mtu = 0;
  std::memcpy(&handle, reply, 8);
  std::memcpy(&mtu, reply + 8, 2);
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_RCB* rcb = l2cif_rcb_at(c.rcb_index);
    tL2C_MSRCB* msrcb = l2cif_msrcb_at(index);
    if (rcb == nullptr || rcb->psm != c.rcb_psm || rcb->deregistering || msrcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write_thread:no rcb found 2. cid%d psm:%d", c.cid, c.psm);
      // The driver made the channel: it is closed on the way out.
      if (msrcb) msrcb->conn_handle = handle;
      c.conn_handle = handle;
      return false;
    }
    msrcb->conn_handle = handle;
    msrcb->mtu = mtu;
    c.conn_handle = handle;
    api = rcb->api;
  }
  tL2CAP_CFG_INFO cfg{};
  cfg.mtu_present = 1;
  cfg.mtu = mtu;
  if (api.pL2CA_ConfigInd_Cb) api.pL2CA_ConfigInd_Cb(c.cid, &cfg);
  return true;
}

void WriteLoop(int index, const ChannelCopy& c, HANDLE write_event) {
  for (;;) {
    void* buf = nullptr;
    UINT16 remaining = 0;
    UINT64 handle = 0;
    tL2CAP_APPL_INFO api{};
    {
      std::lock_guard<std::recursive_mutex> hold(l2c_lock());
      tL2C_MSRCB* msrcb = l2cif_msrcb_at(index);
      if (msrcb == nullptr || ExitRequested(c.exit_event)) return;
      buf = GKI_queue_pop(&msrcb->write_q);
      remaining = msrcb->write_q.count;
      handle = msrcb->conn_handle;
      if (buf == nullptr) ResetEvent(c.queue_event);  // under the lock: a packet queued now sets it again
      if (const tL2C_RCB* rcb = l2cif_rcb_at(c.rcb_index)) api = rcb->api;
    }
    if (buf == nullptr) {
      const HANDLE waits[2] = {c.queue_event, c.exit_event};
      const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (woke == WAIT_OBJECT_0) continue;
      if (woke != WAIT_OBJECT_0 + 1)
        l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write_thread: wait failed. cid:%d err:%d", c.cid, GetLastError());
      return;
    }
    // Read before the buffer goes back to its pool.
    const auto* hdr = static_cast<const BT_HDR*>(buf);
    const UINT16 buffer_len = hdr->len;
    BYTE* request = static_cast<BYTE*>(buf) + sizeof(BT_HDR);
    // The handle is the channel's now: a packet queued before the connect completed has none.
    std::memcpy(request, &handle, sizeof handle);
    OVERLAPPED ov{};
    ov.hEvent = write_event;
    const BOOL written = msrcb_write(c.device, &ov, c.exit_event, request, buffer_len - sizeof(BT_HDR));
    GKI_free_buf(buf);
    if (!written) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write_thread: msrcb_write failed. cid:%d", c.cid);
      return;
    }
    if (api.pL2CA_TxComplete_Cb && remaining < L2C_TX_COMPLETE_BELOW) {
      const auto length = static_cast<UINT16>(buffer_len - L2C_QUEUED_PACKET_OVERHEAD);
      api.pL2CA_TxComplete_Cb(c.cid, static_cast<UINT16>(length + (remaining == 0 ? L2CAP_TX_QUEUE_EMPTY : 0)));
    }
  }
}

DWORD msrcb_write_thread(LPVOID parameter) {
  l2cif_mark_own_thread();
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
  ChannelCopy c;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_MSRCB* msrcb = l2cif_msrcb_at(index);
    if (msrcb == nullptr) return 0;
    c.cid = msrcb->cid;
    c.psm = msrcb->psm;
    c.rcb_psm = msrcb->rcb_psm;
    c.mtu = msrcb->mtu;
    c.flush_to = msrcb->flush_to;
    c.option = msrcb->option;
    c.conn_handle = msrcb->conn_handle;
    c.remote_addr = msrcb->remote_addr;
    c.exit_event = msrcb->exit_event;
    c.queue_event = msrcb->queue_event;
    tL2C_RCB* rcb = l2cif_find_rcb_by_psm(msrcb->rcb_psm);
    if (rcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write_thread:no rcb found. cid%d psm:%d", c.cid, c.psm);
    } else {
      c.device = rcb->device;
      c.rcb_index = l2cif_index_of(rcb);
    }
  }
  const HANDLE write_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (c.rcb_index >= 0 && write_event != nullptr && (c.conn_handle != 0 || OpenChannel(index, c)))
    WriteLoop(index, c, write_event);
  UINT64 close_handle = 0;
  HANDLE own_thread = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    if (tL2C_MSRCB* msrcb = l2cif_msrcb_at(index)) {
      // A channel the driver still holds is closed whatever ended the loop, or it would stay open.
      close_handle = msrcb->conn_handle;
      own_thread = msrcb->write_thread;
      msrcb->write_thread = nullptr;  // whoever takes it closes it
    }
  }
  if (close_handle != 0 &&
      !l2cif_device_call(c.device, IOCTL_ZELL2CAP_CLOSE_CHANNEL, &close_handle, sizeof close_handle, nullptr, 0,
                         nullptr))
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write_thread: Disconnect failed. cid:%d error:%d", c.cid,
            GetLastError());
  if (own_thread) CloseHandle(own_thread);
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    l2cif_release_msrcb(l2cif_msrcb_at(index));
  }
  if (write_event) CloseHandle(write_event);
  // The CID was kept before the block went back.
  l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - msrcb_write_thread: exits cid:%d", c.cid);
  return 0;
}

}  // namespace

BOOL msrcb_write(HANDLE device, OVERLAPPED* ov, HANDLE exit_event, const BYTE* request, DWORD request_len) {
  ResetEvent(ov->hEvent);
  DWORD bytes = 0;
  if (DeviceIoControl(device, IOCTL_ZELL2CAP_WRITE, const_cast<BYTE*>(request), request_len, nullptr, 0, &bytes, ov))
    return TRUE;
  const DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write: DeviceIoControl failed. err:%d", error);
    return FALSE;
  }
  const HANDLE waits[2] = {ov->hEvent, exit_event};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (woke == WAIT_OBJECT_0) {
    if (GetOverlappedResult(device, ov, &bytes, FALSE)) return TRUE;
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write: GetOverlappedResult failed. err:%d", GetLastError());
    return FALSE;
  }
  if (woke == WAIT_OBJECT_0 + 1) {
    l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - msrcb_write: exit requested");
  } else {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - msrcb_write: wait failed. err:%d", GetLastError());
  }
  // The request still points at ov: it must have ended before ov goes.
  CancelIoEx(device, ov);
  GetOverlappedResult(device, ov, &bytes, TRUE);
  return FALSE;
}

BOOL l2cif_start_msrcb_write_thread(tL2C_MSRCB* p_msrcb) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  if (l2cif_find_rcb_by_psm(p_msrcb->rcb_psm) == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - l2cif_start_msrcb_write_thread: no rcb found for psm %d. cid:%d",
            p_msrcb->rcb_psm, p_msrcb->cid);
    return FALSE;
  }
  p_msrcb->exit_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  p_msrcb->queue_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (p_msrcb->exit_event == nullptr || p_msrcb->queue_event == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - l2cif_start_msrcb_write_thread: CreateEvent failed. err:%d", GetLastError());
    return FALSE;
  }
  p_msrcb->write_thread =
      CreateThread(nullptr, 0, &msrcb_write_thread,
                   reinterpret_cast<LPVOID>(static_cast<intptr_t>(l2cif_index_of(p_msrcb))), 0, nullptr);
  if (p_msrcb->write_thread == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - l2cif_start_msrcb_write_thread: CreateThread failed. err:%d", GetLastError());
    return FALSE;
  }
  return TRUE;
}

void l2cif_stop_msrcb_write_thread(tL2C_MSRCB* p_msrcb, BOOL keep_connection, BOOL wait) {
  HANDLE thread = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const BOOL was_closing = p_msrcb->closing;
    p_msrcb->closing = TRUE;
    if (!keep_connection) p_msrcb->conn_handle = 0;
    if (!was_closing && p_msrcb->exit_event) SetEvent(p_msrcb->exit_event);
    if (!wait) return;
    thread = p_msrcb->write_thread;
    p_msrcb->write_thread = nullptr;
  }
  if (thread == nullptr) return;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - l2cif_stop_msrcb_write_thread: thread exited");
}
