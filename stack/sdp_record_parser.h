// Parsing one SDP record, as a device returns it (its attribute list as one data element
// sequence), into the discovery database. Every length is checked against the data it lies
// in: a record whose lengths lie is rejected and nothing past its data is read.
#pragma once

#include "stack/sdp_types.h"

// The context of one discovery: the device's address and the database filled for it.
struct tCONN_CB {
  BD_ADDR device_address;
  tSDP_DISCOVERY_DB* p_db;
  // The threaded Winsock discovery parses by its own rules: attributes take 28 bytes up to 16
  // value bytes (else the length + 12, rounded up to 4), integers of 8 and 16 bytes are numbers
  // (16 as two 64-bit halves, the second stored first), integers of other lengths are skipped,
  // and what it drops or refuses is logged.
  bool threaded_rules = false;
};

// The database space of an attribute whose value is len bytes, as the Winsock discovery and
// the driver's record read take it: 28 bytes, or 24 + len rounded up to 4 when longer than 4.
UINT32 sdp_disc_attr_space(UINT32 len);

// Appends an empty record for the device (26 bytes of the free memory); null when fewer are free.
tSDP_DISC_REC* add_record(tSDP_DISCOVERY_DB* p_db, const BD_ADDR p_bda);

// Appends the attribute to p_parent's children, or to the record's top level when p_parent is
// null. (The structures are packed: their links are read and written in place, never through
// pointers to them.)
void sdp_append_attr(tSDP_DISC_REC* p_rec, tSDP_DISC_ATTR* p_parent, tSDP_DISC_ATTR* p_attr);

// Parses the element at p (which must end by p_end) as the value of attribute attr_id, under
// p_parent_attr or at the record's top level. Bit 7 of nest_level marks additional protocol
// lists, bits 6-0 are the depth. The position after the element, or null when it does not fit
// the data or the database.
const UINT8* add_attr(const UINT8* p, const UINT8* p_end, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_REC* p_rec,
                      UINT16 attr_id, tSDP_DISC_ATTR* p_parent_attr, UINT8 nest_level);

// One record at p, with the data ending at p_msg_end: the position after its sequence, or
// null when it is rejected (not a sequence, longer than the data, an attribute id that is not
// a 16-bit unsigned integer, a value that does not fit). A rejected record stays in the
// database with the attributes parsed before the rejection.
const UINT8* save_attr_seq(tCONN_CB* p_ccb, const UINT8* p, const UINT8* p_msg_end);
