// The SDP record parser on arbitrary bytes: the first two bytes size the discovery database
// (so full databases are reached), the rest are records one after another as a lookup returns
// them. Then every query runs over what was stored, and the raw UUID search over the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "stack/sdp_database.h"
#include "stack/sdp_record_parser.h"
#include "stack/sdp_utils.h"

namespace {
constexpr BD_ADDR kDevice = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};

// Reads every value the database holds, following only sequences' children.
unsigned WalkAttributes(const tSDP_DISC_ATTR* p_attr, int depth) {
  unsigned sum = 0;
  for (; p_attr != nullptr; p_attr = p_attr->p_next_attr) {
    const UINT8 type = SDP_DISC_ATTR_TYPE(p_attr->attr_len_type);
    const UINT16 len = SDP_DISC_ATTR_LEN(p_attr->attr_len_type);
    if (type == SDP_TYPE_SEQUENCE || type == SDP_TYPE_ALTERNATIVE) {
      // Sequences at depth 16 are passed over without reading their children, which bounds the
      // recursion however deeply the input nests.
      if (depth < 16) sum += WalkAttributes(p_attr->attr_value.p_sub_attr, depth + 1);
    } else if (type == SDP_TYPE_TEXT || type == SDP_TYPE_URL || len > 4) {
      const UINT8* bytes = sdp_attr_value_bytes(p_attr);
      for (UINT16 i = 0; i < len; ++i) sum += bytes[i];
    } else {
      sum += p_attr->attr_value.u32;
    }
  }
  return sum;
}

// Fills just the union member that matches len. For the 128-bit form the low byte of value is
// repeated through all sixteen bytes.
tBT_UUID Uuid(UINT16 len, UINT32 value) {
  tBT_UUID u{};
  u.len = len;
  if (len == LEN_UUID_16) u.uu.uuid16 = static_cast<UINT16>(value);
  if (len == LEN_UUID_32) u.uu.uuid32 = value;
  if (len == LEN_UUID_128) std::memset(u.uu.uuid128, static_cast<int>(value), LEN_UUID_128);
  return u;
}

void RunQueries(tSDP_DISCOVERY_DB* p_db) {
  // Being volatile, the sink forces the results to be stored, so the compiler can't discard the
  // walks and queries as unused.
  volatile unsigned sink = 0;
  for (const tSDP_DISC_REC* r = p_db->p_first_rec; r != nullptr; r = r->p_next_rec) {
    sink = sink + WalkAttributes(r->p_first_attr, 0);
    tSDP_PROTOCOL_ELEM elem{};
    UINT16 version = 0;
    sink = sink + SDP_FindProtocolInList(SDP_FindAttributeInRec(r, SDP_ATTR_PROTOCOL_LIST), SDP_PROTOCOL_RFCOMM, &elem);
    sink = sink + SDP_FindAdditionalProtocolInRec(r, SDP_PROTOCOL_L2CAP, &elem);
    sink = sink + SDP_GetProfileVersionInRec(r, 0x1108, &version);
  }
  // One search per UUID width. The 32-bit value is 0x1105 with a higher bit set, so cutting it to
  // 16 bits would confuse it with the first.
  for (const tBT_UUID& u : {Uuid(LEN_UUID_16, 0x1105), Uuid(LEN_UUID_32, 0x00011105), Uuid(LEN_UUID_128, 0)}) {
    // Each hit is passed back as the starting point for the next search, so the loop ends only if
    // the search moves on past the record it is given.
    for (const tSDP_DISC_REC* r = SDP_FindServiceUUIDInDb(p_db, &u, nullptr); r != nullptr;
         r = SDP_FindServiceUUIDInDb(p_db, &u, r)) {
      sink = sink + 1;
    }
  }
  sink = sink + (SDP_FindService16InDb(p_db, 0x1108, nullptr) != nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte is the high one: 0x01 0x00 leaves 256 bytes after the header, and the largest
  // room is 65535.
  const UINT32 room = static_cast<UINT32>(data[0] << 8 | data[1]);
  // The vector owns the database. p_db and the records reached from it point into this block, so
  // it must not be resized while they are in use.
  std::vector<BYTE> block(SDP_DB_HEADER_BYTES + room);
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  if (!SDP_InitDiscoveryDb(p_db, static_cast<UINT32>(block.size()), 0, nullptr, 0, nullptr)) return 0;

  tCONN_CB ccb{};
  std::memcpy(ccb.device_address, kDevice, BD_ADDR_LEN);
  ccb.p_db = p_db;
  const UINT8* p = data + 2;
  const UINT8* const end = data + size;
  // The parser returns where the next record starts, or null to stop. Records stored before a stop
  // stay in the database and are still queried below.
  while (p < end) {
    const UINT8* next = save_attr_seq(&ccb, p, end);
    if (next == nullptr) break;
    p = next;
  }
  RunQueries(p_db);
  // The UUID is given high byte first, as SDP sends it. With a two-byte input the search gets a
  // length of zero.
  const UINT8 uuid[2] = {0x11, 0x05};
  volatile BOOLEAN found = sdpu_seq_has_uuid(data + 2, static_cast<UINT32>(size - 2), uuid, 2, 0);
  (void)found;
  return 0;
}
