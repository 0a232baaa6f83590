// Database set-up and queries. Children are only ever followed from attributes whose type says
// they are sequences, so a number is never taken for a pointer.
#include "stack/sdp_database.h"

#include <cstring>

#include "stack/sdp_trace.h"
#include "stack/sdp_utils.h"

namespace {
// Prepares a caller's buffer as a discovery database and searches the records in it. A record
// holds a linked list of attributes, and a sequence attribute holds another such list, so the
// queries find an attribute by its id and walk its children through FirstChild.
// SDP_InitDiscoveryDb has to come first, since the database searches start from the record pointer
// it sets. Records and attributes are returned as pointers into the existing lists, not as copies.
UINT8 TypeOf(const tSDP_DISC_ATTR* p_attr) { return SDP_DISC_ATTR_TYPE(p_attr->attr_len_type); }
UINT16 LengthOf(const tSDP_DISC_ATTR* p_attr) { return SDP_DISC_ATTR_LEN(p_attr->attr_len_type); }
bool IsSequence(const tSDP_DISC_ATTR* p_attr) {
  return p_attr != nullptr && TypeOf(p_attr) == SDP_TYPE_SEQUENCE;
}
// Needs a non-null attribute, unlike IsSequence. The type and length are tested first because u16
// holds the whole value only for a two-byte UUID.
bool IsUuid16(const tSDP_DISC_ATTR* p_attr, UINT16 uuid) {
  return TypeOf(p_attr) == SDP_TYPE_UUID && LengthOf(p_attr) == LEN_UUID_16 && p_attr->attr_value.u16 == uuid;
}
// Gives null for a null or non-sequence attribute, so loops over children also cope with an
// attribute that was not found.
tSDP_DISC_ATTR* FirstChild(const tSDP_DISC_ATTR* p_attr) {
  return IsSequence(p_attr) ? p_attr->attr_value.p_sub_attr : nullptr;
}

// The start record itself is left out, so passing the previous result back finds the next match;
// p_db is not read then.
tSDP_DISC_REC* FirstCandidate(const tSDP_DISCOVERY_DB* p_db, const tSDP_DISC_REC* p_start_rec) {
  if (p_start_rec != nullptr) return p_start_rec->p_next_rec;
  return p_db != nullptr ? p_db->p_first_rec : nullptr;
}

// The protocol element of one protocol descriptor (a sequence starting with the UUID).
bool FindProtocolInDescriptor(const tSDP_DISC_ATTR* p_descriptor, UINT16 layer_uuid, tSDP_PROTOCOL_ELEM* p_elem) {
  for (const tSDP_DISC_ATTR* p = FirstChild(p_descriptor); p != nullptr; p = p->p_next_attr) {
    if (!IsUuid16(p, layer_uuid)) continue;
    // p_elem is written only once the UUID has matched, so a failed search leaves the caller's
    // values alone.
    p_elem->protocol_uuid = layer_uuid;
    p_elem->num_params = 0;
    // Takes the integers directly after the UUID, up to the first other type or the array's limit.
    // A descriptor of UUID 0x0003 and a one-byte 5 gives num_params 1 and params[0] 5.
    for (const tSDP_DISC_ATTR* param = p->p_next_attr;
         param != nullptr && TypeOf(param) == SDP_TYPE_UINT && p_elem->num_params < SDP_PROTOCOL_MAX_PARAMS;
         param = param->p_next_attr) {
      p_elem->params[p_elem->num_params++] =
          LengthOf(param) == 2 ? param->attr_value.u16 : param->attr_value.u8;
    }
    return true;
  }
  return false;
}
}  // namespace

BOOLEAN SDP_InitDiscoveryDb(tSDP_DISCOVERY_DB* p_db, UINT32 len, UINT16 num_uuid, const tBT_UUID* p_uuid_list,
                            UINT16 num_attr, const UINT16* p_attr_list) {
  // All checks come before the first write, so a refused call leaves the buffer as it was. A null
  // list is accepted when its count is 0.
  if (p_db == nullptr || len < SDP_DB_HEADER_BYTES || num_uuid > SDP_MAX_UUID_FILTERS ||
      num_attr > SDP_MAX_ATTR_FILTERS || (num_uuid > 0 && p_uuid_list == nullptr) ||
      (num_attr > 0 && p_attr_list == nullptr)) {
    sdp_log(1, "SDP_InitDiscoveryDb Illegal param: p_db 0x%p, len %d, num_uuid %d, num_attr %d", p_db, len,
            num_uuid, num_attr);
    return FALSE;
  }
  // Wipes all len bytes, so neither input list may lie inside the buffer.
  std::memset(p_db, 0, len);
  // Only the space behind the header is available for records: header size plus 100 gives 100
  // here, exactly the header size gives 0.
  p_db->mem_size = len - SDP_DB_HEADER_BYTES;
  p_db->mem_free = p_db->mem_size;
  p_db->p_first_rec = nullptr;
  p_db->p_free_mem = reinterpret_cast<UINT8*>(p_db) + SDP_DB_HEADER_BYTES;
  for (UINT16 i = 0; i < num_uuid; ++i) p_db->uuid_filters[i] = sdpu_uuid_to_filter(p_uuid_list[i]);
  for (UINT16 i = 0; i < num_attr; ++i) p_db->attr_filters[i] = p_attr_list[i];
  p_db->num_uuid_filters = num_uuid;
  p_db->num_attr_filters = num_attr;
  return TRUE;
}

