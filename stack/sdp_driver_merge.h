// Duplicate merge after each record read from the driver: a service the database already
// holds (the same record handle, or the same first service class and service name) is kept
// once. A new record that is larger (and above 480 bytes) replaces the old one in the list;
// otherwise the old record is read again in its own place and the new one given back.
#pragma once

#include "stack/sdp_types.h"

inline constexpr UINT32 SDP_DRIVER_DUPLICATE_REPLACE_BYTES = 480;

// `before` is the database header as it was before p_new was added; the driver's cookie of
// p_new's first attribute reads the attributes again. FALSE (logged) only when the old record
// could not be read again; the database then holds the record list as it was before p_new.
BOOLEAN sdp_driver_merge_duplicate(HANDLE driver, tSDP_DISCOVERY_DB* p_db, const tSDP_DISCOVERY_DB& before,
                                   tSDP_DISC_REC* p_new, ULONGLONG first_attr_cookie);
