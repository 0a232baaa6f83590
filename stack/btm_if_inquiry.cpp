// Inquiry (driver and Windows stack), scan modes and the device callback registrations.
#include "stack/btm_if_inquiry.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/bt_utils.h"
#include "core/udp_log.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait_codes.h"
#include "platform/text/code_page.h"
#include "platform/winsock/bth_query_device.h"
#include "platform/winsock/name_space.h"
#include "platform/winsock/winsock.h"
#include "platform/winsock/winsock_error.h"
#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/btm_if_state.h"
#include "stack/ms_conversions.h"
#include "stack/ms_modes.h"

using btm_if::TheCallbacks;

namespace {

constexpr DWORD kInquiryLookupFlags = LUP_CONTAINERS | LUP_RETURN_NAME | LUP_RETURN_TYPE | LUP_RETURN_ADDR;
constexpr size_t kLookupResultBytes = 1144;
constexpr DWORD kNameRetryPauseMs = 5000;

std::atomic<bool> g_busy{false};
std::atomic<bool> g_cancel{false};
std::atomic<tBTM_CMPL_CB> g_msComplete{nullptr};
std::mutex g_lock;
tBTM_INQ_PARMS g_msParms{};

HANDLE InquiryDoneEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  return event;
}

void PutLe16(BYTE* p, UINT16 v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

UINT16 Le16(const BYTE* p) { return static_cast<UINT16>(p[0] | p[1] << 8); }

// One device of the lookup as an inquiry result; false for a result without an address.
bool ResultRecord(const WSAQUERYSETW& found, tBTM_INQ_RESULT* record, bool* unresolved) {
  if (found.dwNumberOfCsAddrs == 0 || found.lpcsaBuffer == nullptr ||
      found.lpcsaBuffer->RemoteAddr.lpSockaddr == nullptr ||
      found.lpcsaBuffer->RemoteAddr.iSockaddrLength < static_cast<INT>(sizeof(SOCKADDR_BTH)))
    return false;
  *record = tBTM_INQ_RESULT{};
  SockAddrToBDA(record->remote_bd_addr, reinterpret_cast<const SOCKADDR_BTH*>(found.lpcsaBuffer->RemoteAddr.lpSockaddr));
  if (found.lpServiceClassId != nullptr) ServClassToDC(record->dev_class, found.lpServiceClassId);
  *unresolved = found.lpszServiceInstanceName == nullptr || found.lpszServiceInstanceName[0] == 0;
  if (!*unresolved) {
    char name[BTM_INQ_NAME_BYTES + 1] = {};
    CBtUtils::BtNativeToUtf8(found.lpszServiceInstanceName, CP_ACP, name, CP_UTF8, sizeof name);
    name[BTM_INQ_NAME_BYTES] = 0;
    const size_t n = std::strlen(name);
    std::memcpy(record->remote_name, name, n);
    record->name_len = static_cast<UINT16>(n);
  }
  return true;
}

// One device lookup, each device found handed to the inquiry-results callback; the number of
// devices without a name.
int RunLookup(bool flush, UINT8 duration) {
  WSAQUERYSETW query{};
  query.dwSize = sizeof query;
  query.dwNameSpace = NS_BTH;
  BTH_QUERY_DEVICE inquiry{BTH_GIAC_LAP, static_cast<UCHAR>(duration * 128 / 100)};
  BLOB blob{sizeof inquiry, reinterpret_cast<BYTE*>(&inquiry)};
  query.lpBlob = &blob;
  const DWORD flags = kInquiryLookupFlags | (flush ? LUP_FLUSHCACHE : 0);
  HANDLE lookup = nullptr;
  if (WSALookupServiceBeginW(&query, flags, &lookup) != 0) {
    LogMsg(1, "WSALookupServiceBegin failed %d", WSAGetLastError());
    return 0;
  }
  std::vector<ULONGLONG> buffer(kLookupResultBytes / sizeof(ULONGLONG));
  auto* found = reinterpret_cast<WSAQUERYSETW*>(buffer.data());
  int unresolved = 0;
  while (!g_cancel.load()) {
    DWORD length = kLookupResultBytes;
    if (WSALookupServiceNextW(lookup, flags, &length, found) != 0) {
      const int error = WSAGetLastError();
      if (error == WSA_E_NO_MORE) {
        LogMsg(1, "Inquiry complete");
      } else {
        LogMsg(1, "WSALookupServiceNext failed %d", error);
      }
      break;
    }
    tBTM_INQ_RESULT record;
    bool nameMissing = false;
    if (!ResultRecord(*found, &record, &nameMissing)) continue;
    if (nameMissing) ++unresolved;
    if (auto cb = TheCallbacks().inqResults.load()) cb(&record, 0);
  }
  WSALookupServiceEnd(lookup);
  return unresolved;
}

void CallComplete(tBTM_CMPL_CB cb) {
  if (cb == nullptr) return;
  tBTM_INQ_CMPL record{BTM_IF_SUCCESS, 0};
  cb(&record);
}

DWORD MsInquiryThread(LPVOID) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  g_cancel = false;
  UINT8 duration = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    duration = g_msParms.bytes[BTM_INQ_DURATION_BYTE];
  }
  int unresolved = RunLookup(true, duration);
  LogMsg(1, "Inquiry complete with %d unresolved names", unresolved);
  if (unresolved > 0 && !g_cancel.load()) {
    Sleep(kNameRetryPauseMs);
    if (!g_cancel.load()) {
      unresolved = RunLookup(false, duration);
      LogMsg(1, "Quick Inquiry complete with %d unresolved names", unresolved);
    }
  }
  if (!g_cancel.load()) CallComplete(g_msComplete.exchange(nullptr));
  WSACleanup();
  g_busy = false;
  SetEvent(InquiryDoneEvent());
  return 0;
}

