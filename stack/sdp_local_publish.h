// Local records as one SDP stream, and their publishing to the Windows stack with
// WSASetServiceW, which keeps each published record's Windows handle in a table of 64.
#pragma once

#include "stack/sdp_local_db.h"

inline constexpr int SDP_SET_RECORD_PUBLISH = 0;   // RNRSERVICE_REGISTER
inline constexpr int SDP_SET_RECORD_WITHDRAW = 2;  // RNRSERVICE_DELETE
inline constexpr UINT16 SDP_MAX_PUBLISHED = 64;
// The room for a record stream, from its first byte.
inline constexpr UINT32 SDP_RECORD_STREAM_ROOM = 1000;

// The record's attributes in id order as one data element sequence (0x35 and a one-byte length
// below 256 bytes of attributes, else 0x36 and two bytes), stopping before the first attribute
// whose value is longer than the room left minus 6. The stream's length; 0 when there is no
// room for the header.
UINT32 sdp_db_write_record_stream(const tSDP_RECORD* p_rec, UINT8* p_stream, UINT32 room);

// Publishes (SDP_SET_RECORD_PUBLISH) or withdraws (SDP_SET_RECORD_WITHDRAW) the local record,
// under the database lock. The service bits go out times 8 as class-of-device bits. TRUE when
// Windows took the request; a withdrawal forgets the table entry either way.
BOOLEAN _SDP_SetRecord(UINT32 handle, int operation, UINT32 service_bits);

// The published Windows handle of a local record, or null.
HANDLE sdp_published_handle(UINT32 handle);
