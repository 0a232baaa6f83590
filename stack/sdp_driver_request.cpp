// SDP requests through DeviceIoControl; the reply buffer is always the driver's full 1028 bytes.
#include "stack/sdp_driver_request.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/device.h"
#include "stack/btm_if.h"
#include "stack/sdp_trace.h"

ULONGLONG SdpDriverReply::Field(DWORD at, DWORD width) const {
  ULONGLONG v = 0;
  for (DWORD i = width; i-- > 0;) v = v << 8 | (at + i < m_returned ? m_bytes[at + i] : 0);
  return v;
}

SdpDriverInput& SdpDriverInput::U8(UINT8 v) {
  m_bytes.push_back(v);
  return *this;
}
SdpDriverInput& SdpDriverInput::U16(UINT16 v) {
  for (int i = 0; i < 2; ++i) m_bytes.push_back(static_cast<UINT8>(v >> (8 * i)));
  return *this;
}
SdpDriverInput& SdpDriverInput::U32(UINT32 v) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<UINT8>(v >> (8 * i)));
  return *this;
}
SdpDriverInput& SdpDriverInput::U64(ULONGLONG v) {
  for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<UINT8>(v >> (8 * i)));
  return *this;
}
SdpDriverInput& SdpDriverInput::Raw(const UINT8* p, size_t len) {
  if (len > 0) m_bytes.insert(m_bytes.end(), p, p + len);
  return *this;
}
SdpDriverInput& SdpDriverInput::Zeros(size_t len) {
  m_bytes.insert(m_bytes.end(), len, 0);
  return *this;
}

DWORD sdp_driver_ioctl(HANDLE driver, DWORD code, const SdpDriverInput& input, SdpDriverReply* reply) {
  auto* in = const_cast<UINT8*>(input.Bytes().data());
  const auto in_len = static_cast<DWORD>(input.Bytes().size());
  if (DeviceIoControl(driver, code, in, in_len, reply->Buffer(), SDP_DRIVER_REPLY_BYTES, reply->Returned(),
                      nullptr)) {
    return 0;
  }
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

BOOLEAN sdp_driver_record_request(const char* operation, DWORD code, const SdpDriverInput& input,
                                  SdpDriverReply* reply) {
  SdpDriverReply own;
  SdpDriverReply* r = reply != nullptr ? reply : &own;
  if (const DWORD error = sdp_driver_ioctl(btm_if_driver_handle(), code, input, r); error != 0) {
    sdp_log(2, "SDP_IF - %s IOCtl failed, Code: %d", operation, error);
    return FALSE;
  }
  if (r->Length() < sizeof(UINT16) || r->Status() != SDP_DRIVER_OK) {  // a reply without a status is no success
    sdp_log(2, "SDP_IF - %s failed, error: 0x%x", operation, r->Status());
    return FALSE;
  }
  return TRUE;
}
