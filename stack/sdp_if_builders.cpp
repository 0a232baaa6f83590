// The attribute builders. Locally each builds the value of a sequence attribute; on the driver
// each is one request whose arrays hold ten items, so more are refused before anything is sent.
#include <cstring>
#include <vector>

#include "stack/sdp_driver_request.h"
#include "stack/sdp_if.h"
#include "stack/sdp_local_db.h"
#include "stack/sdp_trace.h"

namespace {
constexpr UINT32 kUuidSequenceStop = 493;  // the UUID sequence ends after the UUID passing this
constexpr UINT8 kUuid16Header = (SDP_TYPE_UUID << 3) | SDP_SIZE_2;
constexpr UINT8 kUint16Header = (SDP_TYPE_UINT << 3) | SDP_SIZE_2;
constexpr UINT8 kUint8Header = (SDP_TYPE_UINT << 3) | SDP_SIZE_1;
constexpr UINT8 kSequenceHeader = (SDP_TYPE_SEQUENCE << 3) | SDP_SIZE_IN_BYTE;

bool IsDriverRecord(UINT32 handle) { return handle < SDP_FIRST_LOCAL_HANDLE; }

using Value = std::vector<UINT8>;

void Put16(Value& v, UINT8 header, UINT16 value) {
  v.push_back(header);
  v.push_back(static_cast<UINT8>(value >> 8));
  v.push_back(static_cast<UINT8>(value));
}

// A local sequence attribute; FALSE for a value that does not fit.
BOOLEAN AddLocalSequence(UINT32 handle, UINT16 attr_id, const Value& value) {
  if (value.size() > SDP_MAX_ATTR_LEN) return FALSE;
  return sdp_db_add_attribute(handle, attr_id, SDP_TYPE_SEQUENCE, static_cast<UINT32>(value.size()), value.data());
}

// One protocol descriptor (its parameter count already checked): a sequence of the UUID and
// its parameter, RFCOMM's channel in one byte.
void PutProtocolElement(Value& v, const tSDP_PROTOCOL_ELEM& elem) {
  const bool rfcomm = elem.protocol_uuid == SDP_PROTOCOL_RFCOMM;
  const int length = (elem.num_params + 1) * 3 - (rfcomm && elem.num_params > 0 ? 1 : 0);
  v.push_back(kSequenceHeader);
  v.push_back(static_cast<UINT8>(length));
  Put16(v, kUuid16Header, elem.protocol_uuid);
  if (elem.num_params == 0) return;
  if (rfcomm) {
    v.push_back(kUint8Header);
    v.push_back(static_cast<UINT8>(elem.params[0]));
  } else {
    Put16(v, kUint16Header, elem.params[0]);
  }
}

void PutDriverElement(SdpDriverInput& input, const tSDP_PROTOCOL_ELEM* p_elem) {
  if (p_elem == nullptr) {
    input.Zeros(sizeof(tSDP_PROTOCOL_ELEM));
    return;
  }
  input.U16(p_elem->protocol_uuid).U16(p_elem->num_params).U16(p_elem->params[0]);
}

bool ProtocolElementsValid(UINT16 count, const tSDP_PROTOCOL_ELEM* p_elems) {
  for (UINT16 i = 0; i < count; ++i) {
    if (p_elems[i].num_params > SDP_PROTOCOL_MAX_PARAMS) return false;
  }
  return true;
}

// A driver list of 16-bit values: the count, then ten slots.
SdpDriverInput DriverUuidList(UINT32 handle, const UINT16* attr_id, UINT16 count, const UINT16* p_uuids) {
  SdpDriverInput input;
  input.U32(handle);
  if (attr_id != nullptr) input.U16(*attr_id);
  input.U16(count);
  for (UINT16 i = 0; i < SDP_DRIVER_MAX_LIST_ITEMS; ++i) input.U16(i < count ? p_uuids[i] : 0);
  return input;
}
}  // namespace

