// The SDP discovery database: the caller's block of memory that a service discovery fills
// with the records of one device, and the data element constants its parser and queries use.
// Every structure is packed, with the sizes the database's users count on.
#pragma once

#include <cstddef>

#include "core/bt_types.h"

// Data element types (bits 7-3 of an element header).
inline constexpr UINT8 SDP_TYPE_NIL = 0;
inline constexpr UINT8 SDP_TYPE_UINT = 1;
inline constexpr UINT8 SDP_TYPE_INT = 2;
inline constexpr UINT8 SDP_TYPE_UUID = 3;
inline constexpr UINT8 SDP_TYPE_TEXT = 4;
inline constexpr UINT8 SDP_TYPE_BOOLEAN = 5;
inline constexpr UINT8 SDP_TYPE_SEQUENCE = 6;
inline constexpr UINT8 SDP_TYPE_ALTERNATIVE = 7;
inline constexpr UINT8 SDP_TYPE_URL = 8;

// Size indexes (bits 2-0 of an element header).
inline constexpr UINT8 SDP_SIZE_1 = 0;
inline constexpr UINT8 SDP_SIZE_2 = 1;
inline constexpr UINT8 SDP_SIZE_4 = 2;
inline constexpr UINT8 SDP_SIZE_8 = 3;
inline constexpr UINT8 SDP_SIZE_16 = 4;
inline constexpr UINT8 SDP_SIZE_IN_BYTE = 5;
inline constexpr UINT8 SDP_SIZE_IN_WORD = 6;
inline constexpr UINT8 SDP_SIZE_IN_LONG = 7;

// Attribute ids.
inline constexpr UINT16 SDP_ATTR_RECORD_HANDLE = 0x0000;
inline constexpr UINT16 SDP_ATTR_SERVICE_CLASS_LIST = 0x0001;
inline constexpr UINT16 SDP_ATTR_PROTOCOL_LIST = 0x0004;
inline constexpr UINT16 SDP_ATTR_LANGUAGE_BASE_LIST = 0x0006;
inline constexpr UINT16 SDP_ATTR_PROFILE_LIST = 0x0009;
inline constexpr UINT16 SDP_ATTR_ADDITIONAL_PROTOCOL_LISTS = 0x000D;
inline constexpr UINT16 SDP_ATTR_SERVICE_NAME = 0x0100;

// Protocol UUIDs on the base UUID.
inline constexpr UINT16 SDP_PROTOCOL_RFCOMM = 0x0003;
inline constexpr UINT16 SDP_PROTOCOL_OBEX = 0x0008;
inline constexpr UINT16 SDP_PROTOCOL_L2CAP = 0x0100;

inline constexpr UINT16 SDP_MAX_UUID_FILTERS = 32;
inline constexpr UINT16 SDP_MAX_ATTR_FILTERS = 32;
inline constexpr UINT16 SDP_PROTOCOL_MAX_PARAMS = 1;
// Sequences nested this deep (a top-level attribute value is depth 0) are skipped whole.
inline constexpr UINT8 SDP_MAX_NEST_LEVEL = 5;
// The widest value the 12-bit length of an attribute can hold.
inline constexpr UINT32 SDP_MAX_ATTR_VALUE_LEN = 0x0FFF;

// Completion statuses of a discovery.
inline constexpr UINT16 SDP_STATUS_OK = 0x0000;
inline constexpr UINT16 SDP_STATUS_NO_RECORD = 0xFFF0;
inline constexpr UINT16 SDP_STATUS_FAILED = 0xFFF3;

using tSDP_DISC_CMPL_CB = void(UINT16 status);

#pragma pack(push, 1)

// A UUID filter as the database stores it: tBT_UUID's length and its 16 value bytes.
struct tSDP_DB_UUID {
  UINT16 len;
  UINT8 value[LEN_UUID_128];
};
static_assert(sizeof(tSDP_DB_UUID) == 18);

struct t_sdp_disc_attr;

// An attribute's value: a number in host order, bytes in stream order (text, URL, long
// integers, 128-bit UUIDs; longer values run on past the 16 bytes shown here), or the first
// child of a sequence or alternative.
union tSDP_DISC_ATVAL {
  UINT8 u8;
  UINT16 u16;
  UINT32 u32;
  UINT8 array[16];
  t_sdp_disc_attr* p_sub_attr;
};

struct t_sdp_disc_attr {
  t_sdp_disc_attr* p_next_attr;
  UINT16 attr_id;
  UINT16 attr_len_type;  // type in bits 15-12, length in bits 11-0
  tSDP_DISC_ATVAL attr_value;
};
using tSDP_DISC_ATTR = t_sdp_disc_attr;
static_assert(sizeof(tSDP_DISC_ATTR) == 28);

struct t_sdp_disc_rec {
  tSDP_DISC_ATTR* p_first_attr;
  t_sdp_disc_rec* p_next_rec;
  UINT32 time_read;  // left zero
  BD_ADDR remote_bd_addr;
};
using tSDP_DISC_REC = t_sdp_disc_rec;
static_assert(sizeof(tSDP_DISC_REC) == 26);

struct tSDP_DISCOVERY_DB {
  UINT32 mem_size;  // bytes after the header
  UINT32 mem_free;
  tSDP_DISC_REC* p_first_rec;
  UINT16 num_uuid_filters;
  tSDP_DB_UUID uuid_filters[SDP_MAX_UUID_FILTERS];
  UINT16 num_attr_filters;
  UINT16 attr_filters[SDP_MAX_ATTR_FILTERS];
  UINT8* p_free_mem;
};
static_assert(sizeof(tSDP_DISCOVERY_DB) == 668);

// One protocol of a protocol descriptor list and its parameter (channel or PSM).
struct tSDP_PROTOCOL_ELEM {
  UINT16 protocol_uuid;
  UINT16 num_params;
  UINT16 params[SDP_PROTOCOL_MAX_PARAMS];
};
static_assert(sizeof(tSDP_PROTOCOL_ELEM) == 6);

#pragma pack(pop)

inline constexpr UINT32 SDP_DB_HEADER_BYTES = sizeof(tSDP_DISCOVERY_DB);
inline constexpr UINT32 SDP_DISC_REC_BYTES = sizeof(tSDP_DISC_REC);
inline constexpr UINT32 SDP_DISC_ATTR_BYTES = sizeof(tSDP_DISC_ATTR);

constexpr UINT8 SDP_DISC_ATTR_TYPE(UINT16 len_type) { return static_cast<UINT8>(len_type >> 12); }
constexpr UINT16 SDP_DISC_ATTR_LEN(UINT16 len_type) { return len_type & 0x0FFF; }

// The value bytes of an attribute, which may run past the struct into the database block.
inline UINT8* sdp_attr_value_bytes(tSDP_DISC_ATTR* p_attr) {
  return reinterpret_cast<UINT8*>(p_attr) + offsetof(tSDP_DISC_ATTR, attr_value);
}
inline const UINT8* sdp_attr_value_bytes(const tSDP_DISC_ATTR* p_attr) {
  return reinterpret_cast<const UINT8*>(p_attr) + offsetof(tSDP_DISC_ATTR, attr_value);
}
