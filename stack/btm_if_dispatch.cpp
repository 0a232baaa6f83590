// Event dispatch: one 509-byte event record from the driver to the callback registered for
// its code. The record is untrusted: it is copied into a zero-filled buffer of full size, names
// are cut to their 248-byte fields, and every length it carries is bounded by its field.
#include <algorithm>
#include <cstring>

#include "core/udp_log.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/kernel/clock.h"
#include "stack/btm_if.h"
#include "stack/btm_if_state.h"

using btm_if::TheCallbacks;

namespace {

constexpr DWORD kUnknownCodePauseMs = 1000;
constexpr UINT16 kLanAccessUuid = 0x1102;
constexpr UINT8 kLinkKeyType = 255;
constexpr size_t kAddressAt = 8;
constexpr size_t kClassAt = 14;
constexpr size_t kNameAt = 17;
constexpr size_t kDataAt = 265;

UINT16 Le16(const BYTE* p) { return static_cast<UINT16>(p[0] | p[1] << 8); }
UINT32 Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<UINT32>(p[3]) << 24; }

// An event record with its device fields: the address, class and name (a NUL-terminated copy,
// so a name filling its field cannot run into the data after it).
struct Event {
  BYTE r[BTM_EVENT_RECORD_BYTES] = {};
  BYTE name[BD_NAME_LEN] = {};

  BYTE* At(size_t offset) { return r + offset; }
  void TakeName(size_t offset) {
    std::memcpy(name, r + offset, BD_NAME_LEN - 1);
    name[BD_NAME_LEN - 1] = 0;
  }
};

void DeviceStatus(UINT32 code, const char* text) {
  LogMsg(1, "%s", text);
  if (auto cb = TheCallbacks().devStatus.load()) cb(code == 1 || code == 25 ? 0 : 1);
}

void InquiryResult(Event& e) {
  auto cb = TheCallbacks().inqResults.load();
  if (cb == nullptr) return;
  tBTM_INQ_RESULT result{};
  std::memcpy(result.remote_bd_addr, e.At(9), BD_ADDR_LEN);
  std::memcpy(result.dev_class, e.At(15), DEV_CLASS_LEN);
  const UINT16 length = std::min<UINT16>(e.r[19], BTM_INQ_NAME_BYTES);
  result.name_len = length;
  std::memcpy(result.remote_name, e.At(20), length);
  result.page_scan_rep_mode = e.r[18];
  result.rssi = e.r[508];
  std::memcpy(result.eir, e.At(268), BTM_INQ_DATA_BYTES);
  cb(&result, e.r[8]);
}

void InquiryComplete(Event& e) {
  auto& cbs = TheCallbacks();
  const tBTM_CMPL_CB cb = cbs.inqComplete.exchange(nullptr);
  if (cb == nullptr) return;
  cbs.inqInfo = nullptr;
  btm_if_set_read_mask();
  tBTM_INQ_CMPL record{e.r[8], e.r[10]};
  cb(&record);
}

void InquiryInfo(Event& e) {
  auto cb = TheCallbacks().inqInfo.load();
  if (cb == nullptr) return;
  tBTM_INQ_INFO info{};
  info.name_len = std::min<UINT16>(Le16(e.At(20)), BTM_INQ_DATA_BYTES);
  std::memcpy(info.remote_bd_addr, e.At(8), BD_ADDR_LEN);
  info.clock_offset = Le16(e.At(17));
  info.page_scan_rep_mode = e.r[19];
  std::memcpy(info.dev_class, e.At(14), DEV_CLASS_LEN);
  info.rssi = e.r[22];
  std::memcpy(info.name, e.At(23), BTM_INQ_DATA_BYTES);
  cb(&info);
}

void RemotePresent(Event& e) {
  auto& cbs = TheCallbacks();
  const tBTM_CMPL_CB cb = cbs.remotePresent.exchange(nullptr);
  if (cb == nullptr) return;
  btm_if_set_read_mask();
  tBTM_REMOTE_PRESENT record{};
  record.status = Le16(e.At(8));
  record.data_len = std::min<UINT16>(Le16(e.At(10)), BTM_PRESENT_DATA_BYTES);
  if (record.status == 0) std::memcpy(record.data, e.At(12), record.data_len);
  cb(&record);
}

void Authorize(Event& e) {
  LogMsg(1, "BTM_IF - authorize request");
  if (auto cb = TheCallbacks().authorize.load()) {
    cb(e.At(kAddressAt), e.At(kClassAt), e.name, e.At(kDataAt), e.r[365], e.r[366]);
    return;
  }
  const UINT32 record[2] = {0, 0};
  BTM_DeviceAuthorized(e.At(kAddressAt), record);
}

void PinRequest(Event& e) {
  if (auto cb = TheCallbacks().pin.load()) {
    cb(e.At(kAddressAt), e.At(kClassAt), e.name);
    return;
  }
  const UINT32 mask[2] = {0, 0};
  BTM_PINCodeReply(e.At(kAddressAt), mask);
}

