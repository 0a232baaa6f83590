// Reading a finished driver search into the caller's discovery database: record by record
// through the driver's cookies, each attribute (and each child of a sequence) one request.
// Nothing the driver says is trusted past the bytes it returned, and every record and
// attribute takes database space, so a driver that never ends its lists fills the database
// and the read fails.
#pragma once

#include "stack/sdp_types.h"

// Every record takes at least this much of the database.
inline constexpr UINT32 SDP_DRIVER_MIN_RECORD_BYTES = 512;
// Sequences this deep (the top is 0) are kept without their children.
inline constexpr int SDP_DRIVER_MAX_ATTR_DEPTH = 6;

// The records of driver search `index` into p_db for the device, duplicates merged (see
// stack/sdp_driver_merge.h). FALSE (logged) when a request fails or the database is full.
BOOLEAN sdp_driver_read_records(HANDLE driver, UINT16 index, tSDP_DISCOVERY_DB* p_db, const BD_ADDR bda);

// The attribute list starting at the cookie, appended under p_parent (the record's top level
// when null) from the database's free memory.
BOOLEAN sdp_driver_read_attributes(HANDLE driver, ULONGLONG cookie, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_REC* p_rec,
                                   tSDP_DISC_ATTR* p_parent, int depth);

// The next record after p_start_rec (from the first when null) with a top-level attribute of
// that id.
tSDP_DISC_REC* SDP_FindRecordWithAttribute(const tSDP_DISCOVERY_DB* p_db, UINT16 attr_id,
                                           const tSDP_DISC_REC* p_start_rec);
