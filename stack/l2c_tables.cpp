// The three 64-entry tables of L2CAP_IF, scanned in index order, first match. One recursive
// lock guards them, so the caller and the read worker never claim the same block.
#include <cstring>

#include "platform/kernel/handle_table.h"
#include "stack/l2c_int.h"

namespace {

tL2C_RCB g_rcb[L2C_MAX_RCB];
tL2C_MSRCB g_msrcb[L2C_MAX_MSRCB];
tL2C_PSMCB g_psmcb[L2C_MAX_PSMCB];

void CloseIfSet(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

void ResetRcb(tL2C_RCB* p) {
  *p = {};
  p->server_handle = L2C_NO_SERVER;
  p->device = INVALID_HANDLE_VALUE;
}

}  // namespace

std::recursive_mutex& l2c_lock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

void l2cif_clear_tables() {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  for (auto& r : g_rcb) ResetRcb(&r);
  for (auto& m : g_msrcb) m = {};
  for (auto& p : g_psmcb) p = {};
}

tL2C_RCB* l2cif_allocate_rcb(UINT16 psm) {
  for (auto& r : g_rcb) {
    if (r.in_use) continue;
    ResetRcb(&r);
    r.in_use = TRUE;
    r.psm = psm;
    return &r;
  }
  l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - l2cif_allocate_rcb failed. psm:0x%x", psm);
  return nullptr;
}

void l2cif_release_rcb(tL2C_RCB* p_rcb) {
  if (p_rcb == nullptr) return;
  CloseIfSet(p_rcb->read_thread);
  CloseIfSet(p_rcb->device);
  CloseIfSet(p_rcb->shutdown_event);
  CloseIfSet(p_rcb->flow_event);
  ResetRcb(p_rcb);
}

tL2C_RCB* l2cif_find_rcb_by_psm(UINT16 psm) {
  for (auto& r : g_rcb)
    if (r.in_use && !r.deregistering && r.psm == psm) return &r;
  return nullptr;
}

tL2C_RCB* l2cif_find_rcb_by_cid(UINT16 cid) {
  const tL2C_MSRCB* m = l2cif_find_msrcb_by_cid(cid);
  return m ? l2cif_find_rcb_by_psm(m->rcb_psm) : nullptr;
}

tL2C_MSRCB* l2cif_allocate_msrcb(UINT64 conn_handle) {
  for (int i = 0; i < L2C_MAX_MSRCB; ++i) {
    tL2C_MSRCB& m = g_msrcb[i];
    if (m.in_use) continue;
    m = {};
    m.in_use = TRUE;
    m.cid = static_cast<UINT16>(L2C_FIRST_CID + i);
    m.mtu = L2CAP_DEFAULT_MTU;
    m.conn_handle = conn_handle;
    GKI_init_queue(&m.write_q);
    return &m;
  }
  l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - l2cif_allocate_msrcb failed. handle:%p",
          reinterpret_cast<void*>(static_cast<uintptr_t>(conn_handle)));
  return nullptr;
}

void l2cif_release_msrcb(tL2C_MSRCB* p_msrcb) {
  if (p_msrcb == nullptr) return;
  while (void* buf = GKI_queue_pop(&p_msrcb->write_q)) GKI_free_buf(buf);
  CloseIfSet(p_msrcb->queue_event);
  CloseIfSet(p_msrcb->exit_event);
  CloseIfSet(p_msrcb->write_thread);
  *p_msrcb = {};
}

tL2C_MSRCB* l2cif_find_msrcb_by_cid(UINT16 cid) {
  if (cid < L2C_FIRST_CID || cid >= L2C_FIRST_CID + L2C_MAX_MSRCB) return nullptr;
  tL2C_MSRCB& m = g_msrcb[cid - L2C_FIRST_CID];
  return m.in_use && !m.closing ? &m : nullptr;
}

tL2C_MSRCB* l2cif_find_msrcb_by_handle(UINT64 conn_handle) {
  if (conn_handle == 0) return nullptr;
  for (auto& m : g_msrcb)
    if (m.in_use && m.conn_handle == conn_handle) return &m;
  return nullptr;
}

tL2C_MSRCB* l2cif_msrcb_at(int index) {
  return index >= 0 && index < L2C_MAX_MSRCB && g_msrcb[index].in_use ? &g_msrcb[index] : nullptr;
}

tL2C_RCB* l2cif_rcb_at(int index) {
  return index >= 0 && index < L2C_MAX_RCB && g_rcb[index].in_use ? &g_rcb[index] : nullptr;
}

int l2cif_index_of(const tL2C_RCB* p_rcb) { return static_cast<int>(p_rcb - g_rcb); }
int l2cif_index_of(const tL2C_MSRCB* p_msrcb) { return static_cast<int>(p_msrcb - g_msrcb); }

tL2C_PSMCB* l2cif_allocate_psmcb() {
  for (auto& p : g_psmcb) {
    if (p.in_use) continue;
    p = {};
    p.in_use = TRUE;
    return &p;
  }
  l2c_log(L2C_TRACE_ERROR, "L2CAP_IF - l2cif_allocate_psmcb failed");
  return nullptr;
}

void l2cif_release_psmcb(tL2C_PSMCB* p_psmcb) {
  if (p_psmcb) *p_psmcb = {};
}

tL2C_PSMCB* l2cif_find_psmcb_by_psm(UINT16 psm) {
  for (auto& p : g_psmcb)
    if (p.in_use && p.psm == psm) return &p;
  return nullptr;
}

int l2cif_blocks_in_use() {
  std::lock_guard<std::recursive_mutex> hold(l2c_lock());
  int n = 0;
  for (const auto& r : g_rcb) n += r.in_use ? 1 : 0;
  for (const auto& m : g_msrcb) n += m.in_use ? 1 : 0;
  return n;
}
