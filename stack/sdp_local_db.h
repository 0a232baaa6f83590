// The local record database: the machine's own service records when the Windows stack carries
// them, kept by handle (0x20000 upward) with their attributes sorted by id, under one lock that
// also guards the published-records table.
#pragma once

#include <memory>
#include <mutex>

#include "stack/sdp_types.h"

inline constexpr UINT32 SDP_MAX_ATTR_LEN = 496;
inline constexpr UINT16 SDP_MAX_RECORDS = 64;
inline constexpr UINT16 SDP_MAX_REC_ATTR = 32;
inline constexpr UINT16 SDP_ATTR_ARRAY_STEP = 8;
inline constexpr UINT32 SDP_FIRST_LOCAL_HANDLE = 0x20000;

// One attribute: its SDP data element type and value bytes (a sequence's value is its
// contents, without the sequence header, which is written with the record).
struct tSDP_ATTRIBUTE {
  UINT16 id;
  UINT8 type;
  UINT32 len;
  UINT8 value[SDP_MAX_ATTR_LEN];
};

struct tSDP_RECORD {
  UINT32 record_handle;
  UINT16 num_attributes;
  UINT16 max_attributes;  // grows by SDP_ATTR_ARRAY_STEP
  std::unique_ptr<tSDP_ATTRIBUTE[]> attribute;
};

// A list of UUIDs in the discovery database's filter form.
struct tSDP_UUID_SEQ {
  UINT16 num_uuids;
  tSDP_DB_UUID uuid_entry[SDP_MAX_UUID_FILTERS];
};

// The lock of the database and of the published table; it exists from load. The functions
// below that return records or attributes must be called, and their results used, under it.
std::mutex& sdp_db_lock();

// The record of that handle, or null.
tSDP_RECORD* sdp_db_find_record(UINT32 handle);
// The first attribute (in id order) whose id lies in first..last.
const tSDP_ATTRIBUTE* sdp_db_find_attr_in_range(const tSDP_RECORD* p_rec, UINT16 first_id, UINT16 last_id);
// After p_start (from the first record when null), the next record holding every UUID of the
// list, each as a UUID attribute or inside a sequence attribute; null when none, or when the
// list holds more UUIDs than it can.
tSDP_RECORD* sdp_db_find_record_with_uuids(const tSDP_RECORD* p_start, const tSDP_UUID_SEQ* p_uuid_list);

// Under the lock, inside: a new record with its handle attribute; 0 when 64 exist or memory
// runs out.
UINT32 sdp_db_create_record();
// Under the lock, inside. False for an unknown handle.
bool sdp_db_delete_record(UINT32 handle);
// Every record gone (what was published stays in the published table).
void sdp_db_clear();
// Adds or replaces the attribute; a value of 496 bytes or more is cut to 496. False for an
// unknown handle, a 33rd attribute or no memory to grow; the record is then unchanged.
bool sdp_db_add_attribute(UINT32 handle, UINT16 attr_id, UINT8 attr_type, UINT32 attr_len, const UINT8* p_val);
bool sdp_db_delete_attribute(UINT32 handle, UINT16 attr_id);
