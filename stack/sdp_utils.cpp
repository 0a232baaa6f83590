// Data element helpers. Every read is checked against the end of the data it was given.
#include "stack/sdp_utils.h"

#include <cstring>

#include "platform/debug/debug_output.h"
#include "platform/text/format.h"
#include "stack/sdp_local_db.h"

namespace {
// Reads and writes SDP data elements and compares UUIDs. sdpu_get_len_from_type decodes the length
// behind a header byte and leaves it to the caller to check that the value fits, as
// sdpu_seq_has_uuid does while walking nested sequences. The comparisons differ in strictness: two
// demand equal lengths, while sdpu_uuid_bytes_equal also matches a short UUID with its base UUID
// form. The writers measure their output before storing a byte and return null when it does not
// fit.
constexpr UINT8 kBaseUuid[LEN_UUID_128] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
// A search started at depth 0 reads sequences down to depth 3; a deeper one counts as holding no
// match, and its siblings are still searched.
constexpr int kSeqHasUuidMaxDepth = 3;

// A 2- or 4-byte UUID placed on the base UUID.
void OnBaseUuid(const UINT8* p, UINT32 len, UINT8* out) {
  std::memcpy(out, kBaseUuid, LEN_UUID_128);
  // Two bytes land at offset 2 and four at offset 0, so 01 00 becomes 00 00 01 00 followed by the
  // base tail.
  std::memcpy(out + (LEN_UUID_32 - len), p, len);
}

bool IsUuidLength(UINT32 len) { return len == LEN_UUID_16 || len == LEN_UUID_32 || len == LEN_UUID_128; }

// Writes without a room check, so the caller must have measured first. A length other than 2 or 4
// is written as 16 bytes, the same choice UuidElementBytes makes.
UINT8* PutUuid(UINT8* p, const tBT_UUID& uuid) {
  switch (uuid.len) {
    case LEN_UUID_16:
      *p++ = (SDP_TYPE_UUID << 3) | SDP_SIZE_2;
      *p++ = static_cast<UINT8>(uuid.uu.uuid16 >> 8);
      *p++ = static_cast<UINT8>(uuid.uu.uuid16);
      return p;
    case LEN_UUID_32:
      *p++ = (SDP_TYPE_UUID << 3) | SDP_SIZE_4;
      for (int shift = 24; shift >= 0; shift -= 8) *p++ = static_cast<UINT8>(uuid.uu.uuid32 >> shift);
      return p;
    default:
      *p++ = (SDP_TYPE_UUID << 3) | SDP_SIZE_16;
      std::memcpy(p, uuid.uu.uuid128, LEN_UUID_128);
      return p + LEN_UUID_128;
  }
}

// The size index of a value of 1, 2, 4, 8 or 16 bytes; -1 for any other length.
int FixedSizeIndex(UINT32 len) {
  for (int index = SDP_SIZE_1; index <= SDP_SIZE_16; ++index) {
    if (len == (1u << index)) return index;
  }
  return -1;
}

// Must agree with PutUuid (3, 5 or 17 bytes), because both the length byte and the room check of
// sdpu_write_uuid_sequence rest on it.
UINT32 UuidElementBytes(const tBT_UUID& uuid) {
  return 1 + (uuid.len == LEN_UUID_16 ? 2u : uuid.len == LEN_UUID_32 ? 4u : 16u);
}
}  // namespace

const UINT8* sdpu_get_len_from_type(const UINT8* p, const UINT8* p_end, UINT8 type, UINT32* p_len) {
  // p may equal p_end: a fixed-size header at the very end still reports its length, with no bytes
  // left for the value.
  if (p == nullptr || p_end == nullptr || p_len == nullptr || p > p_end) return nullptr;
  const UINT8 size_index = type & 0x07;
  // Nil has no value, yet its size index 0 would otherwise read as one byte.
  if (type == 0) {
    *p_len = 0;
    return p;
  }
  if (size_index <= SDP_SIZE_16) {
    *p_len = 1u << size_index;
    return p;
  }
  // Indexes 5, 6 and 7 mean 1, 2 and 4 big-endian length bytes; after header 0x36, the bytes 01 2C
  // give 300.
  const size_t length_bytes = size_t{1} << (size_index - SDP_SIZE_IN_BYTE);
  if (static_cast<size_t>(p_end - p) < length_bytes) return nullptr;
  UINT32 len = 0;
  for (size_t i = 0; i < length_bytes; ++i) len = len << 8 | p[i];
  *p_len = len;
  return p + length_bytes;
}

// The first four bytes are left untested, since they carry the short UUID; the caller decides
// whether it needs 16 or 32 bits.
BOOLEAN sdpu_is_base_uuid(const UINT8* p_uuid) {
  return p_uuid != nullptr && std::memcmp(p_uuid + 4, kBaseUuid + 4, LEN_UUID_128 - 4) == 0;
}

