// The four search slots that driver searches and Windows-stack searches share: each busy slot
// holds one search's database, callback and device. A claim gives the slot a new generation,
// and a search thread acts on its slot only while the generation is still its own, so a search
// that lost its slot to a newer one neither reads into nor calls back for that one.
#pragma once

#include "stack/sdp_types.h"

inline constexpr UINT16 SDP_SEARCH_SLOTS = 4;

struct tSDP_SEARCH_CLAIM {
  int index = -1;  // -1: no slot
  UINT32 generation = 0;
};

// The next free slot after the last one taken this way; index -1 when all four are busy.
tSDP_SEARCH_CLAIM sdp_slots_claim_next(tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, const BD_ADDR bda);
// That slot (the driver chose it). When it was busy, *p_displaced is the callback of the search
// it held, which has lost its slot; else null.
tSDP_SEARCH_CLAIM sdp_slots_claim(int index, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, const BD_ADDR bda,
                                  tSDP_DISC_CMPL_CB** p_displaced);

// Whether the slot is still this search's.
bool sdp_slots_owns(const tSDP_SEARCH_CLAIM& claim);
// The search's database and device while it owns the slot; false otherwise.
bool sdp_slots_search(const tSDP_SEARCH_CLAIM& claim, tSDP_DISCOVERY_DB** p_db, BD_ADDR bda);
// Frees the slot when it is still this search's: its callback (null when it has none), and
// true; false when the slot had moved on.
bool sdp_slots_finish(const tSDP_SEARCH_CLAIM& claim, tSDP_DISC_CMPL_CB** p_cb);
// Every slot free.
void sdp_slots_clear();

// The search threads now running, counted from their start to their very end.
void sdp_search_thread_started();
void sdp_search_thread_ended();
// Waits (real time, up to real_ms) until no search thread runs; false when some still do.
bool sdp_wait_search_threads(DWORD real_ms);
