// WSASetServiceW for the Bluetooth name space: publishing and withdrawing the machine's own
// SDP records, which the stand-in keeps for inspection.
#include <cstring>

#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock_state.h"
#include "sim/sdp_element.h"

namespace zel::winsock {
namespace {
// The record must be one data element sequence that the given length holds whole.
bool WellFormedRecord(const BYTE* record, ULONG length) {
  const std::span<const std::uint8_t> data(record, length);
  const std::optional<sim::SdpElement> e = sim::ReadSdpElement(data, 0);
  return e && static_cast<sim::SdpType>(e->typeCode) == sim::SdpType::Sequence;
}
}  // namespace
}  // namespace zel::winsock

using namespace zel::winsock;

INT WSASetServiceW(LPWSAQUERYSETW regInfo, WSAESETSERVICEOP operation, DWORD /*controlFlags*/) {
  WinsockState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.startups == 0) return FailWith(WSANOTINITIALISED);
  if (regInfo == nullptr) return FailWith(WSAEFAULT);
  if (regInfo->dwSize != sizeof(WSAQUERYSETW) || regInfo->dwNameSpace != NS_BTH) return FailWith(WSAEINVAL);
  const BLOB* blob = regInfo->lpBlob;
  if (blob == nullptr || blob->pBlobData == nullptr || blob->cbSize < BTH_SET_SERVICE_HEADER_BYTES) {
    return FailWith(WSAEINVAL);
  }
  BTH_SET_SERVICE header;
  std::memcpy(&header, blob->pBlobData, BTH_SET_SERVICE_HEADER_BYTES);
  if (header.pSdpVersion == nullptr || *header.pSdpVersion != BTH_SDP_VERSION) return FailWith(WSAEINVAL);
  if (header.pRecordHandle == nullptr) return FailWith(WSAEFAULT);

  if (operation == RNRSERVICE_REGISTER) {
    const BYTE* record = blob->pBlobData + BTH_SET_SERVICE_HEADER_BYTES;
    if (header.ulRecordLength == 0 || header.ulRecordLength > blob->cbSize - BTH_SET_SERVICE_HEADER_BYTES ||
        !WellFormedRecord(record, header.ulRecordLength)) {
      return FailWith(WSAEINVAL);
    }
    // Handles are never reused within a process, so a stale one cannot name a newer record.
    const auto handle = reinterpret_cast<HANDLE>(++state.lastRecordHandle);
    state.published.push_back(
        {handle, header.fCodService, std::vector<BYTE>(record, record + header.ulRecordLength)});
    *header.pRecordHandle = handle;
    return 0;
  }
  if (operation == RNRSERVICE_DELETE) {
    for (auto it = state.published.begin(); it != state.published.end(); ++it) {
      if (it->handle == *header.pRecordHandle) {
        state.published.erase(it);
        return 0;
      }
    }
  }
  return FailWith(WSAEINVAL);
}
