// SDP_IF: the machine's own service records and service searches of remote devices, over the
// package's stack driver or, when the installation runs on the Windows stack (ProfilePack),
// over the local record database published with WSASetServiceW and the Winsock discovery.
// Record handles choose the back end: below 0x20000 the driver's, from 0x20000 up local ones.
// Failures answer FALSE (or handle 0) after their log lines; nothing is stored or sent for a
// request whose counts or lengths do not fit what it carries.
#pragma once

#include "stack/sdp_types.h"

// An additional protocol descriptor list: up to three protocol elements.
inline constexpr UINT16 SDP_MAX_LIST_ELEMS = 3;
#pragma pack(push, 1)
struct tSDP_PROTO_LIST_ELEM {
  UINT16 num_elems;
  tSDP_PROTOCOL_ELEM list_elem[SDP_MAX_LIST_ELEMS];
};
#pragma pack(pop)
static_assert(sizeof(tSDP_PROTO_LIST_ELEM) == 20);

// Clears the local records and the search slots, and registers the SDP service's security
// record ("Service Discovery", PSM 1, no security); "Security Registration failed" (level 1)
// when that is refused.
void SDP_Init();
// The SDP trace level of every SDP log line; sent to the driver too when it is open. Answers
// the level.
UINT8 SDP_SetTraceLevel(UINT8 new_level);

// A driver record when the Windows radio is not up, else a local one; 0 on failure.
UINT32 SDP_CreateRecord();
// A driver record with that service class; 0 on failure.
UINT32 SDP_CreateRecordWithUuid(const tBT_UUID* p_uuid);
// A local record is withdrawn from Windows first. Handle 0 deletes every record: the driver's,
// or on the Windows stack the local ones.
BOOLEAN SDP_DeleteRecord(UINT32 handle);
// Local records: withdrawn and published again with the class-of-device service bits.
// Driver records are published by the driver already: TRUE.
BOOLEAN SDP_PublishRecord(UINT32 handle, UINT32 service_bits);
// The local record as one SDP stream. When *p_length (the buffer's size) is too small, stores
// the length needed there and answers FALSE.
BOOLEAN SDP_GetRecord(UINT32 handle, UINT8* p_buffer, UINT32* p_length);

// Values of 496 bytes or more are cut to 496.
BOOLEAN SDP_AddAttribute(UINT32 handle, UINT16 attr_id, UINT8 attr_type, UINT32 attr_len, const UINT8* p_val);
BOOLEAN SDP_DeleteAttribute(UINT32 handle, UINT16 attr_id);
// A sequence of elements of the given types, lengths and values. Locally, the elements that do
// not fit 496 bytes are left out ("SDP_AddSequence - too long, add %d elements of %d").
BOOLEAN SDP_AddSequence(UINT32 handle, UINT16 attr_id, UINT16 num_elem, const UINT8 type[], const UINT8 len[],
                        const UINT8* const p_val[]);
// Locally, the UUIDs after the one that passes 493 bytes are left out.
BOOLEAN SDP_AddUuidSequence(UINT32 handle, UINT16 attr_id, UINT16 num_uuids, const UINT16* p_uuids);
// Attribute 0x0004; an element has at most one parameter (RFCOMM's channel takes one byte).
BOOLEAN SDP_AddProtocolList(UINT32 handle, UINT16 num_elem, const tSDP_PROTOCOL_ELEM* p_elem_list);
// Attribute 0x000D.
BOOLEAN SDP_AddAdditionProtoLists(UINT32 handle, UINT16 num_elem, const tSDP_PROTO_LIST_ELEM* p_proto_list);
// Attribute 0x0009.
BOOLEAN SDP_AddProfileDescriptorList(UINT32 handle, UINT16 profile_uuid, UINT16 version);
// Attribute 0x0006.
BOOLEAN SDP_AddLanguageBaseAttrIDList(UINT32 handle, UINT16 lang, UINT16 char_enc, UINT16 base_id);
// Attribute 0x0001.
BOOLEAN SDP_AddServiceClassIdList(UINT32 handle, UINT16 num_services, const UINT16* p_service_uuids);

// Searches the device for the records the database's filters ask for and calls p_cb from the
// search's thread with the final status: SDP_STATUS_OK, SDP_STATUS_NO_RECORD or 0xFFF4
// (records read into the database), SDP_STATUS_FAILED (failed, aborted, or the records could
// not be read) or another driver status. The database must stay alive until then; setting
// its UUID filter count to 0xFFFF aborts a driver search. FALSE (no callback) when the search
// could not start. At most four searches run at a time.
BOOLEAN SDP_ServiceSearchRequest(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb);
BOOLEAN SDP_ServiceSearchAttributeRequest(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb);