// Results go to the registered inquiry-results callback as the lookup finds them.
UINT8 StartMsInquiry(const tBTM_INQ_PARMS* p_inqparms, tBTM_CMPL_CB p_cmpl_cb) {
  if (!IsMsDeviceUp()) return BTM_IF_WRONG_MODE;
  // A second inquiry would share the callbacks and the done event with the first.
  if (g_busy.exchange(true)) return BTM_IF_BUSY;
  g_msComplete = p_cmpl_cb;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_msParms = p_inqparms ? *p_inqparms : tBTM_INQ_PARMS{};
  }
  ResetEvent(InquiryDoneEvent());
  const HANDLE thread = CreateThread(nullptr, 0, MsInquiryThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    g_busy = false;
    SetEvent(InquiryDoneEvent());
    return BTM_IF_NO_RESOURCES;
  }
  CloseHandle(thread);
  return BTM_IF_SUCCESS;
}

UINT16 ReadScanMode(const char* name, DWORD code, UINT16* p_window, UINT16* p_interval) {
  const BYTE in = 0;
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(code, &in, 1, reply, sizeof reply, &got) || got < 8) {
    btm_if::LogRequestFailure(name);
    return 0;
  }
  if (p_window != nullptr) *p_window = Le16(reply + 4);
  if (p_interval != nullptr) *p_interval = Le16(reply + 6);
  return Le16(reply + 2);
}

}  // namespace

UINT8 BTM_StartInquiry(const tBTM_INQ_PARMS* p_inqparms, tBTM_INQ_INFO_CB p_results_cb, tBTM_CMPL_CB p_cmpl_cb) {
  if (btm_if_on_ms_stack()) return StartMsInquiry(p_inqparms, p_cmpl_cb);
  const tBTM_INQ_PARMS none{};
  const BYTE* r = (p_inqparms ? p_inqparms : &none)->bytes;
  BYTE in[23] = {};
  std::memcpy(in + 6, r, 3);
  in[9] = r[4];
  std::memcpy(in + 10, r + 5, 2);
  in[12] = r[7];
  std::memcpy(in + 13, r + 8, 2);
  in[15] = r[10];
  std::memcpy(in + 16, r + 5, 4);
  std::memcpy(in + 20, r + 9, 2);
  in[22] = p_results_cb != nullptr ? 1 : 0;
  BYTE reply[BTM_REPLY_BYTES] = {};
  DWORD got = 0;
  if (!btm_if::DriverRequest(IOCTL_BTM_START_INQUIRY, in, sizeof in, reply, sizeof reply, &got) || got == 0) {
    btm_if::LogRequestFailure("BTM_StartInquiry");
    return BTM_IF_REQUEST_FAILED;
  }
  const UINT8 status = reply[0];
  auto& cb = TheCallbacks();
  if (status == BTM_IF_SUCCESS || status == BTM_IF_CMD_STARTED ||
      (status == BTM_IF_BUSY && cb.inqComplete.load() == nullptr)) {
    cb.inqComplete = p_cmpl_cb;
    cb.inqInfo = p_results_cb;
    btm_if_set_read_mask();
  }
  return status;
}

UINT8 BTM_CancelInquiry() {
  g_cancel = true;
  if (btm_if::TheClient().driver.load() == INVALID_HANDLE_VALUE) return BTM_IF_SUCCESS;
  const BYTE in = 0;
  return btm_if::StatusRequest("BTM_CancelInquiry", IOCTL_BTM_CANCEL_INQUIRY, &in, 1);
}

bool BTM_IsInquiryActive() { return g_busy.load(); }
DWORD BTM_WaitInquiryDone(DWORD milliseconds) { return WaitForSingleObject(InquiryDoneEvent(), milliseconds); }

void BTM_InquiryFromCache(tBTM_CMPL_CB p_cmpl_cb) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  g_cancel = false;
  const int unresolved = RunLookup(false, 0);
  CallComplete(p_cmpl_cb);
  LogMsg(1, "Inquiry complete from MS cache : %d unresolved names", unresolved);
  WSACleanup();
}