tSDP_DISC_ATTR* SDP_FindAttributeInRec(const tSDP_DISC_REC* p_rec, UINT16 attr_id) {
  if (p_rec == nullptr) return nullptr;
  for (tSDP_DISC_ATTR* p = p_rec->p_first_attr; p != nullptr; p = p->p_next_attr) {
    if (p->attr_id == attr_id) return p;
  }
  return nullptr;
}

// Any entry of the service class list can match, not just the first; a record without that list is
// passed over.
tSDP_DISC_REC* SDP_FindServiceUUIDInDb(const tSDP_DISCOVERY_DB* p_db, const tBT_UUID* p_uuid,
                                       const tSDP_DISC_REC* p_start_rec) {
  if (p_uuid == nullptr) return nullptr;
  for (tSDP_DISC_REC* p_rec = FirstCandidate(p_db, p_start_rec); p_rec != nullptr; p_rec = p_rec->p_next_rec) {
    const tSDP_DISC_ATTR* p_list = SDP_FindAttributeInRec(p_rec, SDP_ATTR_SERVICE_CLASS_LIST);
    for (const tSDP_DISC_ATTR* p = FirstChild(p_list); p != nullptr; p = p->p_next_attr) {
      if (sdpu_compare_uuid_with_attr(p_uuid, p)) return p_rec;
    }
  }
  return nullptr;
}

// Compares two-byte UUID entries only, so a service listed in a longer UUID form is not found
// here.
tSDP_DISC_REC* SDP_FindService16InDb(const tSDP_DISCOVERY_DB* p_db, UINT16 service_uuid,
                                     const tSDP_DISC_REC* p_start_rec) {
  for (tSDP_DISC_REC* p_rec = FirstCandidate(p_db, p_start_rec); p_rec != nullptr; p_rec = p_rec->p_next_rec) {
    const tSDP_DISC_ATTR* p_list = SDP_FindAttributeInRec(p_rec, SDP_ATTR_SERVICE_CLASS_LIST);
    for (const tSDP_DISC_ATTR* p = FirstChild(p_list); p != nullptr; p = p->p_next_attr) {
      if (IsUuid16(p, service_uuid)) return p_rec;
    }
  }
  return nullptr;
}

BOOLEAN SDP_FindProtocolInList(const tSDP_DISC_ATTR* p_protocol_list, UINT16 layer_uuid,
                               tSDP_PROTOCOL_ELEM* p_elem) {
  if (p_elem == nullptr) return FALSE;
  for (const tSDP_DISC_ATTR* p = FirstChild(p_protocol_list); p != nullptr; p = p->p_next_attr) {
    // An element that is not a sequence ends the search, even if a later descriptor would match.
    if (!IsSequence(p)) return FALSE;
    if (FindProtocolInDescriptor(p, layer_uuid, p_elem)) return TRUE;
  }
  return FALSE;
}

// This attribute nests one level deeper, as a sequence of protocol lists, each searched like a
// main one. Elements that are not sequences are skipped, and a null p_elem gives FALSE through
// SDP_FindProtocolInList.
BOOLEAN SDP_FindAdditionalProtocolInRec(const tSDP_DISC_REC* p_rec, UINT16 layer_uuid,
                                        tSDP_PROTOCOL_ELEM* p_elem) {
  const tSDP_DISC_ATTR* p_lists = SDP_FindAttributeInRec(p_rec, SDP_ATTR_ADDITIONAL_PROTOCOL_LISTS);
  for (const tSDP_DISC_ATTR* p = FirstChild(p_lists); p != nullptr; p = p->p_next_attr) {
    if (IsSequence(p) && SDP_FindProtocolInList(p, layer_uuid, p_elem)) return TRUE;
  }
  return FALSE;
}

BOOLEAN SDP_GetProfileVersionInRec(const tSDP_DISC_REC* p_rec, UINT16 profile_uuid, UINT16* p_version) {
  if (p_version == nullptr) return FALSE;
  const tSDP_DISC_ATTR* p_list = SDP_FindAttributeInRec(p_rec, SDP_ATTR_PROFILE_LIST);
  for (const tSDP_DISC_ATTR* p_profile = FirstChild(p_list); p_profile != nullptr;
       p_profile = p_profile->p_next_attr) {
    if (!IsSequence(p_profile)) return FALSE;
    for (const tSDP_DISC_ATTR* p = FirstChild(p_profile); p != nullptr; p = p->p_next_attr) {
      if (!IsUuid16(p, profile_uuid)) continue;
      const tSDP_DISC_ATTR* p_ver = p->p_next_attr;
      // The version must be a two-byte integer right after the UUID; otherwise the search ends
      // with *p_version untouched. An entry of UUID 0x111E and integer 0x0105 yields 0x0105.
      if (p_ver == nullptr || TypeOf(p_ver) != SDP_TYPE_UINT || LengthOf(p_ver) != 2) return FALSE;
      *p_version = p_ver->attr_value.u16;
      return TRUE;
    }
  }
  return FALSE;
}
