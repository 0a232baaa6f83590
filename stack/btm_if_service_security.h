// The driver client's service security table: 64 entries that the SDP security registration
// writes and the service lookups read.
#pragma once

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

// Records the SDP server's security in entry `service_id` (either stack); false for an id
// outside the table, nothing written.
bool btm_sec_record_sdp_security(UINT8 service_id);
// The first entry in state 3 of kind 3 with the key and security flag bit 7, or none.
tBTM_SEC_SERV_REC* btm_sec_find_service(UINT32 key);
// True with that entry's security flags and service id, widened to 32 bits.
bool btm_sec_get_service_security(UINT32 key, UINT32* security_flags, UINT32* service_id);
// The table itself (BTM_SEC_MAX_SERVICE_RECORDS entries), for the code that fills it.
tBTM_SEC_SERV_REC* btm_sec_service_table();
