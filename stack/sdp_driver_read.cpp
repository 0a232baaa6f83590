// The record read of a driver search. An attribute's 12-bit length is checked against the bytes
// the reply holds past its value offset, so a lying length copies nothing.
#include "stack/sdp_driver_read.h"

#include <cstring>

#include "stack/sdp_database.h"
#include "stack/sdp_driver_merge.h"
#include "stack/sdp_driver_request.h"
#include "stack/sdp_record_parser.h"
#include "stack/sdp_trace.h"

namespace {
constexpr UINT32 kCookieBytes = 8;

bool HasChildren(UINT8 type) { return type == SDP_TYPE_SEQUENCE || type == SDP_TYPE_ALTERNATIVE; }

// One read-attribute request; false (logged) when it fails or its reply is too short.
bool ReadAttribute(HANDLE driver, ULONGLONG cookie, SdpDriverReply* reply) {
  if (const DWORD error = sdp_driver_ioctl(driver, IOCTL_SDP_READ_ATTRIBUTE, SdpDriverInput().U64(cookie), reply);
      error != 0) {
    sdp_log(1, "SDP_IF - Read Attr IOCtl failed, Code: %d", error);
    return false;
  }
  if (reply->Length() < SDP_REPLY_ATTR_VALUE || reply->Status() != SDP_DRIVER_OK) {
    sdp_log(1, "SDP_IF - Read Attr failed, Code: %d", reply->Length() < SDP_REPLY_ATTR_VALUE ? SDP_STATUS_FAILED
                                                                                              : reply->Status());
    return false;
  }
  return true;
}
}  // namespace

BOOLEAN sdp_driver_read_attributes(HANDLE driver, ULONGLONG cookie, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_REC* p_rec,
                                   tSDP_DISC_ATTR* p_parent, int depth) {
  while (cookie != 0) {
    SdpDriverReply reply;
    if (!ReadAttribute(driver, cookie, &reply)) return FALSE;
    const UINT16 len_type = reply.U16(SDP_REPLY_ATTR_LEN_TYPE);
    const UINT8 type = SDP_DISC_ATTR_TYPE(len_type);
    const UINT32 len = SDP_DISC_ATTR_LEN(len_type);
    const bool sequence = HasChildren(type);
    const UINT32 value_room = reply.Length() - SDP_REPLY_ATTR_VALUE;
    if ((sequence && value_room < kCookieBytes) || (!sequence && len > value_room)) {
      // The driver claims more value than it returned.
      sdp_log(1, "SDP_IF - Read Attr failed, Code: %d", SDP_STATUS_FAILED);
      return FALSE;
    }
    // A sequence must find room for its whole length, as the Winsock parser asks, but takes
    // only the attribute itself; its children take their own.
    if (p_db->mem_free < sdp_disc_attr_space(len)) {
      sdp_log(2, "SDP - DB full 2");
      return FALSE;
    }
    const UINT32 space = sequence ? SDP_DISC_ATTR_BYTES : sdp_disc_attr_space(len);
    auto* p_attr = reinterpret_cast<tSDP_DISC_ATTR*>(p_db->p_free_mem);
    std::memset(p_attr, 0, space);
    p_attr->attr_id = reply.U16(SDP_REPLY_ATTR_ID);
    p_attr->attr_len_type = len_type;
    p_db->p_free_mem += space;
    p_db->mem_free -= space;
    if (!sequence) {
      std::memcpy(sdp_attr_value_bytes(p_attr), reply.Bytes(SDP_REPLY_ATTR_VALUE), len);
    } else if (depth + 1 >= SDP_DRIVER_MAX_ATTR_DEPTH) {
      sdp_log(1, "SDP app_sdp_if- attr nesting too deep: %d", depth + 1);
    } else if (!sdp_driver_read_attributes(driver, reply.U64(SDP_REPLY_ATTR_VALUE), p_db, p_rec, p_attr,
                                           depth + 1)) {
      return FALSE;
    }
    sdp_append_attr(p_rec, p_parent, p_attr);
    cookie = reply.U64(SDP_REPLY_NEXT_ATTR_COOKIE);
  }
  return TRUE;
}

BOOLEAN sdp_driver_read_records(HANDLE driver, UINT16 index, tSDP_DISCOVERY_DB* p_db, const BD_ADDR bda) {
  ULONGLONG previous = 0;
  // Records without attributes take no space, so their number is bounded on its own: no more
  // records than the database could hold.
  for (UINT32 budget = p_db->mem_size / SDP_DISC_REC_BYTES;; --budget) {
    if (budget == 0) {
      sdp_log(2, "SDP - DB full 0");
      return FALSE;
    }
    SdpDriverReply reply;
    const SdpDriverInput input = SdpDriverInput().U16(index).U64(previous);
    if (const DWORD error = sdp_driver_ioctl(driver, IOCTL_SDP_READ_NEXT_RECORD, input, &reply); error != 0) {
      sdp_log(1, "SDP_IF - Read Rec IOCtl failed, Code: %d", error);
      return FALSE;
    }
    if (reply.Length() < sizeof(UINT16) || reply.Status() != SDP_DRIVER_OK) {
      sdp_log(1, "SDP_IF - Read Rec failed, Code: %d", reply.Length() < sizeof(UINT16) ? SDP_STATUS_FAILED
                                                                                       : reply.Status());
      return FALSE;
    }
    const ULONGLONG record = reply.U64(SDP_REPLY_RECORD_COOKIE);
    if (record == 0) return TRUE;
    const ULONGLONG first_attr = reply.U64(SDP_REPLY_FIRST_ATTR_COOKIE);
    if (first_attr != 0) {
      const tSDP_DISCOVERY_DB before = *p_db;
      if (p_db->mem_free < SDP_DRIVER_MIN_RECORD_BYTES) {
        sdp_log(2, "SDP - DB full 0");
        return FALSE;
      }
      tSDP_DISC_REC* p_rec = add_record(p_db, bda);
      if (p_rec == nullptr || !sdp_driver_read_attributes(driver, first_attr, p_db, p_rec, nullptr, 0)) return FALSE;
      UINT8* const record_end = reinterpret_cast<UINT8*>(p_rec) + SDP_DRIVER_MIN_RECORD_BYTES;
      if (p_db->p_free_mem < record_end) {
        p_db->mem_free -= static_cast<UINT32>(record_end - p_db->p_free_mem);
        p_db->p_free_mem = record_end;
      }
      if (!sdp_driver_merge_duplicate(driver, p_db, before, p_rec, first_attr)) return FALSE;
    }
    previous = record;
  }
}

tSDP_DISC_REC* SDP_FindRecordWithAttribute(const tSDP_DISCOVERY_DB* p_db, UINT16 attr_id,
                                           const tSDP_DISC_REC* p_start_rec) {
  tSDP_DISC_REC* p_rec = p_start_rec != nullptr ? p_start_rec->p_next_rec
                         : p_db != nullptr      ? p_db->p_first_rec
                                                : nullptr;
  for (; p_rec != nullptr; p_rec = p_rec->p_next_rec) {
    if (SDP_FindAttributeInRec(p_rec, attr_id) != nullptr) return p_rec;
  }
  return nullptr;
}
