// The read worker of one registration: keeps up to 15 reads outstanding on the registration's
// driver handle, handles connect and disconnect indications and data messages, and on shutdown
// cancels its reads, stops the registration's channels and gives the registration back.
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/file/file_handle.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "stack/l2c_message.h"
#include "stack/ms_conversions.h"

namespace {

constexpr size_t kReadBuffers = 15;
constexpr size_t kReadBufferBytes = 65536;
constexpr size_t kReadOverlappedOffset = 65504;
static_assert(kReadOverlappedOffset + sizeof(OVERLAPPED) <= kReadBufferBytes);
static_assert(ZELL2CAP_MESSAGE_MAX_BYTES <= kReadOverlappedOffset);

struct ReadSlot {
  BYTE* block = nullptr;
  bool outstanding = false;
  OVERLAPPED* Ov() const { return reinterpret_cast<OVERLAPPED*>(block + kReadOverlappedOffset); }
};

void FreeSlots(std::vector<ReadSlot>& slots) {
  for (ReadSlot& s : slots) {
    if (s.Ov()->hEvent) CloseHandle(s.Ov()->hEvent);
    delete[] s.block;
  }
  slots.clear();
}

std::vector<ReadSlot> MakeSlots() {
  std::vector<ReadSlot> slots;
  for (size_t i = 0; i < kReadBuffers; ++i) {
    ReadSlot s;
    s.block = new (std::nothrow) BYTE[kReadBufferBytes];
    if (s.block == nullptr) break;
    new (s.Ov()) OVERLAPPED{};
    s.Ov()->hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    slots.push_back(s);
    if (s.Ov()->hEvent == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker:: Event allocation failed");
      FreeSlots(slots);
      break;
    }
  }
  return slots;
}

void OnConnectIndication(int index, const tL2C_DRIVER_MSG& m) {
  tL2CAP_APPL_INFO api{};
  UINT16 cid = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_RCB* rcb = l2cif_rcb_at(index);
    if (rcb == nullptr) return;
    // A channel needs a handle of its own: 0 would make it look unconnected.
    if (m.conn_handle == 0 || l2cif_find_msrcb_by_handle(m.conn_handle) != nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: ReadWorker: Unknown message %u", m.type);
      return;
    }
    tL2C_MSRCB* msrcb = l2cif_allocate_msrcb(m.conn_handle);
    if (msrcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: no MS RCB available, PSM: 0x%04x", m.psm);
      return;
    }
    msrcb->psm = m.psm;
    msrcb->rcb_psm = rcb->psm;  // this worker's registration, whatever the message claims
    msrcb->remote_addr = m.remote_addr;
    cid = msrcb->cid;
    l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - ReadWorker: CONNECT_INDICATION, CID: %d PSM: 0x%04x", cid, m.psm);
    if (!l2cif_start_msrcb_write_thread(msrcb)) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: CONNECT_INDICATION, failed to start thread. cid:%d PSM: 0x%04x",
              cid, m.psm);
      l2cif_release_msrcb(msrcb);
      return;
    }
    api = rcb->api;
  }
  BLUETOOTH_ADDRESS address{};
  address.ullLong = m.remote_addr;
  BD_ADDR bda;
  BthAddrToBDA(bda, &address);
  if (api.pL2CA_ConnectInd_Cb) api.pL2CA_ConnectInd_Cb(bda, cid, m.psm, 0);
}

// The registration's channel with that driver handle, or null.
tL2C_MSRCB* ChannelOf(const tL2C_RCB* rcb, UINT64 conn_handle) {
  tL2C_MSRCB* msrcb = l2cif_find_msrcb_by_handle(conn_handle);
  return msrcb && msrcb->rcb_psm == rcb->psm ? msrcb : nullptr;
}

void OnDisconnectIndication(int index, const tL2C_DRIVER_MSG& m) {
  tL2CAP_APPL_INFO api{};
  UINT16 cid = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_RCB* rcb = l2cif_rcb_at(index);
    tL2C_MSRCB* msrcb = rcb ? ChannelOf(rcb, m.conn_handle) : nullptr;
    if (msrcb == nullptr) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: DISCONNECT_INDICATION, no msrcb. PSM: 0x%04x", m.psm);
      return;
    }
    cid = msrcb->cid;
    msrcb->closing = TRUE;
    msrcb->conn_handle = 0;  // the driver has closed the channel already
    SetEvent(msrcb->exit_event);
    api = rcb->api;
  }
  api.pL2CA_DisconnectInd_Cb(cid, 0);
}

void OnData(int index, const tL2C_DRIVER_MSG& m) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  const tL2C_RCB* rcb = l2cif_rcb_at(index);
  // Data is recognised but not passed on: this layer raises no data indication.
  if (rcb == nullptr || ChannelOf(rcb, m.conn_handle) == nullptr)
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: DATA, no msrcb. PSM: 0x%04x", m.psm);
}

void HandleMessage(int index, const BYTE* message, DWORD length) {
  tL2C_DRIVER_MSG m{};
  if (!l2cif_decode_message(message, length, &m)) {
    DWORD type = 0;
    if (length >= sizeof type) std::memcpy(&type, message, sizeof type);
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: ReadWorker: Unknown message %u", type);
    return;
  }
  switch (m.type) {
    case ZELL2CAP_MSG_CONNECT_IND: OnConnectIndication(index, m); break;
    case ZELL2CAP_MSG_DISCONNECT_IND: OnDisconnectIndication(index, m); break;
    case ZELL2CAP_MSG_DATA: OnData(index, m); break;
    default: l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: ReadWorker: Unknown message %u", m.type);
  }
}

