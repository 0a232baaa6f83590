// One SDP request to the stack driver: the input bytes built little-endian, the 1028-byte
// reply, and readers of its fields that see only the bytes the driver returned.
#pragma once

#include <vector>

#include "platform/bluetooth/stack_driver_sdp_requests.h"
#include "stack/sdp_types.h"

class SdpDriverReply {
 public:
  UINT8* Buffer() { return m_bytes; }
  DWORD* Returned() { return &m_returned; }
  DWORD Length() const { return m_returned; }
  UINT16 Status() const { return U16(SDP_REPLY_STATUS); }
  // Fields past what the driver returned read as zero.
  UINT16 U16(DWORD at) const { return static_cast<UINT16>(Field(at, 2)); }
  UINT32 U32(DWORD at) const { return static_cast<UINT32>(Field(at, 4)); }
  ULONGLONG U64(DWORD at) const { return Field(at, 8); }
  const UINT8* Bytes(DWORD at) const { return m_bytes + at; }

 private:
  ULONGLONG Field(DWORD at, DWORD width) const;
  UINT8 m_bytes[SDP_DRIVER_REPLY_BYTES] = {};
  DWORD m_returned = 0;
};

// Little-endian request bytes.
class SdpDriverInput {
 public:
  SdpDriverInput& U8(UINT8 v);
  SdpDriverInput& U16(UINT16 v);
  SdpDriverInput& U32(UINT32 v);
  SdpDriverInput& U64(ULONGLONG v);
  SdpDriverInput& Raw(const UINT8* p, size_t len);
  SdpDriverInput& Zeros(size_t len);
  const std::vector<UINT8>& Bytes() const { return m_bytes; }

 private:
  std::vector<UINT8> m_bytes;
};

// 0 when the request went through, else the Windows error.
DWORD sdp_driver_ioctl(HANDLE driver, DWORD code, const SdpDriverInput& input, SdpDriverReply* reply);

// A record request on the driver client's handle: TRUE when it went through with status 0.
// Otherwise logs "SDP_IF - <operation> IOCtl failed, Code: %d" (the Windows error) or
// "SDP_IF - <operation> failed, error: 0x%x" (the driver status) at SDP level 2.
BOOLEAN sdp_driver_record_request(const char* operation, DWORD code, const SdpDriverInput& input,
                                  SdpDriverReply* reply = nullptr);
