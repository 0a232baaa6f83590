// Finding and resolving a duplicate of the record just read. Sizes are the distances the
// records take in the database block, which grows in list order.
#include "stack/sdp_driver_merge.h"

#include <algorithm>
#include <cstring>

#include "stack/sdp_database.h"
#include "stack/sdp_driver_read.h"
#include "stack/sdp_trace.h"

namespace {
constexpr UINT16 kNameBytesCompared = 100;

UINT8 TypeOf(const tSDP_DISC_ATTR* a) { return SDP_DISC_ATTR_TYPE(a->attr_len_type); }
UINT16 LengthOf(const tSDP_DISC_ATTR* a) { return SDP_DISC_ATTR_LEN(a->attr_len_type); }

const tSDP_DISC_ATTR* RecordHandle(const tSDP_DISC_REC* p_rec) {
  const tSDP_DISC_ATTR* a = SDP_FindAttributeInRec(p_rec, SDP_ATTR_RECORD_HANDLE);
  return a != nullptr && TypeOf(a) == SDP_TYPE_UINT && LengthOf(a) == 4 ? a : nullptr;
}

const tSDP_DISC_ATTR* FirstServiceClass(const tSDP_DISC_REC* p_rec) {
  const tSDP_DISC_ATTR* list = SDP_FindAttributeInRec(p_rec, SDP_ATTR_SERVICE_CLASS_LIST);
  if (list == nullptr || TypeOf(list) != SDP_TYPE_SEQUENCE) return nullptr;
  const tSDP_DISC_ATTR* first = list->attr_value.p_sub_attr;
  return first != nullptr && TypeOf(first) == SDP_TYPE_UUID ? first : nullptr;
}

bool SameValue(const tSDP_DISC_ATTR* a, const tSDP_DISC_ATTR* b, UINT16 most) {
  if (LengthOf(a) != LengthOf(b)) return false;
  const UINT16 n = std::min(LengthOf(a), most);
  return std::memcmp(sdp_attr_value_bytes(a), sdp_attr_value_bytes(b), n) == 0;
}

bool IsDuplicate(const tSDP_DISC_REC* p_old, const tSDP_DISC_REC* p_new) {
  const tSDP_DISC_ATTR* old_handle = RecordHandle(p_old);
  if (old_handle != nullptr && old_handle->attr_value.u32 == RecordHandle(p_new)->attr_value.u32) return true;
  const tSDP_DISC_ATTR* old_class = FirstServiceClass(p_old);
  const tSDP_DISC_ATTR* new_class = FirstServiceClass(p_new);
  if (old_class == nullptr || new_class == nullptr || !SameValue(old_class, new_class, LEN_UUID_128)) return false;
  const tSDP_DISC_ATTR* old_name = SDP_FindAttributeInRec(p_old, SDP_ATTR_SERVICE_NAME);
  const tSDP_DISC_ATTR* new_name = SDP_FindAttributeInRec(p_new, SDP_ATTR_SERVICE_NAME);
  return old_name != nullptr && new_name != nullptr && SameValue(old_name, new_name, kNameBytesCompared);
}

// The links are packed fields: changed in place, never through pointers to them.
void Unlink(tSDP_DISCOVERY_DB* p_db, const tSDP_DISC_REC* p_rec) {
  if (p_db->p_first_rec == p_rec) {
    p_db->p_first_rec = p_rec->p_next_rec;
    return;
  }
  for (tSDP_DISC_REC* p = p_db->p_first_rec; p != nullptr; p = p->p_next_rec) {
    if (p->p_next_rec == p_rec) {
      p->p_next_rec = p_rec->p_next_rec;
      return;
    }
  }
}
}  // namespace

BOOLEAN sdp_driver_merge_duplicate(HANDLE driver, tSDP_DISCOVERY_DB* p_db, const tSDP_DISCOVERY_DB& before,
                                   tSDP_DISC_REC* p_new, ULONGLONG first_attr_cookie) {
  if (RecordHandle(p_new) == nullptr) return TRUE;
  tSDP_DISC_REC* p_old = p_db->p_first_rec;
  while (p_old != nullptr && p_old != p_new && !IsDuplicate(p_old, p_new)) p_old = p_old->p_next_rec;
  if (p_old == nullptr || p_old == p_new) return TRUE;

  const UINT32 new_size = before.mem_free - p_db->mem_free;
  auto* const old_start = reinterpret_cast<UINT8*>(p_old);
  UINT8* const old_end = p_old->p_next_rec != p_new ? reinterpret_cast<UINT8*>(p_old->p_next_rec) : before.p_free_mem;
  const UINT32 old_size = old_end > old_start ? static_cast<UINT32>(old_end - old_start) : 0;
  if (new_size > old_size && new_size > SDP_DRIVER_DUPLICATE_REPLACE_BYTES) {
    Unlink(p_db, p_old);
    sdp_log(5, "Got duplicate that doesn't fit, removed old record. Old Size: %d, New size: %d", old_size, new_size);
    return TRUE;
  }

  // Read the service again into the old record's own place, then give the new one back.
  UINT8* const new_end = p_db->p_free_mem;
  const UINT32 handle = RecordHandle(p_new)->attr_value.u32;
  UINT8* const area = old_start + SDP_DISC_REC_BYTES;
  const UINT32 area_size = old_size > SDP_DISC_REC_BYTES ? old_size - SDP_DISC_REC_BYTES : 0;
  std::memset(area, 0, area_size);
  p_old->p_first_attr = nullptr;
  p_db->p_free_mem = area;
  p_db->mem_free = area_size;
  const BOOLEAN reread = sdp_driver_read_attributes(driver, first_attr_cookie, p_db, p_old, nullptr, 0);
  // Only the memory fields go back: the filters may carry the caller's abort mark meanwhile.
  p_db->mem_free = before.mem_free;
  p_db->p_free_mem = before.p_free_mem;
  Unlink(p_db, p_new);
  std::memset(p_new, 0, static_cast<size_t>(new_end - reinterpret_cast<UINT8*>(p_new)));
  if (reread) sdp_log(5, "Got duplicate that fit, replaced old record. Handle: 0x%x", handle);
  return reread;
}
