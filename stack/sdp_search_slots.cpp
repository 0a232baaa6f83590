// The slot table under one mutex; callbacks are handed out, never called, under it.
#include "stack/sdp_search_slots.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {
struct Slot {
  bool busy = false;
  UINT32 generation = 0;
  tSDP_DISC_CMPL_CB* p_cb = nullptr;
  tSDP_DISCOVERY_DB* p_db = nullptr;
  BD_ADDR bda = {};
};

struct Slots {
  std::mutex lock;
  std::array<Slot, SDP_SEARCH_SLOTS> slots;
  UINT32 last_generation = 0;
  int last_claimed = SDP_SEARCH_SLOTS - 1;  // round-robin position
  std::condition_variable threads_changed;
  int threads = 0;
};
Slots& TheSlots() {
  static Slots* slots = new Slots;  // outlives the static destructors of callers
  return *slots;
}

tSDP_SEARCH_CLAIM Take(Slots& s, int index, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, const BD_ADDR bda) {
  Slot& slot = s.slots[static_cast<size_t>(index)];
  slot.busy = true;
  slot.generation = ++s.last_generation;
  slot.p_cb = p_cb;
  slot.p_db = p_db;
  std::memcpy(slot.bda, bda, BD_ADDR_LEN);
  return {index, slot.generation};
}

Slot* Owned(Slots& s, const tSDP_SEARCH_CLAIM& claim) {
  if (claim.index < 0 || claim.index >= SDP_SEARCH_SLOTS) return nullptr;
  Slot& slot = s.slots[static_cast<size_t>(claim.index)];
  return slot.busy && slot.generation == claim.generation ? &slot : nullptr;
}
}  // namespace

tSDP_SEARCH_CLAIM sdp_slots_claim_next(tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, const BD_ADDR bda) {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  for (int step = 1; step <= SDP_SEARCH_SLOTS; ++step) {
    const int index = (s.last_claimed + step) % SDP_SEARCH_SLOTS;
    if (s.slots[static_cast<size_t>(index)].busy) continue;
    s.last_claimed = index;
    return Take(s, index, p_db, p_cb, bda);
  }
  return {};
}

tSDP_SEARCH_CLAIM sdp_slots_claim(int index, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, const BD_ADDR bda,
                                  tSDP_DISC_CMPL_CB** p_displaced) {
  *p_displaced = nullptr;
  if (index < 0 || index >= SDP_SEARCH_SLOTS) return {};
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  const Slot& old = s.slots[static_cast<size_t>(index)];
  if (old.busy) *p_displaced = old.p_cb;
  return Take(s, index, p_db, p_cb, bda);
}

bool sdp_slots_owns(const tSDP_SEARCH_CLAIM& claim) {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  return Owned(s, claim) != nullptr;
}

bool sdp_slots_search(const tSDP_SEARCH_CLAIM& claim, tSDP_DISCOVERY_DB** p_db, BD_ADDR bda) {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  const Slot* slot = Owned(s, claim);
  if (slot == nullptr) return false;
  *p_db = slot->p_db;
  std::memcpy(bda, slot->bda, BD_ADDR_LEN);
  return true;
}

bool sdp_slots_finish(const tSDP_SEARCH_CLAIM& claim, tSDP_DISC_CMPL_CB** p_cb) {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  Slot* slot = Owned(s, claim);
  if (slot == nullptr) return false;
  *p_cb = slot->p_cb;
  *slot = Slot{false, slot->generation, nullptr, nullptr, {}};
  return true;
}

void sdp_slots_clear() {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  for (Slot& slot : s.slots) slot = Slot{false, slot.generation, nullptr, nullptr, {}};
}

void sdp_search_thread_started() {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  ++s.threads;
}

void sdp_search_thread_ended() {
  Slots& s = TheSlots();
  std::lock_guard<std::mutex> hold(s.lock);
  --s.threads;
  s.threads_changed.notify_all();
}

bool sdp_wait_search_threads(DWORD real_ms) {
  Slots& s = TheSlots();
  std::unique_lock<std::mutex> hold(s.lock);
  return s.threads_changed.wait_for(hold, std::chrono::milliseconds(real_ms), [&] { return s.threads == 0; });
}
