// The record parser. Element lengths come from the device and are never trusted: each value
// must end inside its enclosing element, and sequences nested too deep are skipped, so the
// recursion stays within SDP_MAX_NEST_LEVEL.
#include "stack/sdp_record_parser.h"

#include <cstring>

#include "stack/sdp_trace.h"
#include "stack/sdp_utils.h"

namespace {
// Turns the bytes of a record into a linked tree inside the caller's block. save_attr_seq checks
// the outer sequence, has add_record link an empty record, then reads pairs of attribute id and
// value, passing the values to add_attr, which calls itself for nested elements. Memory comes from
// one p_free_mem and mem_free pair that only moves forward, so a rejected record gives nothing
// back. Null from a nested call travels straight up and ends the record, while a skipped element
// yields the position after it.
constexpr UINT8 kAdditionalListsFlag = 0x80;
constexpr UINT8 kDepthMask = 0x7F;

// The threaded discovery counts the value union's 16 bytes as room of the attribute.
UINT32 ThreadedAttrSpace(UINT32 len) {
  const UINT32 space = len <= 16 ? SDP_DISC_ATTR_BYTES : len + 12;
  return (space + 3) & ~UINT32{3};
}

UINT32 AttrSpace(UINT32 len, bool threaded) { return threaded ? ThreadedAttrSpace(len) : sdp_disc_attr_space(len); }

// The caller must have compared space with mem_free first, since the unsigned subtraction would
// wrap.
tSDP_DISC_ATTR* TakeSpace(tSDP_DISCOVERY_DB* p_db, UINT32 space) {
  auto* p_attr = reinterpret_cast<tSDP_DISC_ATTR*>(p_db->p_free_mem);
  p_db->p_free_mem += space;
  p_db->mem_free -= space;
  return p_attr;
}


UINT32 BigEndian(const UINT8* p, UINT32 len) {
  UINT32 v = 0;
  for (UINT32 i = 0; i < len; ++i) v = v << 8 | p[i];
  return v;
}

ULONGLONG BigEndian64(const UINT8* p) {
  ULONGLONG v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// The threaded discovery's integers: 1, 2, 4 and 8 bytes as numbers, 16 as two 64-bit halves
// with the less significant one first; false (logged) for any other length.
bool StoreThreadedInteger(tSDP_DISC_ATTR* p_attr, const UINT8* p, UINT32 len) {
  UINT8* value = sdp_attr_value_bytes(p_attr);
  if (len == 8) {
    const ULONGLONG number = BigEndian64(p);
    std::memcpy(value, &number, sizeof number);
  } else if (len == 16) {
    const ULONGLONG halves[2] = {BigEndian64(p + 8), BigEndian64(p)};
    std::memcpy(value, halves, sizeof halves);
  } else {
    sdp_log(2, "SDP - bad len in integer attr: %d", len);
    return false;
  }
  return true;
}

enum class Stored { Value, Skipped };

// Fills the value of a leaf attribute; Skipped for a UUID or boolean of a length they cannot have
// (and, by the threaded rules, an integer of a length it cannot hold).
Stored StoreLeafValue(tSDP_DISC_ATTR* p_attr, UINT8 type, const UINT8* p, UINT32 len, bool threaded) {
  switch (type) {
    case SDP_TYPE_UINT:
    case SDP_TYPE_INT:
      if (threaded && len != 1 && len != 2 && len != 4) {
        return StoreThreadedInteger(p_attr, p, len) ? Stored::Value : Stored::Skipped;
      }
      if (len == 1) {
        p_attr->attr_value.u8 = p[0];
      } else if (len == 2) {
        p_attr->attr_value.u16 = static_cast<UINT16>(BigEndian(p, 2));
      } else if (len == 4) {
        p_attr->attr_value.u32 = BigEndian(p, 4);
      } else {
        std::memcpy(sdp_attr_value_bytes(p_attr), p, len);
      }
      return Stored::Value;
    case SDP_TYPE_UUID:
      if (len == LEN_UUID_16) {
        p_attr->attr_value.u16 = static_cast<UINT16>(BigEndian(p, 2));
      } else if (len == LEN_UUID_32) {
        const UINT32 value = BigEndian(p, 4);
        if (value < 0x10000) {
          p_attr->attr_value.u16 = static_cast<UINT16>(value);
          p_attr->attr_len_type = static_cast<UINT16>((SDP_TYPE_UUID << 12) | LEN_UUID_16);
        } else {
          p_attr->attr_value.u32 = value;
        }
      } else if (len == LEN_UUID_128) {
        if (sdpu_is_base_uuid(p)) {
          if (p[0] == 0 && p[1] == 0) {
            p_attr->attr_value.u16 = static_cast<UINT16>(BigEndian(p + 2, 2));
            p_attr->attr_len_type = static_cast<UINT16>((SDP_TYPE_UUID << 12) | LEN_UUID_16);
          } else {
            p_attr->attr_value.u32 = BigEndian(p, 4);
            p_attr->attr_len_type = static_cast<UINT16>((SDP_TYPE_UUID << 12) | LEN_UUID_32);
          }
        } else {
          std::memcpy(sdp_attr_value_bytes(p_attr), p, LEN_UUID_128);
        }
      } else {
        if (threaded) sdp_log(2, "SDP - bad len in UUID attr: %d", len);
        return Stored::Skipped;
      }
      return Stored::Value;
    case SDP_TYPE_TEXT:
    case SDP_TYPE_URL:
      if (len > 0) std::memcpy(sdp_attr_value_bytes(p_attr), p, len);
      return Stored::Value;
    case SDP_TYPE_BOOLEAN:
      if (len != 1) {
        if (threaded) sdp_log(2, "SDP - bad len in boolean attr: %d", len);
        return Stored::Skipped;
      }
      p_attr->attr_value.u8 = p[0];
      return Stored::Value;
    default:  // nil and types without a value of their own
      return Stored::Value;
  }
}
}  // namespace

tSDP_DISC_REC* add_record(tSDP_DISCOVERY_DB* p_db, const BD_ADDR p_bda) {
  if (p_db == nullptr || p_db->mem_free < SDP_DISC_REC_BYTES) return nullptr;
  auto* p_rec = reinterpret_cast<tSDP_DISC_REC*>(p_db->p_free_mem);
  p_db->p_free_mem += SDP_DISC_REC_BYTES;
  p_db->mem_free -= SDP_DISC_REC_BYTES;
  p_rec->p_first_attr = nullptr;
  p_rec->p_next_rec = nullptr;
  p_rec->time_read = 0;
  std::memcpy(p_rec->remote_bd_addr, p_bda, BD_ADDR_LEN);
  // Records stay in the order they were parsed.
  if (p_db->p_first_rec == nullptr) {
    p_db->p_first_rec = p_rec;
  } else {
    tSDP_DISC_REC* p_last = p_db->p_first_rec;
    while (p_last->p_next_rec != nullptr) p_last = p_last->p_next_rec;
    p_last->p_next_rec = p_rec;
  }
  return p_rec;
}

namespace {
const UINT8* ParseAttr(const UINT8* p, const UINT8* p_end, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_REC* p_rec,
                       UINT16 attr_id, tSDP_DISC_ATTR* p_parent_attr, UINT8 nest_level, bool threaded) {
  if (p == nullptr || p_end == nullptr || p >= p_end || p_db == nullptr || p_rec == nullptr) return nullptr;
  const bool in_additional_lists = (nest_level & kAdditionalListsFlag) != 0;
  const UINT8 depth = nest_level & kDepthMask;
  const UINT8 header = *p++;
  const UINT8 type = (header >> 3) & 0x0F;
  UINT32 len = 0;
  p = sdpu_get_len_from_type(p, p_end, header, &len);
  if (p == nullptr || len > static_cast<UINT32>(p_end - p)) return nullptr;
  // The database keeps 12 bits of length; a longer value cannot be stored faithfully.
  if (len > SDP_MAX_ATTR_VALUE_LEN) return nullptr;
  const UINT8* const p_value_end = p + len;
  const UINT32 space = AttrSpace(len, threaded);
  if (p_db->mem_free < space) {
    if (threaded) sdp_log(2, "SDP - DB full");
    return nullptr;
  }

  const UINT16 len_type = static_cast<UINT16>((type << 12) | len);
  if (type == SDP_TYPE_SEQUENCE || type == SDP_TYPE_ALTERNATIVE) {
    if (depth >= SDP_MAX_NEST_LEVEL) {  // skipped whole, siblings go on
      if (threaded) sdp_log(1, "SDP2 - attr nesting too deep");
      return p_value_end;
    }
    tSDP_DISC_ATTR* p_attr = TakeSpace(p_db, SDP_DISC_ATTR_BYTES);
    *p_attr = tSDP_DISC_ATTR{nullptr, attr_id, len_type, {}};
    const bool children_in_lists = in_additional_lists || attr_id == SDP_ATTR_ADDITIONAL_PROTOCOL_LISTS;
    const UINT8 child_level = static_cast<UINT8>((depth + 1) | (children_in_lists ? kAdditionalListsFlag : 0));
    while (p < p_value_end) {
      p = ParseAttr(p, p_value_end, p_db, p_rec, 0, p_attr, child_level, threaded);
      if (p == nullptr) return nullptr;
    }
    sdp_append_attr(p_rec, p_parent_attr, p_attr);
    return p_value_end;
  }

  // Inside additional protocol lists, the protocol list id (4) introduces the list that
  // follows it, which becomes this attribute's child.
  const bool introduces_list = in_additional_lists && type == SDP_TYPE_UINT && len == 2 &&
                               BigEndian(p, 2) == SDP_ATTR_PROTOCOL_LIST;
  if (introduces_list && depth >= SDP_MAX_NEST_LEVEL && threaded) sdp_log(1, "SDP1 - attr nesting too deep");
  if (introduces_list && depth < SDP_MAX_NEST_LEVEL) {
    tSDP_DISC_ATTR* p_attr = TakeSpace(p_db, SDP_DISC_ATTR_BYTES);
    *p_attr = tSDP_DISC_ATTR{nullptr, attr_id, len_type, {}};
    const UINT8 child_level = static_cast<UINT8>((depth + 1) | kAdditionalListsFlag);
    const UINT8* p_after =
        ParseAttr(p_value_end, p_end, p_db, p_rec, SDP_ATTR_PROTOCOL_LIST, p_attr, child_level, threaded);
    if (p_after == nullptr) return nullptr;
    sdp_append_attr(p_rec, p_parent_attr, p_attr);
    return p_after;
  }

  auto* p_attr = reinterpret_cast<tSDP_DISC_ATTR*>(p_db->p_free_mem);
  *p_attr = tSDP_DISC_ATTR{nullptr, attr_id, len_type, {}};
  if (StoreLeafValue(p_attr, type, p, len, threaded) == Stored::Skipped) return p_value_end;
  TakeSpace(p_db, space);
  sdp_append_attr(p_rec, p_parent_attr, p_attr);
  return p_value_end;
}
}  // namespace

void sdp_append_attr(tSDP_DISC_REC* p_rec, tSDP_DISC_ATTR* p_parent, tSDP_DISC_ATTR* p_attr) {
  tSDP_DISC_ATTR* p_first = p_parent != nullptr ? p_parent->attr_value.p_sub_attr : p_rec->p_first_attr;
  if (p_first == nullptr) {
    if (p_parent != nullptr) {
      p_parent->attr_value.p_sub_attr = p_attr;
    } else {
      p_rec->p_first_attr = p_attr;
    }
    return;
  }
  tSDP_DISC_ATTR* p_last = p_first;
  while (p_last->p_next_attr != nullptr) p_last = p_last->p_next_attr;
  p_last->p_next_attr = p_attr;
}

UINT32 sdp_disc_attr_space(UINT32 len) {
  const UINT32 space = len <= 4 ? SDP_DISC_ATTR_BYTES : SDP_DISC_ATTR_BYTES + (len - 4);
  return (space + 3) & ~UINT32{3};
}

const UINT8* add_attr(const UINT8* p, const UINT8* p_end, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_REC* p_rec,
                      UINT16 attr_id, tSDP_DISC_ATTR* p_parent_attr, UINT8 nest_level) {
  return ParseAttr(p, p_end, p_db, p_rec, attr_id, p_parent_attr, nest_level, false);
}

const UINT8* save_attr_seq(tCONN_CB* p_ccb, const UINT8* p, const UINT8* p_msg_end) {
  if (p_ccb == nullptr || p_ccb->p_db == nullptr || p == nullptr || p_msg_end == nullptr || p >= p_msg_end) {
    return nullptr;
  }
  const bool threaded = p_ccb->threaded_rules;
  const UINT8 header = *p++;
  if ((header >> 3) != SDP_TYPE_SEQUENCE) {
    if (threaded) sdp_log(2, "SDP - Wrong type: 0x%02x in attr_rsp", header);
    return nullptr;
  }
  UINT32 seq_len = 0;
  p = sdpu_get_len_from_type(p, p_msg_end, header, &seq_len);
  if (p == nullptr || seq_len > static_cast<UINT32>(p_msg_end - p)) {
    if (threaded) sdp_log(2, "SDP - Bad len in attr_rsp %d", seq_len);
    return nullptr;
  }
  const UINT8* const p_seq_end = p + seq_len;
  tSDP_DISC_REC* p_rec = add_record(p_ccb->p_db, p_ccb->device_address);
  if (p_rec == nullptr) {
    if (threaded) sdp_log(2, "SDP - DB full");
    return nullptr;
  }
  while (p < p_seq_end) {
    const UINT8 id_header = *p++;
    UINT32 id_len = 0;
    p = sdpu_get_len_from_type(p, p_seq_end, id_header, &id_len);
    if (p == nullptr || (id_header >> 3) != SDP_TYPE_UINT || id_len != 2 ||
        static_cast<UINT32>(p_seq_end - p) < 2) {
      if (threaded) sdp_log(2, "SDP - Bad type: 0x%02x or len: %d in attr_rsp", id_header, id_len);
      return nullptr;
    }
    const UINT16 attr_id = static_cast<UINT16>(p[0] << 8 | p[1]);
    p = ParseAttr(p + 2, p_seq_end, p_ccb->p_db, p_rec, attr_id, nullptr, 0, threaded);
    if (p == nullptr) return nullptr;
  }
  return p_seq_end;
}