int BTM_CountUnresolvedInCache() {
  // Counting only: no results go to the callback.
  const tBTM_INQ_RESULTS_CB kept = TheCallbacks().inqResults.exchange(nullptr);
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  g_cancel = false;
  const int unresolved = RunLookup(false, 0);
  WSACleanup();
  tBTM_INQ_RESULTS_CB none = nullptr;
  TheCallbacks().inqResults.compare_exchange_strong(none, kept);
  return unresolved;
}

UINT8 BTM_RegisterInqResultsCallback(tBTM_INQ_RESULTS_CB p_cb) {
  auto& slot = TheCallbacks().inqResults;
  if (p_cb != nullptr) {
    tBTM_INQ_RESULTS_CB empty = nullptr;
    if (!slot.compare_exchange_strong(empty, p_cb)) return BTM_IF_BUSY;
  } else {
    slot = nullptr;
  }
  btm_if_set_read_mask();
  return BTM_IF_SUCCESS;
}

UINT8 BTM_RegisterDevRecordCallback(tBTM_DEV_RECORD_CB p_cb) {
  auto& slot = TheCallbacks().devRecord;
  if (p_cb != nullptr) {
    tBTM_DEV_RECORD_CB empty = nullptr;
    if (!slot.compare_exchange_strong(empty, p_cb)) return BTM_IF_BUSY;
  } else {
    slot = nullptr;
  }
  btm_if_set_read_mask();
  return BTM_IF_SUCCESS;
}

tBTM_DEV_STATUS_CB BTM_SetDeviceStatusCallback(tBTM_DEV_STATUS_CB p_cb) {
  const tBTM_DEV_STATUS_CB previous = TheCallbacks().devStatus.exchange(p_cb);
  btm_if_set_read_mask();
  return previous;
}

void BTM_SetConnectionCallback(tBTM_CONN_CB p_cb) {
  TheCallbacks().connection = p_cb;
  btm_if_set_read_mask();
}
void BTM_SetDisconnectCallback(tBTM_DISCONN_CB p_cb) {
  TheCallbacks().disconnect = p_cb;
  btm_if_set_read_mask();
}
void BTM_SetConnectionRecordCallback(tBTM_CONN_RECORD_CB p_cb) {
  TheCallbacks().connectionRecord = p_cb;
  btm_if_set_read_mask();
}
void BTM_SetStatisticsCallback(tBTM_STATS_CB p_cb) {
  TheCallbacks().statistics = p_cb;
  btm_if_set_read_mask();
}
void BTM_SetPowerCallback(tBTM_POWER_CB p_cb) {
  TheCallbacks().power = p_cb;
  btm_if_set_read_mask();
}
void BTM_SetRoleCallback(tBTM_ROLE_CB p_cb) {
  TheCallbacks().role = p_cb;
  btm_if_set_read_mask();
}

UINT8 BTM_SetDiscoverability(UINT16 a1, UINT16 a2, UINT16 a3, UINT16 a4, UINT16 a5, UINT16 a6, UINT16 a7, UINT16 a8) {
  if (btm_if::TheClient().driver.load() == INVALID_HANDLE_VALUE) return BTM_IF_SUCCESS;
  const UINT16 order[8] = {a1, a3, a4, a5, a7, a8, a2, a6};
  BYTE in[16];
  for (int i = 0; i < 8; ++i) PutLe16(in + 2 * i, order[i]);
  return btm_if::StatusRequest("BTM_SetDiscoverability", IOCTL_BTM_SET_DISCOVERABILITY, in, sizeof in);
}

UINT16 BTM_ReadDiscoverability(UINT16* p_window, UINT16* p_interval) {
  const UINT16 mode = MS_ReadDiscoverability(p_window, p_interval);
  if (mode != 0) return mode;
  return ReadScanMode("BTM_ReadDiscoverability", IOCTL_BTM_READ_DISCOVERABILITY, p_window, p_interval);
}

UINT16 BTM_ReadConnectability(UINT16* p_window, UINT16* p_interval) {
  const UINT16 mode = MS_ReadConnectability(p_window, p_interval);
  if (mode != 0) return mode;
  return ReadScanMode("BTM_ReadConnectability", IOCTL_BTM_READ_CONNECTABILITY, p_window, p_interval);
}

bool BTM_SetConnectability(UINT16 page_mode) {
  if (btm_if_on_ms_stack()) MS_SetConnectability(static_cast<UINT8>(page_mode), 0, 0);
  return false;
}

UINT8 BTM_IsRemoteDevicePresent(const BD_ADDR bd_addr, tBTM_CMPL_CB p_cb) {
  const UINT8 status =
      btm_if::StatusRequest("BTM_IsRemoteDevicePresent", IOCTL_BTM_IS_REMOTE_DEVICE_PRESENT, bd_addr, BD_ADDR_LEN);
  if (status == BTM_IF_CMD_STARTED) {
    TheCallbacks().remotePresent = p_cb;
    btm_if_set_read_mask();
  }
  return status;
}
