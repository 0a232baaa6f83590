// Record life cycle and single attributes on either back end.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/sdp_driver_request.h"
#include "stack/sdp_if.h"
#include "stack/sdp_local_db.h"
#include "stack/sdp_local_publish.h"
#include "stack/sdp_search_slots.h"
#include "stack/sdp_trace.h"

namespace {
// The security record of the SDP server in the driver client's service table.
constexpr UINT8 kSdpServerSecurityId = 0;

bool IsDriverRecord(UINT32 handle) { return handle < SDP_FIRST_LOCAL_HANDLE; }

UINT32 DriverCreateRecord(const tBT_UUID* p_uuid) {
  SdpDriverInput input;
  input.U8(p_uuid != nullptr ? 1 : 0).U16(p_uuid != nullptr ? p_uuid->len : 0);
  if (p_uuid != nullptr) {
    input.Raw(reinterpret_cast<const UINT8*>(&p_uuid->uu), LEN_UUID_128);  // as the database keeps it
  } else {
    input.Zeros(LEN_UUID_128);
  }
  SdpDriverReply reply;
  if (const DWORD error = sdp_driver_ioctl(btm_if_driver_handle(), IOCTL_SDP_CREATE_RECORD, input, &reply);
      error != 0) {
    sdp_log(2, "SDP_IF - CreateRec IOCtl failed, Code: %d", error);
    return 0;
  }
  const UINT32 handle = reply.U32(SDP_REPLY_RECORD_HANDLE);
  // A handle in the local range would be taken for a local record.
  if (reply.Status() != SDP_DRIVER_OK || handle == 0 || !IsDriverRecord(handle)) {
    sdp_log(2, "SDP_IF - CreateRec failed");
    return 0;
  }
  return handle;
}

bool DeleteLocalRecord(UINT32 handle) {
  _SDP_SetRecord(handle, SDP_SET_RECORD_WITHDRAW, 0);
  return sdp_db_delete_record(handle);
}

// Handles of every local record, oldest first.
std::vector<UINT32> LocalHandles() {
  std::vector<UINT32> handles;
  std::lock_guard<std::mutex> hold(sdp_db_lock());
  tSDP_UUID_SEQ none{};
  for (const tSDP_RECORD* p = sdp_db_find_record_with_uuids(nullptr, &none); p != nullptr;
       p = sdp_db_find_record_with_uuids(p, &none)) {
    handles.push_back(p->record_handle);
  }
  return handles;
}
}  // namespace

void SDP_Init() {
  sdp_db_clear();
  sdp_slots_clear();
  if (!BTM_SetSecurityLevel(kSdpServerSecurityId)) sdp_log(1, "Security Registration failed");
}

UINT8 SDP_SetTraceLevel(UINT8 new_level) {
  sdp_set_trace_level(new_level);
  const HANDLE driver = btm_if_driver_handle();
  if (driver != INVALID_HANDLE_VALUE && driver != nullptr) {
    SdpDriverReply reply;
    if (const DWORD error = sdp_driver_ioctl(driver, IOCTL_SDP_SET_TRACE_LEVEL, SdpDriverInput().U8(new_level), &reply);
        error != 0) {
      sdp_log(2, "SDP_IF - SDP_SetTraceLevel IOCtl failed, Code: %d", error);
    }
  }
  return new_level;
}

UINT32 SDP_CreateRecord() {
  if (!IsMsDeviceUp()) {
    BTM_IsQntrDeviceUp();
    return DriverCreateRecord(nullptr);
  }
  return sdp_db_create_record();
}

UINT32 SDP_CreateRecordWithUuid(const tBT_UUID* p_uuid) {
  if (p_uuid == nullptr) return 0;
  return DriverCreateRecord(p_uuid);
}

BOOLEAN SDP_DeleteRecord(UINT32 handle) {
  if (handle == 0 && btm_if_on_ms_stack()) {
    bool all = true;
    for (UINT32 local : LocalHandles()) all = DeleteLocalRecord(local) && all;
    return all;
  }
  if (IsDriverRecord(handle)) {
    return sdp_driver_record_request("SDP_DeleteRecord", IOCTL_SDP_DELETE_RECORD, SdpDriverInput().U32(handle));
  }
  return DeleteLocalRecord(handle);
}

BOOLEAN SDP_PublishRecord(UINT32 handle, UINT32 service_bits) {
  if (IsDriverRecord(handle)) return TRUE;
  _SDP_SetRecord(handle, SDP_SET_RECORD_WITHDRAW, service_bits);
  return _SDP_SetRecord(handle, SDP_SET_RECORD_PUBLISH, service_bits);
}

BOOLEAN SDP_GetRecord(UINT32 handle, UINT8* p_buffer, UINT32* p_length) {
  if (p_length == nullptr || (p_buffer == nullptr && *p_length > 0)) return FALSE;
  std::unique_ptr<UINT8[]> stream(new (std::nothrow) UINT8[SDP_RECORD_STREAM_ROOM]);
  if (stream == nullptr) {
    sdp_log(1, "SDP_IF - SDP_GetRecord memory allocation error");
    return FALSE;
  }
  UINT32 length = 0;
  {
    std::lock_guard<std::mutex> hold(sdp_db_lock());
    const tSDP_RECORD* p_rec = sdp_db_find_record(handle);
    if (p_rec == nullptr) {
      sdp_log(1, "SDP_IF - SDP_GetRecord sdp_db_find_record failed");
      return FALSE;
    }
    length = sdp_db_write_record_stream(p_rec, stream.get(), SDP_RECORD_STREAM_ROOM);
  }
  if (length > *p_length) {
    *p_length = length;
    return FALSE;
  }
  std::memcpy(p_buffer, stream.get(), length);
  *p_length = length;
  return TRUE;
}

BOOLEAN SDP_AddAttribute(UINT32 handle, UINT16 attr_id, UINT8 attr_type, UINT32 attr_len, const UINT8* p_val) {
  if (p_val == nullptr && attr_len > 0) return FALSE;
  if (!IsDriverRecord(handle)) return sdp_db_add_attribute(handle, attr_id, attr_type, attr_len, p_val);
  const UINT32 len = std::min(attr_len, SDP_MAX_ATTR_LEN);
  SdpDriverInput input;
  input.U32(handle).U16(attr_id).U8(attr_type).U32(len).Raw(p_val, len);
  return sdp_driver_record_request("SDP_AddAttribute", IOCTL_SDP_ADD_ATTRIBUTE, input);
}

BOOLEAN SDP_DeleteAttribute(UINT32 handle, UINT16 attr_id) {
  if (!IsDriverRecord(handle)) return sdp_db_delete_attribute(handle, attr_id);
  return sdp_driver_record_request("SDP_DeleteAttribute", IOCTL_SDP_DELETE_ATTRIBUTE,
                                   SdpDriverInput().U32(handle).U16(attr_id));
}