void ReadLoop(HANDLE device, HANDLE shutdown, HANDLE flow, int index, std::vector<ReadSlot>& slots) {
  size_t next = 0, oldest = 0, outstanding = 0;
  for (;;) {
    const HANDLE either[2] = {shutdown, flow};
    if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
      l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - ReadWorker: received exit command");
      return;
    }
    ReadSlot& slot = slots[next];
    DWORD bytes = 0;
    if (!DeviceIoControl(device, ZELL2CAP_IOCTL_READ, nullptr, 0, slot.block, ZELL2CAP_MESSAGE_MAX_BYTES, &bytes,
                         slot.Ov()) &&
        GetLastError() != ERROR_IO_PENDING) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: DeviceIoControl(ZELL2CAP_IOCTL_READ) failed, error %u",
              GetLastError());
      return;
    }
    slot.outstanding = true;
    next = (next + 1) % slots.size();
    if (++outstanding < slots.size()) continue;
    ReadSlot& first = slots[oldest];
    const HANDLE waits[2] = {first.Ov()->hEvent, shutdown};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0 + 1) {
      l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - ReadWorker: ReadWorker: received exit command 2");
      return;
    }
    if (woke != WAIT_OBJECT_0) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker:  terminating (WaitForMultipleObjects returned %d, error %d)...",
              woke, GetLastError());
      return;
    }
    DWORD got = 0;
    const BOOL ok = GetOverlappedResult(device, first.Ov(), &got, FALSE);
    first.outstanding = false;
    oldest = (oldest + 1) % slots.size();
    --outstanding;
    if (!ok && GetLastError() == ERROR_MORE_DATA) {
      // Longer than any message may be: dropped, and the registration reads on.
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: ReadWorker: Unknown message %u", 0u);
      continue;
    }
    if (!ok) {
      l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: Read failed, status %u", GetLastError());
      return;
    }
    HandleMessage(index, first.block, got);
  }
}

// Ends the registration's channels: their write threads are waited for, and unless the
// registration is being deregistered the application hears of each.
void StopChannels(int index) {
  struct Stopped {
    UINT16 cid;
    HANDLE thread;
  };
  std::vector<Stopped> stopped;
  tL2CAP_APPL_INFO api{};
  bool deregistering = false;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_RCB* rcb = l2cif_rcb_at(index);
    if (rcb == nullptr) return;
    api = rcb->api;
    deregistering = rcb->deregistering;
    for (int i = 0; i < L2C_MAX_MSRCB; ++i) {
      tL2C_MSRCB* m = l2cif_msrcb_at(i);
      if (m == nullptr || m->rcb_psm != rcb->psm) continue;
      l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - ReadWorker: stopping channel thread..., cid:%d PSM: 0x%04x", m->cid, m->psm);
      m->closing = TRUE;
      m->conn_handle = 0;
      SetEvent(m->exit_event);
      stopped.push_back({m->cid, m->write_thread});
      m->write_thread = nullptr;  // this side waits for it and closes it
    }
  }
  for (const Stopped& s : stopped) {
    if (s.thread) {
      WaitForSingleObject(s.thread, INFINITE);
      CloseHandle(s.thread);
    }
    if (!deregistering) api.pL2CA_DisconnectInd_Cb(s.cid, 0);
  }
}

DWORD ReadWorker(LPVOID parameter) {
  l2cif_mark_own_thread();
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
  HANDLE device = INVALID_HANDLE_VALUE, shutdown = nullptr, flow = nullptr;
  UINT16 psm = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    const tL2C_RCB* rcb = l2cif_rcb_at(index);
    if (rcb == nullptr) return 0;
    device = rcb->device;
    shutdown = rcb->shutdown_event;
    flow = rcb->flow_event;
    psm = rcb->psm;
  }
  std::vector<ReadSlot> slots = MakeSlots();
  if (!slots.empty()) ReadLoop(device, shutdown, flow, index, slots);
  // Reads still outstanding target these buffers: cancel each and wait for it to end.
  for (ReadSlot& s : slots) {
    if (!s.outstanding) continue;
    CancelIoEx(device, s.Ov());
    DWORD ignored = 0;
    GetOverlappedResult(device, s.Ov(), &ignored, TRUE);
  }
  StopChannels(index);
  UINT64 server = L2C_NO_SERVER;
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    if (const tL2C_RCB* rcb = l2cif_rcb_at(index)) server = rcb->server_handle;
  }
  if (server != L2C_NO_SERVER &&
      !l2cif_device_call(device, IOCTL_ZELL2CAP_DEREGISTER_SERVER, &server, sizeof server, nullptr, 0, nullptr))
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - ReadWorker: Server deregistration failed for MS device - 0x%x",
            GetLastError());
  {
    std::lock_guard<std::recursive_mutex> hold(l2c_lock());
    l2cif_release_rcb(l2cif_rcb_at(index));
  }
  FreeSlots(slots);
  l2c_log(L2C_TRACE_EVENT, "L2CAP_IF - ReadWorker: Read Thread Exit - PSM: 0x%04x", psm);
  return 0;
}

}  // namespace

BOOL l2cif_start_read_worker(tL2C_RCB* p_rcb) {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  p_rcb->read_thread =
      CreateThread(nullptr, 0, &ReadWorker, reinterpret_cast<LPVOID>(static_cast<intptr_t>(l2cif_index_of(p_rcb))), 0,
                   nullptr);
  if (p_rcb->read_thread == nullptr) {
    l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - Couldn't create thread for MS device - %d", GetLastError());
    return FALSE;
  }
  return TRUE;
}
