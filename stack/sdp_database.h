// The discovery database: setting up the caller's block and looking records, attributes,
// protocols and profile versions up in what a discovery stored there.
#pragma once

#include "stack/sdp_types.h"

// Valid when p_db is given, len >= 668 and there are at most 32 UUID and 32 attribute filters
// (with their lists when any). Otherwise logs "SDP_InitDiscoveryDb Illegal param: ..." at SDP
// level 1 and returns FALSE, the block untouched. Zeroes all len bytes and sets up the header.
BOOLEAN SDP_InitDiscoveryDb(tSDP_DISCOVERY_DB* p_db, UINT32 len, UINT16 num_uuid, const tBT_UUID* p_uuid_list,
                            UINT16 num_attr, const UINT16* p_attr_list);

// The record's first top-level attribute with that id.
tSDP_DISC_ATTR* SDP_FindAttributeInRec(const tSDP_DISC_REC* p_rec, UINT16 attr_id);
// After p_start_rec (from the first record when null), the first record whose service class
// list (0x0001) holds a UUID equal to *p_uuid in length and value.
tSDP_DISC_REC* SDP_FindServiceUUIDInDb(const tSDP_DISCOVERY_DB* p_db, const tBT_UUID* p_uuid,
                                       const tSDP_DISC_REC* p_start_rec);
// The same for a 16-bit UUID; continues after p_start_rec even without a database.
tSDP_DISC_REC* SDP_FindService16InDb(const tSDP_DISCOVERY_DB* p_db, UINT16 service_uuid,
                                     const tSDP_DISC_REC* p_start_rec);
// In a protocol descriptor list (a sequence of sequences), the protocol with that 16-bit UUID
// and the unsigned integer after it, if any, as its parameter. FALSE at the first child that
// is not a sequence.
BOOLEAN SDP_FindProtocolInList(const tSDP_DISC_ATTR* p_protocol_list, UINT16 layer_uuid,
                               tSDP_PROTOCOL_ELEM* p_elem);
// The same search in each list of the record's additional protocol descriptor lists (0x000D).
BOOLEAN SDP_FindAdditionalProtocolInRec(const tSDP_DISC_REC* p_rec, UINT16 layer_uuid,
                                        tSDP_PROTOCOL_ELEM* p_elem);
// From the profile descriptor list (0x0009): the 16-bit version after the profile's UUID.
BOOLEAN SDP_GetProfileVersionInRec(const tSDP_DISC_REC* p_rec, UINT16 profile_uuid, UINT16* p_version);