BOOLEAN SDP_AddSequence(UINT32 handle, UINT16 attr_id, UINT16 num_elem, const UINT8 type[], const UINT8 len[],
                        const UINT8* const p_val[]) {
  if (num_elem > 0 && (type == nullptr || len == nullptr || p_val == nullptr)) return FALSE;
  for (UINT16 i = 0; i < num_elem; ++i) {
    if (p_val[i] == nullptr && len[i] > 0) return FALSE;
  }
  if (IsDriverRecord(handle)) {
    if (num_elem > SDP_DRIVER_MAX_LIST_ITEMS) return FALSE;
    SdpDriverInput input;
    input.U32(handle).U16(attr_id).U16(num_elem);
    for (UINT16 i = 0; i < SDP_DRIVER_MAX_LIST_ITEMS; ++i) input.U8(i < num_elem ? type[i] : 0);
    for (UINT16 i = 0; i < SDP_DRIVER_MAX_LIST_ITEMS; ++i) input.U8(i < num_elem ? len[i] : 0);
    for (UINT16 i = 0; i < SDP_DRIVER_MAX_LIST_ITEMS; ++i) {
      const UINT8 n = i < num_elem ? len[i] : 0;
      input.Raw(i < num_elem ? p_val[i] : nullptr, n).Zeros(SDP_SEQUENCE_ELEMENT_BYTES - n);
    }
    return sdp_driver_record_request("SDP_AddSequence", IOCTL_SDP_ADD_SEQUENCE, input);
  }
  Value v;
  UINT16 added = 0;
  for (; added < num_elem; ++added) {
    Value element;
    const UINT8 n = len[added];
    const UINT8 bits = static_cast<UINT8>(type[added] << 3);
    switch (n) {
      case 1: element.push_back(bits | SDP_SIZE_1); break;
      case 2: element.push_back(bits | SDP_SIZE_2); break;
      case 4: element.push_back(bits | SDP_SIZE_4); break;
      case 8: element.push_back(bits | SDP_SIZE_8); break;
      case 16: element.push_back(bits | SDP_SIZE_16); break;
      default:
        element.push_back(bits | SDP_SIZE_IN_BYTE);
        element.push_back(n);
    }
    element.insert(element.end(), p_val[added], p_val[added] + n);
    if (v.size() + element.size() > SDP_MAX_ATTR_LEN) {
      sdp_log(1, "SDP_AddSequence - too long, add %d elements of %d", added, num_elem);
      break;
    }
    v.insert(v.end(), element.begin(), element.end());
  }
  return AddLocalSequence(handle, attr_id, v);
}

BOOLEAN SDP_AddUuidSequence(UINT32 handle, UINT16 attr_id, UINT16 num_uuids, const UINT16* p_uuids) {
  if (num_uuids > 0 && p_uuids == nullptr) return FALSE;
  if (IsDriverRecord(handle)) {
    if (num_uuids > SDP_DRIVER_MAX_LIST_ITEMS) return FALSE;
    return sdp_driver_record_request("SDP_AddUuidSequence", IOCTL_SDP_ADD_UUID_SEQUENCE,
                                     DriverUuidList(handle, &attr_id, num_uuids, p_uuids));
  }
  Value v;
  for (UINT16 i = 0; i < num_uuids; ++i) {
    Put16(v, kUuid16Header, p_uuids[i]);
    if (v.size() > kUuidSequenceStop) {
      sdp_log(2, "SDP_AddUuidSequence - too long, add %d uuids of %d", i + 1, num_uuids);
      break;
    }
  }
  return AddLocalSequence(handle, attr_id, v);
}

BOOLEAN SDP_AddProtocolList(UINT32 handle, UINT16 num_elem, const tSDP_PROTOCOL_ELEM* p_elem_list) {
  if ((num_elem > 0 && p_elem_list == nullptr) || !ProtocolElementsValid(num_elem, p_elem_list)) return FALSE;
  if (IsDriverRecord(handle)) {
    if (num_elem > SDP_DRIVER_MAX_LIST_ITEMS) return FALSE;
    SdpDriverInput input;
    input.U32(handle).U16(num_elem);
    for (UINT16 i = 0; i < SDP_DRIVER_MAX_LIST_ITEMS; ++i) PutDriverElement(input, i < num_elem ? &p_elem_list[i] : nullptr);
    return sdp_driver_record_request("SDP_AddProtocolList", IOCTL_SDP_ADD_PROTOCOL_LIST, input);
  }
  Value v;
  for (UINT16 i = 0; i < num_elem; ++i) PutProtocolElement(v, p_elem_list[i]);
  return AddLocalSequence(handle, SDP_ATTR_PROTOCOL_LIST, v);
}

