// The Winsock discovery as a search thread runs it: the service class of the database's one
// UUID filter (else every record), a fresh query always, one retry when the device has no such
// service, records of the network access point and group network classes (0x1116, 0x1117)
// left out, and a process-wide abort.
#pragma once

#include "stack/sdp_types.h"

// Fills p_db and calls p_cb with SDP_STATUS_OK, SDP_STATUS_NO_RECORD or SDP_STATUS_FAILED,
// unless MsServiceDiscoveryAbort was called meanwhile: then p_cb is not called. Clears the
// abort at its start. TRUE unless the lookup failed or was aborted.
BOOL MsServiceDiscoveryWithAbort(const BD_ADDR rem_bda, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb);

// Asks every running MsServiceDiscoveryWithAbort to stop; logs "MsServiceDiscoveryAbort" at
// SDP level 4.
void MsServiceDiscoveryAbort();
