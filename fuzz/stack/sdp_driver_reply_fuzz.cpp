// The driver search's record reader on arbitrary driver replies: the first two bytes size the
// discovery database, the rest are the replies the driver gives in turn, each a two-byte length
// and its bytes (the record and attribute requests take them as they come). Then every value
// stored is read, following only sequences' children.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stack/sdp_database.h"
#include "stack/sdp_driver_read.h"
#include "tests/stack/sdp_scripted_driver.h"

namespace {
constexpr BD_ADDR kDevice = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
constexpr size_t kLargestReply = 1029;  // one byte more than the reply buffer holds

unsigned Walk(const tSDP_DISC_ATTR* p_attr, int depth) {
  unsigned sum = 0;
  for (; p_attr != nullptr; p_attr = p_attr->p_next_attr) {
    const UINT8 type = SDP_DISC_ATTR_TYPE(p_attr->attr_len_type);
    const UINT16 len = SDP_DISC_ATTR_LEN(p_attr->attr_len_type);
    if (type == SDP_TYPE_SEQUENCE || type == SDP_TYPE_ALTERNATIVE) {
      if (depth < 16) sum += Walk(p_attr->attr_value.p_sub_attr, depth + 1);
      continue;
    }
    const UINT8* bytes = sdp_attr_value_bytes(p_attr);
    for (UINT16 i = 0; i < len; ++i) sum += bytes[i];
  }
  return sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static auto* driver = new sdp_test::ScopedScriptedDriver;
  driver->Driver().Clear();
  const UINT32 room = static_cast<UINT32>(data[0] << 8 | data[1]);
  std::vector<BYTE> block(SDP_DB_HEADER_BYTES + room);
  auto* p_db = reinterpret_cast<tSDP_DISCOVERY_DB*>(block.data());
  if (!SDP_InitDiscoveryDb(p_db, static_cast<UINT32>(block.size()), 0, nullptr, 0, nullptr)) return 0;
  for (size_t at = 2; at + 2 <= size;) {
    const size_t len = std::min<size_t>(static_cast<size_t>(data[at] << 8 | data[at + 1]) % kLargestReply, size - at - 2);
    driver->Driver().Add({0, std::vector<BYTE>(data + at + 2, data + at + 2 + len)});
    at += 2 + len;
  }
  sdp_driver_read_records(driver->Handle(), 0, p_db, kDevice);
  volatile unsigned sink = 0;
  for (const tSDP_DISC_REC* r = p_db->p_first_rec; r != nullptr; r = r->p_next_rec) {
    sink = sink + Walk(r->p_first_attr, 0);
  }
  (void)sink;
  return 0;
}