BOOLEAN SDP_AddAdditionProtoLists(UINT32 handle, UINT16 num_elem, const tSDP_PROTO_LIST_ELEM* p_proto_list) {
  if (num_elem > 0 && p_proto_list == nullptr) return FALSE;
  for (UINT16 i = 0; i < num_elem; ++i) {
    const tSDP_PROTO_LIST_ELEM& list = p_proto_list[i];
    if (list.num_elems > SDP_MAX_LIST_ELEMS || !ProtocolElementsValid(list.num_elems, list.list_elem)) return FALSE;
  }
  if (IsDriverRecord(handle)) {
    if (num_elem > SDP_DRIVER_MAX_LIST_ITEMS) return FALSE;
    SdpDriverInput input;
    input.U32(handle).U16(num_elem);
    for (UINT16 i = 0; i < SDP_DRIVER_MAX_LIST_ITEMS; ++i) {
      const tSDP_PROTO_LIST_ELEM* list = i < num_elem ? &p_proto_list[i] : nullptr;
      input.U16(list != nullptr ? list->num_elems : 0);
      for (UINT16 e = 0; e < SDP_MAX_LIST_ELEMS; ++e) PutDriverElement(input, list != nullptr ? &list->list_elem[e] : nullptr);
    }
    return sdp_driver_record_request("SDP_AddAdditionProtoLists", IOCTL_SDP_ADD_ADDITION_PROTO_LISTS, input);
  }
  Value v;
  for (UINT16 i = 0; i < num_elem; ++i) {
    Value elements;
    for (UINT16 e = 0; e < p_proto_list[i].num_elems; ++e) PutProtocolElement(elements, p_proto_list[i].list_elem[e]);
    v.push_back(kSequenceHeader);
    v.push_back(static_cast<UINT8>(elements.size()));  // at most three elements of 8 bytes
    v.insert(v.end(), elements.begin(), elements.end());
  }
  return AddLocalSequence(handle, SDP_ATTR_ADDITIONAL_PROTOCOL_LISTS, v);
}

BOOLEAN SDP_AddProfileDescriptorList(UINT32 handle, UINT16 profile_uuid, UINT16 version) {
  if (IsDriverRecord(handle)) {
    return sdp_driver_record_request("SDP_AddProfileDescriptorList", IOCTL_SDP_ADD_PROFILE_DESCRIPTOR_LIST,
                                     SdpDriverInput().U32(handle).U16(profile_uuid).U16(version));
  }
  Value v = {kSequenceHeader, 0x06};
  Put16(v, kUuid16Header, profile_uuid);
  Put16(v, kUint16Header, version);
  return AddLocalSequence(handle, SDP_ATTR_PROFILE_LIST, v);
}

BOOLEAN SDP_AddLanguageBaseAttrIDList(UINT32 handle, UINT16 lang, UINT16 char_enc, UINT16 base_id) {
  if (IsDriverRecord(handle)) {
    return sdp_driver_record_request("SDP_AddLanguageBaseAttrIDList", IOCTL_SDP_ADD_LANGUAGE_BASE_ATTR_ID_LIST,
                                     SdpDriverInput().U32(handle).U16(lang).U16(char_enc).U16(base_id));
  }
  Value v;
  Put16(v, kUint16Header, lang);
  Put16(v, kUint16Header, char_enc);
  Put16(v, kUint16Header, base_id);
  return AddLocalSequence(handle, SDP_ATTR_LANGUAGE_BASE_LIST, v);
}

BOOLEAN SDP_AddServiceClassIdList(UINT32 handle, UINT16 num_services, const UINT16* p_service_uuids) {
  if (num_services > 0 && p_service_uuids == nullptr) return FALSE;
  if (IsDriverRecord(handle)) {
    if (num_services > SDP_DRIVER_MAX_LIST_ITEMS) return FALSE;
    return sdp_driver_record_request("SDP_AddServiceClassIdList", IOCTL_SDP_ADD_SERVICE_CLASS_ID_LIST,
                                     DriverUuidList(handle, nullptr, num_services, p_service_uuids));
  }
  Value v;
  for (UINT16 i = 0; i < num_services; ++i) Put16(v, kUuid16Header, p_service_uuids[i]);
  return AddLocalSequence(handle, SDP_ATTR_SERVICE_CLASS_LIST, v);
}