BOOLEAN sdpu_compare_uuid_with_attr(const tBT_UUID* p_btuuid, const tSDP_DISC_ATTR* p_attr) {
  if (p_btuuid == nullptr || p_attr == nullptr) return FALSE;
  const UINT16 attr_len = SDP_DISC_ATTR_LEN(p_attr->attr_len_type);
  if (SDP_DISC_ATTR_TYPE(p_attr->attr_len_type) != SDP_TYPE_UUID || attr_len != p_btuuid->len) return FALSE;
  // Short UUIDs are compared as host-order numbers and leave a debug line whether or not they
  // match; 128-bit ones are compared as stream bytes.
  if (attr_len == LEN_UUID_16 || attr_len == LEN_UUID_32) {
    const UINT32 value = attr_len == LEN_UUID_16 ? p_attr->attr_value.u16 : p_attr->attr_value.u32;
    OutputDebugStringA(zel::text::FormatA("UUID in SDP = 0x%x\n", value).c_str());
    return attr_len == LEN_UUID_16 ? value == p_btuuid->uu.uuid16 : value == p_btuuid->uu.uuid32;
  }
  return attr_len == LEN_UUID_128 &&
         std::memcmp(sdp_attr_value_bytes(p_attr), p_btuuid->uu.uuid128, LEN_UUID_128) == 0;
}

// A 16-bit UUID does not equal its own 128-bit form here, and equal lengths other than 2, 4 and 16
// give FALSE.
BOOLEAN sdpu_uuid_equal(const tBT_UUID* p_first, const tBT_UUID* p_second) {
  if (p_first == nullptr || p_second == nullptr || p_first->len != p_second->len) return FALSE;
  switch (p_first->len) {
    case LEN_UUID_16: return p_first->uu.uuid16 == p_second->uu.uuid16;
    case LEN_UUID_32: return p_first->uu.uuid32 == p_second->uu.uuid32;
    case LEN_UUID_128: return std::memcmp(p_first->uu.uuid128, p_second->uu.uuid128, LEN_UUID_128) == 0;
    default: return FALSE;
  }
}

BOOLEAN sdpu_uuid_bytes_equal(const UINT8* p_first, UINT32 first_len, const UINT8* p_second, UINT32 second_len) {
  if (p_first == nullptr || p_second == nullptr || !IsUuidLength(first_len) || !IsUuidLength(second_len)) {
    return FALSE;
  }
  if (first_len == second_len) return std::memcmp(p_first, p_second, first_len) == 0;
  // The longer form matches when its upper half is zero: 00 00 01 00 equals 01 00.
  if (first_len == LEN_UUID_32 && second_len == LEN_UUID_16) {
    return p_first[0] == 0 && p_first[1] == 0 && std::memcmp(p_first + 2, p_second, 2) == 0;
  }
  if (first_len == LEN_UUID_16 && second_len == LEN_UUID_32) {
    return p_second[0] == 0 && p_second[1] == 0 && std::memcmp(p_second + 2, p_first, 2) == 0;
  }
  // Only pairs with exactly one 128-bit side get this far, so the short side is widened before
  // comparing.
  UINT8 first[LEN_UUID_128];
  UINT8 second[LEN_UUID_128];
  if (first_len == LEN_UUID_128) {
    std::memcpy(first, p_first, LEN_UUID_128);
  } else {
    OnBaseUuid(p_first, first_len, first);
  }
  if (second_len == LEN_UUID_128) {
    std::memcpy(second, p_second, LEN_UUID_128);
  } else {
    OnBaseUuid(p_second, second_len, second);
  }
  return std::memcmp(first, second, LEN_UUID_128) == 0;
}

BOOLEAN sdpu_seq_has_uuid(const UINT8* p, UINT32 len, const UINT8* p_uuid, UINT32 uuid_len, int depth) {
  if (p == nullptr || depth > kSeqHasUuidMaxDepth) return FALSE;
  const UINT8* const p_end = p + len;
  while (p < p_end) {
    const UINT8 header = *p++;
    UINT32 value_len = 0;
    p = sdpu_get_len_from_type(p, p_end, header, &value_len);
    // A length running past the data ends the search of this sequence; a match ahead of it has
    // already returned TRUE.
    if (p == nullptr || value_len > static_cast<UINT32>(p_end - p)) return FALSE;
    const UINT8 type = header >> 3;
    if (type == SDP_TYPE_UUID && sdpu_uuid_bytes_equal(p, value_len, p_uuid, uuid_len)) return TRUE;
    // An alternative is stepped over without looking inside.
    if (type == SDP_TYPE_SEQUENCE && sdpu_seq_has_uuid(p, value_len, p_uuid, uuid_len, depth + 1)) return TRUE;
    p += value_len;
  }
  return FALSE;
}

