// The local records, packed in creation order; each record's attribute array grows in steps
// of 8 before it would fill, and a failed growth leaves the record as it was.
#include "stack/sdp_local_db.h"

#include <array>
#include <cstring>
#include <new>

#include "stack/sdp_trace.h"
#include "stack/sdp_utils.h"

namespace {
std::mutex g_db_lock;  // constant-initialised: usable from load on

struct LocalDatabase {
  UINT16 num_records = 0;
  std::array<std::unique_ptr<tSDP_RECORD>, SDP_MAX_RECORDS> records;
};
LocalDatabase& Db() {
  static LocalDatabase* db = new LocalDatabase;  // outlives the static destructors of callers
  return *db;
}

std::unique_ptr<tSDP_ATTRIBUTE[]> NewAttributeArray(UINT16 entries) {
  return std::unique_ptr<tSDP_ATTRIBUTE[]>(new (std::nothrow) tSDP_ATTRIBUTE[entries]());
}

bool Grow(tSDP_RECORD* p_rec) {
  const auto capacity = static_cast<UINT16>(p_rec->max_attributes + SDP_ATTR_ARRAY_STEP);
  std::unique_ptr<tSDP_ATTRIBUTE[]> grown = NewAttributeArray(capacity);
  if (grown == nullptr) return false;
  for (UINT16 i = 0; i < p_rec->num_attributes; ++i) grown[i] = p_rec->attribute[i];
  p_rec->attribute = std::move(grown);
  p_rec->max_attributes = capacity;
  return true;
}

// A filter UUID as big-endian bytes, as the attribute values hold UUIDs.
UINT32 FilterBytes(const tSDP_DB_UUID& filter, UINT8* out) {
  if (filter.len == LEN_UUID_16 || filter.len == LEN_UUID_32) {
    UINT32 value = 0;
    std::memcpy(&value, filter.value, filter.len);  // host order in the filter
    for (UINT16 i = 0; i < filter.len; ++i) out[i] = static_cast<UINT8>(value >> (8 * (filter.len - 1 - i)));
    return filter.len;
  }
  if (filter.len != LEN_UUID_128) return 0;
  std::memcpy(out, filter.value, LEN_UUID_128);
  return LEN_UUID_128;
}

bool RecordHasUuid(const tSDP_RECORD* p_rec, const tSDP_DB_UUID& filter) {
  UINT8 uuid[LEN_UUID_128];
  const UINT32 uuid_len = FilterBytes(filter, uuid);
  if (uuid_len == 0) return false;
  for (UINT16 i = 0; i < p_rec->num_attributes; ++i) {
    const tSDP_ATTRIBUTE& a = p_rec->attribute[i];
    if (a.type == SDP_TYPE_UUID && sdpu_uuid_bytes_equal(a.value, a.len, uuid, uuid_len)) return true;
    if (a.type == SDP_TYPE_SEQUENCE && sdpu_seq_has_uuid(a.value, a.len, uuid, uuid_len, 0)) return true;
  }
  return false;
}
}  // namespace

std::mutex& sdp_db_lock() { return g_db_lock; }

tSDP_RECORD* sdp_db_find_record(UINT32 handle) {
  LocalDatabase& db = Db();
  for (UINT16 i = 0; i < db.num_records; ++i) {
    if (db.records[i]->record_handle == handle) return db.records[i].get();
  }
  return nullptr;
}

const tSDP_ATTRIBUTE* sdp_db_find_attr_in_range(const tSDP_RECORD* p_rec, UINT16 first_id, UINT16 last_id) {
  if (p_rec == nullptr) return nullptr;
  for (UINT16 i = 0; i < p_rec->num_attributes; ++i) {
    const tSDP_ATTRIBUTE& a = p_rec->attribute[i];
    if (a.id >= first_id && a.id <= last_id) return &a;
  }
  return nullptr;
}

tSDP_RECORD* sdp_db_find_record_with_uuids(const tSDP_RECORD* p_start, const tSDP_UUID_SEQ* p_uuid_list) {
  if (p_uuid_list == nullptr || p_uuid_list->num_uuids > SDP_MAX_UUID_FILTERS) return nullptr;
  LocalDatabase& db = Db();
  UINT16 i = 0;
  if (p_start != nullptr) {
    while (i < db.num_records && db.records[i].get() != p_start) ++i;
    ++i;  // past the start record; past the end when it is not one of ours
  }
  for (; i < db.num_records; ++i) {
    tSDP_RECORD* p_rec = db.records[i].get();
    bool all = true;
    for (UINT16 u = 0; all && u < p_uuid_list->num_uuids; ++u) all = RecordHasUuid(p_rec, p_uuid_list->uuid_entry[u]);
    if (all) return p_rec;
  }
  return nullptr;
}

