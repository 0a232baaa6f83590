// Publishing: the BTH_SET_SERVICE block is built in a zeroed 2093-byte block whose record
// stream starts after the 44-byte Windows header, so the stream has 1000 bytes of room.
#include "stack/sdp_local_publish.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock.h"
#include "stack/sdp_trace.h"
#include "stack/sdp_utils.h"

namespace {
constexpr size_t kPublishBlockBytes = 2093;
constexpr UINT32 kStreamHeaderRoom = 3;  // the widest sequence header
constexpr UINT32 kEntryOverhead = 6;  // id element and a two-byte value header
constexpr UINT32 kServiceBitsFactor = 8;

struct tSDP_PUBLISHED {
  UINT32 local_handle;
  HANDLE ms_handle;
};
static_assert(sizeof(tSDP_PUBLISHED) == 16);

struct PublishedTable {
  UINT16 count = 0;
  std::array<tSDP_PUBLISHED, SDP_MAX_PUBLISHED> entries{};
};
PublishedTable& Table() {  // guarded by sdp_db_lock()
  static PublishedTable* table = new PublishedTable;
  return *table;
}

tSDP_PUBLISHED* FindPublished(UINT32 handle) {
  PublishedTable& t = Table();
  for (UINT16 i = 0; i < t.count; ++i) {
    if (t.entries[i].local_handle == handle) return &t.entries[i];
  }
  return nullptr;
}

void ForgetPublished(const tSDP_PUBLISHED* p_entry) {
  PublishedTable& t = Table();
  const auto at = static_cast<UINT16>(p_entry - t.entries.data());
  for (UINT16 i = at; i + 1 < t.count; ++i) t.entries[i] = t.entries[i + 1];
  t.entries[--t.count] = tSDP_PUBLISHED{};
}

int SetService(BYTE* block, ULONG stream_length, int operation) {
  BLOB blob{static_cast<ULONG>(stream_length + BTH_SET_SERVICE_HEADER_BYTES), block};
  SOCKADDR_BTH address{};
  CSADDR_INFO csaddr{};
  csaddr.LocalAddr.lpSockaddr = reinterpret_cast<LPSOCKADDR>(&address);
  csaddr.LocalAddr.iSockaddrLength = sizeof address;
  WSAQUERYSETW query{};
  query.dwSize = sizeof query;
  query.dwNameSpace = NS_BTH;
  query.dwNumberOfCsAddrs = 1;
  query.lpcsaBuffer = &csaddr;
  query.lpBlob = &blob;
  const auto op = operation == SDP_SET_RECORD_PUBLISH ? RNRSERVICE_REGISTER : RNRSERVICE_DELETE;
  return WSASetServiceW(&query, op, 0) == 0 ? 0 : WSAGetLastError();
}
}  // namespace

UINT32 sdp_db_write_record_stream(const tSDP_RECORD* p_rec, UINT8* p_stream, UINT32 room) {
  if (p_rec == nullptr || p_stream == nullptr || room < kStreamHeaderRoom) return 0;
  UINT8* const p_end = p_stream + room;
  UINT8* p = p_stream + kStreamHeaderRoom;
  for (UINT16 i = 0; i < p_rec->num_attributes; ++i) {
    const tSDP_ATTRIBUTE& a = p_rec->attribute[i];
    const auto left = static_cast<UINT32>(p_end - p);
    if (left < kEntryOverhead || a.len > left - kEntryOverhead) break;
    UINT8* next = sdpu_write_attr_entry(p, p_end, &a);
    if (next == nullptr) break;
    p = next;
  }
  const auto body = static_cast<UINT32>(p - (p_stream + kStreamHeaderRoom));
  if (body < 0x100) {
    p_stream[0] = (SDP_TYPE_SEQUENCE << 3) | SDP_SIZE_IN_BYTE;
    p_stream[1] = static_cast<UINT8>(body);
    std::memmove(p_stream + 2, p_stream + kStreamHeaderRoom, body);
    return body + 2;
  }
  p_stream[0] = (SDP_TYPE_SEQUENCE << 3) | SDP_SIZE_IN_WORD;
  p_stream[1] = static_cast<UINT8>(body >> 8);
  p_stream[2] = static_cast<UINT8>(body);
  return body + kStreamHeaderRoom;
}

BOOLEAN _SDP_SetRecord(UINT32 handle, int operation, UINT32 service_bits) {
  std::lock_guard<std::mutex> hold(sdp_db_lock());
  const tSDP_RECORD* p_rec = sdp_db_find_record(handle);
  if (p_rec == nullptr) {
    sdp_log(1, "SDP_IF - _SDP_SetRecord sdp_db_find_record failed");
    return FALSE;
  }
  tSDP_PUBLISHED* p_entry = nullptr;
  if (operation == SDP_SET_RECORD_PUBLISH) {
    PublishedTable& t = Table();
    if (t.count >= SDP_MAX_PUBLISHED) {
      sdp_log(1, "SDP_IF - _SDP_SetRecord overflow of handles array");
      return FALSE;
    }
    p_entry = &t.entries[t.count++];
    *p_entry = tSDP_PUBLISHED{handle, nullptr};
  } else if (operation == SDP_SET_RECORD_WITHDRAW) {
    p_entry = FindPublished(handle);
    if (p_entry == nullptr) {
      sdp_log(1, "SDP_IF - _SDP_SetRecord ms handle isn't found");
      return FALSE;
    }
  } else {
    sdp_log(1, "SDP_IF - _SDP_SetRecord invalid operation");
    return FALSE;
  }

  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kPublishBlockBytes]());
  if (block == nullptr) {
    sdp_log(1, "SDP_IF - _SDP_SetRecord memory allocation error");
    return FALSE;
  }
  ULONG sdp_version = BTH_SDP_VERSION;
  BTH_SET_SERVICE header{};
  header.pSdpVersion = &sdp_version;
  header.pRecordHandle = &p_entry->ms_handle;
  header.fCodService = service_bits * kServiceBitsFactor;
  header.ulRecordLength = sdp_db_write_record_stream(p_rec, block.get() + BTH_SET_SERVICE_HEADER_BYTES,
                                                     SDP_RECORD_STREAM_ROOM);
  std::memcpy(block.get(), &header, BTH_SET_SERVICE_HEADER_BYTES);
  const int error = SetService(block.get(), header.ulRecordLength, operation);
  if (error != 0) sdp_log(1, "SDP_IF - _SDP_SetRecord WSASetService failed. WSAGetLastError = %d", error);
  if (operation == SDP_SET_RECORD_PUBLISH) {
    if (error == 0) sdp_log(4, "SDP_IF - _SDP_SetRecord service advertised successfully, service bits:0x%x", service_bits);
  } else {
    ForgetPublished(p_entry);
    if (error == 0) sdp_log(4, "SDP_IF - _SDP_SetRecord service deleted from advertising successfully");
  }
  return error == 0;
}

HANDLE sdp_published_handle(UINT32 handle) {
  std::lock_guard<std::mutex> hold(sdp_db_lock());
  const tSDP_PUBLISHED* p_entry = FindPublished(handle);
  return p_entry != nullptr ? p_entry->ms_handle : nullptr;
}
