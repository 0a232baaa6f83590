// GKI queues of buffers and the mailboxes of task 0.
#include "stack/gki_buffer_block.h"
#include "stack/gki_state.h"

using namespace gki_detail;

namespace {

void* NextData(void* p_buf) {
  BYTE* next = NextBlock(BlockOf(p_buf));
  return next ? DataOf(next) : nullptr;
}

void SetNextData(void* p_buf, void* next) { SetNextBlock(BlockOf(p_buf), next ? BlockOf(next) : nullptr); }

}  // namespace

void GKI_init_queue(BUFFER_Q* p_q) {
  if (p_q == nullptr) return;
  p_q->p_first = p_q->p_last = nullptr;
  p_q->count = 0;
}

void GKI_queue_append(BUFFER_Q* p_q, void* p_buf) {
  if (p_q == nullptr || p_buf == nullptr) return;
  BYTE* block = BlockOf(p_buf);
  Locked hold;
  if (StatusOf(block) != BUF_STATUS_UNLINKED) {
    GKI_Exception(GKI_ERROR_ENQUEUE_BUF_LINKED, "Eneueue - buf already linked");
    return;
  }
  SetNextBlock(block, nullptr);
  if (p_q->p_last) {
    SetNextData(p_q->p_last, p_buf);
  } else {
    p_q->p_first = p_buf;
  }
  p_q->p_last = p_buf;
  ++p_q->count;
  SetStatus(block, BUF_STATUS_QUEUED);
}

void GKI_queue_prepend(BUFFER_Q* p_q, void* p_buf) {
  if (p_q == nullptr || p_buf == nullptr) return;
  BYTE* block = BlockOf(p_buf);
  Locked hold;
  if (StatusOf(block) != BUF_STATUS_UNLINKED) {
    GKI_Exception(GKI_ERROR_ENQUEUE_BUF_LINKED, "Eneueue head - buf already linked");
    return;
  }
  SetNextData(p_buf, p_q->p_first);
  p_q->p_first = p_buf;
  if (p_q->p_last == nullptr) p_q->p_last = p_buf;
  ++p_q->count;
  SetStatus(block, BUF_STATUS_QUEUED);
}

void* GKI_queue_pop(BUFFER_Q* p_q) {
  if (p_q == nullptr) return nullptr;
  Locked hold;
  void* p_buf = p_q->p_first;
  if (p_buf == nullptr) return nullptr;
  p_q->p_first = NextData(p_buf);
  if (p_q->p_first == nullptr) p_q->p_last = nullptr;
  --p_q->count;
  SetNextBlock(BlockOf(p_buf), nullptr);
  SetStatus(BlockOf(p_buf), BUF_STATUS_UNLINKED);
  return p_buf;
}

void* GKI_queue_remove(BUFFER_Q* p_q, void* p_buf) {
  if (p_q == nullptr || p_buf == nullptr) return nullptr;
  Locked hold;
  if (p_q->p_first == p_buf) return GKI_queue_pop(p_q);
  for (void* before = p_q->p_first; before != nullptr; before = NextData(before)) {
    if (NextData(before) != p_buf) continue;
    SetNextData(before, NextData(p_buf));
    if (p_q->p_last == p_buf) p_q->p_last = before;
    --p_q->count;
    SetNextBlock(BlockOf(p_buf), nullptr);
    SetStatus(BlockOf(p_buf), BUF_STATUS_UNLINKED);
    return p_buf;
  }
  return nullptr;
}

void* GKI_queue_first(BUFFER_Q* p_q) { return p_q ? p_q->p_first : nullptr; }

void* GKI_buf_next(void* p_buf) { return p_buf ? NextData(p_buf) : nullptr; }

BOOL GKI_queue_is_empty(BUFFER_Q* p_q) { return p_q == nullptr || p_q->count == 0; }

void GKI_send_to_mailbox(UINT8 task_id, UINT8 mbox, void* msg) {
  if (msg == nullptr) return;
  if (task_id >= GKI_MAX_TASKS || mbox >= GKI_NUM_MAILBOXES || GKI_get_task_state(task_id) == TASK_DEAD) {
    GKI_free_buf(msg);
    return;
  }
  BYTE* block = BlockOf(msg);
  {
    Locked hold;
    if (StatusOf(block) != BUF_STATUS_UNLINKED) {
      GKI_Exception(GKI_ERROR_SEND_MSG_BUF_LINKED, "Send - buffer bad state:");
      return;
    }
    Mailbox& box = S().task.mbox[mbox];
    SetNextBlock(block, nullptr);
    if (box.p_last) {
      SetNextData(box.p_last, msg);
    } else {
      box.p_first = msg;
    }
    box.p_last = msg;
    SetStatus(block, BUF_STATUS_QUEUED);
    SetTask(block, task_id);
  }
  GKI_send_event(task_id, static_cast<UINT16>(TASK_MBOX_0_EVT_MASK << mbox));
}

void* GKI_read_mailbox(UINT8 mbox) {
  if (GKI_get_taskid() >= GKI_MAX_TASKS || mbox >= GKI_NUM_MAILBOXES) return nullptr;
  Locked hold;
  Mailbox& box = S().task.mbox[mbox];
  void* msg = box.p_first;
  if (msg == nullptr) return nullptr;
  box.p_first = NextData(msg);
  if (box.p_first == nullptr) box.p_last = nullptr;
  SetNextBlock(BlockOf(msg), nullptr);
  SetStatus(BlockOf(msg), BUF_STATUS_UNLINKED);
  return msg;
}
