// SDP data element helpers shared by the discovery parser, the database queries and the
// service record layer: element lengths, UUID comparisons in their 16-, 32- and 128-bit forms,
// a bounded UUID search in raw elements, and the writers of request sequences.
#pragma once

#include "stack/sdp_types.h"

// Decodes the value length of the element whose header byte is `type` and whose length bytes
// (if any) start at p; the position of the value, or null when the length bytes run past
// p_end. Size indexes 0-4 give 1, 2, 4, 8, 16 bytes (nil, header 0, has none); 5-7 a 1-, 2- or
// 4-byte big-endian length, kept whole so that callers check it against their data.
const UINT8* sdpu_get_len_from_type(const UINT8* p, const UINT8* p_end, UINT8 type, UINT32* p_len);

// Bytes 4-15 of the 16-byte UUID are those of the Bluetooth base UUID.
BOOLEAN sdpu_is_base_uuid(const UINT8* p_uuid);
// The attribute is a UUID of the same length and value (16-bit and 32-bit values also go to
// the debugger as "UUID in SDP = 0x%x\n").
BOOLEAN sdpu_compare_uuid_with_attr(const tBT_UUID* p_btuuid, const tSDP_DISC_ATTR* p_attr);
BOOLEAN sdpu_uuid_equal(const tBT_UUID* p_first, const tBT_UUID* p_second);
// Big-endian UUIDs of 2, 4 or 16 bytes, compared on the base UUID when their lengths differ;
// any other length is no UUID.
BOOLEAN sdpu_uuid_bytes_equal(const UINT8* p_first, UINT32 first_len, const UINT8* p_second, UINT32 second_len);
// Whether the elements in p..p+len hold the UUID, searching sequences up to 3 levels below
// `depth`. An element that runs past the stretch ends the search.
BOOLEAN sdpu_seq_has_uuid(const UINT8* p, UINT32 len, const UINT8* p_uuid, UINT32 uuid_len, int depth);

// A sequence of the UUIDs (0x35, one length byte, then each UUID element); null, with
// nothing promised about the output, when it does not fit before p_out_end or exceeds the
// 255 bytes a one-byte length can count. The end of what was written otherwise.
UINT8* sdpu_write_uuid_sequence(UINT8* p_out, const UINT8* p_out_end, UINT16 num_uuids, const tBT_UUID* p_uuid_list);
// A sequence of attribute ids (0x09 and the id each), or with no list the whole range
// 0x0000-0xFFFF; null when it does not fit before p_out_end.
UINT8* sdpu_write_attr_id_sequence(UINT8* p_out, const UINT8* p_out_end, const UINT16* p_attr_list, UINT16 num_attr);

struct tSDP_ATTRIBUTE;
// One attribute of a local record (stack/sdp_local_db.h): 0x09 and its id, the value's header,
// then its bytes. Text, sequences, alternatives and URLs take a 1-, 2- or 4-byte length;
// other types the fixed size indexes for 1, 2, 4, 8 or 16 bytes, else a one-byte length.
// Null, with nothing promised about the output, when it does not fit before p_out_end.
UINT8* sdpu_write_attr_entry(UINT8* p_out, const UINT8* p_out_end, const tSDP_ATTRIBUTE* p_attr);

// tBT_UUID in the database's filter form.
tSDP_DB_UUID sdpu_uuid_to_filter(const tBT_UUID& uuid);