void ConnectStatus(Event& e) {
  const UINT32 status = Le32(e.At(18));
  const UINT16 server = Le16(e.At(22));
  const UINT16 uuid = Le16(e.At(14));
  LogMsg(1, "BTMDRV_TO_BTMAPP_GNW_CONNECT_STATUS: %d Server: %d  UUID: 0x%04x", status, server, uuid);
  if (server == 0) {
    if (auto cb = TheCallbacks().disconnect.load()) cb(e.At(kAddressAt), Le16(e.At(16)), status);
  } else if (auto cb = TheCallbacks().connection.load()) {
    cb(e.At(kAddressAt), uuid, Le16(e.At(16)), status == 0 ? 1 : 0, server);
  }
}

template <typename Slots>
auto ScoSlot(Slots& slots, UINT16 index) -> decltype(slots[0].load()) {
  return index < BTM_MAX_DRIVER_SCO ? slots[index].load() : nullptr;
}

void Dispatch(UINT32 code, Event& e) {
  auto& cbs = TheCallbacks();
  BYTE* addr = e.At(kAddressAt);
  BYTE* cls = e.At(kClassAt);
  switch (code) {
    case 1: DeviceStatus(code, "BTM_IF - device detected"); return;
    case 25: DeviceStatus(code, "BTM_IF - device enabled"); return;
    case 2: DeviceStatus(code, "BTM_IF - device removed"); return;
    case 26: DeviceStatus(code, "BTM_IF - device disabled"); return;
    case 3:
      if (auto cb = cbs.devRecord.load()) {
        e.TakeName(18);
        cb(e.At(9), e.At(15), e.name, e.At(266), e.r[8]);
      }
      return;
    case 4: InquiryResult(e); return;
    case 5: InquiryComplete(e); return;
    case 6: InquiryInfo(e); return;
    case 7: RemotePresent(e); return;
    case 8: Authorize(e); return;
    case 9: PinRequest(e); return;
    case 10:
      if (auto cb = cbs.linkKey.load()) cb(addr, cls, e.name, e.At(kDataAt), kLinkKeyType);
      return;
    case 11:
      if (auto cb = cbs.authComplete.load()) cb(addr, cls, e.name, Le32(e.At(kDataAt)));
      return;
    case 12:
      if (auto cb = cbs.secEvent.load()) cb(addr, cls, e.name);
      return;
    case 13:
      for (auto& slot : cbs.listeners) {
        if (auto cb = slot.load()) cb(addr, cls, e.name);
      }
      return;
    case 14:
    case 15: {
      const UINT16 index = Le16(e.At(8));
      if (auto cb = ScoSlot(code == 14 ? cbs.scoConnect : cbs.scoDisconnect, index)) cb(index);
      return;
    }
    case 16:
      if (auto cb = cbs.scoIndication.load()) cb(Le16(e.At(8)));
      return;
    case 17:
    case 18:
      if (auto cb = cbs.connection.load()) cb(addr, kLanAccessUuid, Le16(e.At(14)), code == 17 ? 1 : 0, 0);
      return;
    case 19:
    case 20:
      if (auto cb = cbs.connectionRecord.load()) cb(addr, Le16(e.At(14)), e.r[16], e.At(18), e.At(34), code == 19);
      return;
    case 21:
      if (auto cb = cbs.statistics.load()) cb(addr, Le16(e.At(14)), Le16(e.At(16)), e.r[18]);
      return;
    case 23: ConnectStatus(e); return;
    case 27:
      if (auto cb = cbs.power.load()) cb(e.r[8]);
      return;
    case 28:
      if (auto cb = cbs.role.load()) cb(addr, e.r[14]);
      return;
    case 29:
      if (auto cb = ScoSlot(cbs.esco, Le16(e.At(8)))) cb(e.r[10], e.At(11));
      return;
    case 30:
      if (auto cb = cbs.voiceDemand.load()) cb(addr, e.r[14], e.r[15], e.r[16]);
      return;
    case 31:
      if (auto cb = ScoSlot(cbs.scoVolume, Le16(e.At(8)))) cb(e.r[10], e.r[11]);
      return;
    case 32:
      if (auto cb = cbs.event32.load()) cb(addr, cls, e.name, Le32(e.At(kDataAt)));
      return;
    case 33:
      if (auto cb = cbs.event33.load()) cb(addr, cls, e.name, Le32(e.At(kDataAt)));
      return;
    case 34:
      if (auto cb = cbs.event34.load()) cb(addr, cls, e.name, e.r[kDataAt]);
      return;
    default:
      LogMsg(1, "BTM_IF - Unknown code: %d", code);
      Sleep(kUnknownCodePauseMs);
      return;
  }
}

}  // namespace

void btm_if_dispatch_event(const BYTE* record, DWORD length) {
  if (record == nullptr || length < 8) return;
  Event e;
  std::memcpy(e.r, record, std::min<DWORD>(length, BTM_EVENT_RECORD_BYTES));
  e.TakeName(kNameAt);
  Dispatch(Le32(e.At(4)), e);
}