UINT32 sdp_db_create_record() {
  UINT32 handle = 0;
  {
    std::lock_guard<std::mutex> hold(g_db_lock);
    LocalDatabase& db = Db();
    if (db.num_records >= SDP_MAX_RECORDS) return 0;
    auto p_rec = std::unique_ptr<tSDP_RECORD>(new (std::nothrow) tSDP_RECORD{});
    if (p_rec == nullptr) return 0;
    p_rec->attribute = NewAttributeArray(SDP_ATTR_ARRAY_STEP);
    if (p_rec->attribute == nullptr) return 0;
    p_rec->max_attributes = SDP_ATTR_ARRAY_STEP;
    handle = db.num_records == 0 ? SDP_FIRST_LOCAL_HANDLE : db.records[db.num_records - 1]->record_handle + 1;
    p_rec->record_handle = handle;
    db.records[db.num_records++] = std::move(p_rec);
  }
  const UINT8 handle_bytes[4] = {static_cast<UINT8>(handle >> 24), static_cast<UINT8>(handle >> 16),
                                 static_cast<UINT8>(handle >> 8), static_cast<UINT8>(handle)};
  sdp_db_add_attribute(handle, SDP_ATTR_RECORD_HANDLE, SDP_TYPE_UINT, sizeof handle_bytes, handle_bytes);
  return handle;
}

bool sdp_db_delete_record(UINT32 handle) {
  std::lock_guard<std::mutex> hold(g_db_lock);
  LocalDatabase& db = Db();
  for (UINT16 i = 0; i < db.num_records; ++i) {
    if (db.records[i]->record_handle != handle) continue;
    for (UINT16 j = i; j + 1 < db.num_records; ++j) db.records[j] = std::move(db.records[j + 1]);
    db.records[--db.num_records].reset();
    return true;
  }
  return false;
}

void sdp_db_clear() {
  std::lock_guard<std::mutex> hold(g_db_lock);
  LocalDatabase& db = Db();
  for (auto& r : db.records) r.reset();
  db.num_records = 0;
}

bool sdp_db_add_attribute(UINT32 handle, UINT16 attr_id, UINT8 attr_type, UINT32 attr_len, const UINT8* p_val) {
  if (p_val == nullptr && attr_len > 0) return false;
  if (attr_len >= SDP_MAX_ATTR_LEN) {
    sdp_log(5, "SDP_AddAttribute: attr_len:%d too long. truncate to SDP_MAX_ATTR_LEN(%d)", attr_len,
            SDP_MAX_ATTR_LEN);
    attr_len = SDP_MAX_ATTR_LEN;
  }
  std::lock_guard<std::mutex> hold(g_db_lock);
  tSDP_RECORD* p_rec = sdp_db_find_record(handle);
  if (p_rec == nullptr) return false;
  UINT16 at = 0;
  while (at < p_rec->num_attributes && p_rec->attribute[at].id < attr_id) ++at;
  const bool replaces = at < p_rec->num_attributes && p_rec->attribute[at].id == attr_id;
  if (!replaces) {
    if (p_rec->num_attributes >= SDP_MAX_REC_ATTR) return false;
    if (p_rec->num_attributes + 1 >= p_rec->max_attributes - 1 && !Grow(p_rec)) return false;
    for (UINT16 i = p_rec->num_attributes; i > at; --i) p_rec->attribute[i] = p_rec->attribute[i - 1];
    ++p_rec->num_attributes;
  }
  tSDP_ATTRIBUTE& entry = p_rec->attribute[at];
  entry.id = attr_id;
  entry.type = attr_type;
  entry.len = attr_len;
  std::memset(entry.value, 0, sizeof entry.value);
  if (attr_len > 0) std::memcpy(entry.value, p_val, attr_len);
  return true;
}

bool sdp_db_delete_attribute(UINT32 handle, UINT16 attr_id) {
  std::lock_guard<std::mutex> hold(g_db_lock);
  tSDP_RECORD* p_rec = sdp_db_find_record(handle);
  if (p_rec == nullptr) return false;
  for (UINT16 i = 0; i < p_rec->num_attributes; ++i) {
    if (p_rec->attribute[i].id != attr_id) continue;
    for (UINT16 j = i; j + 1 < p_rec->num_attributes; ++j) p_rec->attribute[j] = p_rec->attribute[j + 1];
    p_rec->attribute[--p_rec->num_attributes] = tSDP_ATTRIBUTE{};
    return true;
  }
  return false;
}