UINT8* sdpu_write_uuid_sequence(UINT8* p_out, const UINT8* p_out_end, UINT16 num_uuids, const tBT_UUID* p_uuid_list) {
  if (p_out == nullptr || p_out_end == nullptr || (num_uuids > 0 && p_uuid_list == nullptr)) return nullptr;
  UINT32 body = 0;
  for (UINT16 i = 0; i < num_uuids; ++i) body += UuidElementBytes(p_uuid_list[i]);
  // The size has one length byte, so 85 16-bit UUIDs (255 bytes) fit and 86 do not. The order of
  // the two pointers is tested before their difference is cast to unsigned.
  if (body > 0xFF || p_out_end < p_out || static_cast<size_t>(p_out_end - p_out) < body + 2) return nullptr;
  UINT8* p = p_out;
  *p++ = (SDP_TYPE_SEQUENCE << 3) | SDP_SIZE_IN_BYTE;
  *p++ = static_cast<UINT8>(body);
  for (UINT16 i = 0; i < num_uuids; ++i) p = PutUuid(p, p_uuid_list[i]);
  return p;
}

UINT8* sdpu_write_attr_id_sequence(UINT8* p_out, const UINT8* p_out_end, const UINT16* p_attr_list, UINT16 num_attr) {
  if (p_out == nullptr || p_out_end == nullptr || p_out_end < p_out) return nullptr;
  const size_t room = static_cast<size_t>(p_out_end - p_out);
  UINT8* p = p_out;
  // A null list asks for the whole range and ignores num_attr; a given list with num_attr 0 yields
  // an empty sequence instead.
  if (p_attr_list == nullptr) {
    constexpr UINT8 kWholeRange[] = {0x35, 0x05, 0x0A, 0x00, 0x00, 0xFF, 0xFF};
    if (room < sizeof(kWholeRange)) return nullptr;
    std::memcpy(p, kWholeRange, sizeof(kWholeRange));
    return p + sizeof(kWholeRange);
  }
  const UINT32 body = 3u * num_attr;
  // 85 ids make 255 bytes and a 2-byte header; 86 make 258, which needs the word form, 36 01 02.
  const UINT32 header = body > 0xFF ? 3 : 2;
  if (room < header + body) return nullptr;
  if (body > 0xFF) {
    *p++ = (SDP_TYPE_SEQUENCE << 3) | SDP_SIZE_IN_WORD;
    *p++ = static_cast<UINT8>(body >> 8);
  } else {
    *p++ = (SDP_TYPE_SEQUENCE << 3) | SDP_SIZE_IN_BYTE;
  }
  *p++ = static_cast<UINT8>(body);
  for (UINT16 i = 0; i < num_attr; ++i) {
    *p++ = (SDP_TYPE_UINT << 3) | SDP_SIZE_2;
    *p++ = static_cast<UINT8>(p_attr_list[i] >> 8);
    *p++ = static_cast<UINT8>(p_attr_list[i]);
  }
  return p;
}

UINT8* sdpu_write_attr_entry(UINT8* p_out, const UINT8* p_out_end, const tSDP_ATTRIBUTE* p_attr) {
  // Local values hold at most 496 bytes, so a two-byte length is the widest needed.
  if (p_out == nullptr || p_out_end == nullptr || p_attr == nullptr || p_out_end < p_out ||
      p_attr->len > SDP_MAX_ATTR_LEN) {
    return nullptr;
  }
  const UINT32 len = p_attr->len;
  const bool counted = p_attr->type == SDP_TYPE_TEXT || p_attr->type == SDP_TYPE_SEQUENCE ||
                       p_attr->type == SDP_TYPE_ALTERNATIVE || p_attr->type == SDP_TYPE_URL;
  const int fixed_index = counted ? -1 : FixedSizeIndex(len);
  const size_t header_len = fixed_index >= 0 ? 1 : len > 0xFF ? 3 : 2;
  if (static_cast<size_t>(p_out_end - p_out) < 3 + header_len + len) return nullptr;
  UINT8* p = p_out;
  *p++ = (SDP_TYPE_UINT << 3) | SDP_SIZE_2;
  *p++ = static_cast<UINT8>(p_attr->id >> 8);
  *p++ = static_cast<UINT8>(p_attr->id);
  const auto type_bits = static_cast<UINT8>(p_attr->type << 3);
  if (fixed_index >= 0) {
    *p++ = static_cast<UINT8>(type_bits | fixed_index);
  } else if (len > 0xFF) {
    *p++ = type_bits | SDP_SIZE_IN_WORD;
    *p++ = static_cast<UINT8>(len >> 8);
    *p++ = static_cast<UINT8>(len);
  } else {
    *p++ = type_bits | SDP_SIZE_IN_BYTE;
    *p++ = static_cast<UINT8>(len);
  }
  if (len > 0) std::memcpy(p, p_attr->value, len);
  return p + len;
}

tSDP_DB_UUID sdpu_uuid_to_filter(const tBT_UUID& uuid) {
  tSDP_DB_UUID filter{};
  filter.len = uuid.len;
  // Copies the union as it lies in memory, so a 16- or 32-bit value stays in host order and does
  // not suit sdpu_uuid_bytes_equal, which expects stream order.
  std::memcpy(filter.value, &uuid.uu, LEN_UUID_128);
  return filter;
}
