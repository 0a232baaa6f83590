// Delta timer lists for the layers above the kernel: each entry's ticks count from the entry
// before it, and the list keeps the total.
#include "stack/gki.h"

namespace {

// True when the entry stands in this list. Neighbour links alone cannot tell: a middle entry of
// another list has neighbours that point back at it too.
bool IsLinkedIn(const TIMER_LIST_Q* q, const TIMER_LIST_ENT* e) {
  for (const TIMER_LIST_ENT* p = q->p_first; p != nullptr; p = p->p_next)
    if (p == e) return true;
  return false;
}

// The entry's delta from the list itself: the caller has already put the new absolute time
// into its ticks.
INT32 DeltaFromList(const TIMER_LIST_Q* q, const TIMER_LIST_ENT* e) {
  INT32 others = 0;
  for (const TIMER_LIST_ENT* p = q->p_first; p != nullptr; p = p->p_next)
    if (p != e) others += p->ticks;
  return q->last_ticks - others;
}

}  // namespace

void GKI_init_timer_list(TIMER_LIST_Q* p_timer_listq) {
  p_timer_listq->p_first = nullptr;
  p_timer_listq->p_last = nullptr;
  p_timer_listq->last_ticks = 0;
}

void GKI_init_timer_entry(TIMER_LIST_ENT* p_te) {
  p_te->p_next = nullptr;
  p_te->p_prev = nullptr;
  p_te->ticks = GKI_UNUSED_LIST_ENTRY;
  p_te->in_use = 0;
}

INT32 GKI_add_to_timer_list(TIMER_LIST_Q* p_timer_listq, TIMER_LIST_ENT* p_tle) {
  if (p_timer_listq == nullptr || p_tle == nullptr) return 0;
  // An entry already in the list is taken out first; linking it twice would make a cycle.
  if (p_tle->in_use && IsLinkedIn(p_timer_listq, p_tle)) {
    const INT32 absolute = p_tle->ticks;
    p_tle->ticks = DeltaFromList(p_timer_listq, p_tle);
    GKI_remove_from_timer_list(p_timer_listq, p_tle);
    p_tle->ticks = absolute;
  }
  TIMER_LIST_Q* q = p_timer_listq;
  if (q->p_first == nullptr) {
    p_tle->p_next = p_tle->p_prev = nullptr;
    q->p_first = q->p_last = p_tle;
    q->last_ticks = p_tle->ticks;
  } else if (p_tle->ticks < q->last_ticks) {
    INT32 remaining = p_tle->ticks;
    for (TIMER_LIST_ENT* at = q->p_first; at != nullptr; at = at->p_next) {
      if (at->ticks >= remaining) {
        p_tle->p_next = at;
        p_tle->p_prev = at->p_prev;
        if (at->p_prev) {
          at->p_prev->p_next = p_tle;
        } else {
          q->p_first = p_tle;
        }
        at->p_prev = p_tle;
        p_tle->ticks = remaining;
        at->ticks -= remaining;
        break;
      }
      remaining -= at->ticks;
    }
  } else {
    p_tle->ticks -= q->last_ticks;
    p_tle->p_prev = q->p_last;
    p_tle->p_next = nullptr;
    q->p_last->p_next = p_tle;
    q->p_last = p_tle;
    q->last_ticks += p_tle->ticks;
  }
  p_tle->in_use = 1;
  return p_tle->ticks;
}

void GKI_remove_from_timer_list(TIMER_LIST_Q* p_timer_listq, TIMER_LIST_ENT* p_tle) {
  if (p_timer_listq == nullptr || p_tle == nullptr || p_tle->ticks == GKI_UNUSED_LIST_ENTRY) return;
  // The links are checked before any delta moves, so a foreign entry changes nothing here.
  if (!IsLinkedIn(p_timer_listq, p_tle)) return;
  TIMER_LIST_Q* q = p_timer_listq;
  if (p_tle->p_next) {
    p_tle->p_next->ticks += p_tle->ticks;
  } else {
    q->last_ticks -= p_tle->ticks;
  }
  if (q->p_first == p_tle) {
    q->p_first = p_tle->p_next;
    if (q->p_first) q->p_first->p_prev = nullptr;
    if (q->p_last == p_tle) q->p_last = nullptr;
  } else if (q->p_last == p_tle) {
    q->p_last = p_tle->p_prev;
    q->p_last->p_next = nullptr;
  } else {
    p_tle->p_prev->p_next = p_tle->p_next;
    p_tle->p_next->p_prev = p_tle->p_prev;
  }
  GKI_init_timer_entry(p_tle);
}

UINT16 GKI_update_timer_list(TIMER_LIST_Q* p_timer_listq, INT32 num_units_since_last_update) {
  if (p_timer_listq == nullptr) return 0;
  UINT16 expired = 0;
  TIMER_LIST_ENT* e = p_timer_listq->p_first;
  for (; e != nullptr && e->ticks <= 0; e = e->p_next) ++expired;
  INT32 remaining = num_units_since_last_update;
  for (; e != nullptr && remaining > 0; e = e->p_next) {
    if (e->ticks <= remaining) {
      remaining -= e->ticks;
      e->ticks = 0;
      ++expired;
    } else {
      e->ticks -= remaining;
      remaining = 0;
    }
  }
  p_timer_listq->last_ticks -= num_units_since_last_update;
  if (p_timer_listq->last_ticks < 0) p_timer_listq->last_ticks = 0;
  return expired;
}

INT32 GKI_get_remaining_ticks(TIMER_LIST_Q* p_timer_listq, TIMER_LIST_ENT* p_target_tle) {
  if (p_timer_listq == nullptr || p_target_tle == nullptr || !p_target_tle->in_use) return 0;
  INT32 sum = 0;
  for (TIMER_LIST_ENT* e = p_timer_listq->p_first; e != nullptr; e = e->p_next) {
    sum += e->ticks;
    if (e == p_target_tle) return sum;
  }
  return 0;
}
