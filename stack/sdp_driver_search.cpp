// Service searches: start_search hands a Windows-stack search to the threaded Winsock
// discovery, or starts it in the driver and leaves a read thread waiting for its end. Every way
// a search thread ends calls back once (unless its slot went to a newer search) and frees the
// slot; each thread closes only the handles it opened.
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "stack/btm_if.h"
#include "stack/btm_if_local_device.h"
#include "stack/sdp_discovery_thread.h"
#include "stack/sdp_driver_read.h"
#include "stack/sdp_driver_request.h"
#include "stack/sdp_if.h"
#include "stack/sdp_search_slots.h"
#include "stack/sdp_trace.h"

namespace {
constexpr UINT16 kAbortMark = 0xFFFF;
constexpr int kDeviceReadyTries = 610;
constexpr DWORD kDeviceReadyPauseMs = 100;
constexpr DWORD kLastFixedFormVersion = SDP_DRIVER_VARIABLE_SEARCH_VERSION - 1;
constexpr UINT16 kPartialRecords = 0xFFF4;
constexpr BYTE kSearchMode = 0;
constexpr BYTE kSearchAttributeMode = 1;

bool Aborted(const tSDP_DISCOVERY_DB* p_db) { return p_db->num_uuid_filters == kAbortMark; }

struct SearchThread {
  tSDP_SEARCH_CLAIM claim;
  HANDLE thread = nullptr;  // the thread's own handle, closed by the thread at its end
};

// Frees the slot when it is still this search's and calls its callback with the status.
void Finish(const tSDP_SEARCH_CLAIM& claim, UINT16 status) {
  tSDP_DISC_CMPL_CB* p_cb = nullptr;
  if (sdp_slots_finish(claim, &p_cb) && p_cb != nullptr) p_cb(status);
}

// Waits for the driver's end of the search: its final status, or SDP_STATUS_FAILED.
UINT16 WaitForSearch(HANDLE driver, const tSDP_SEARCH_CLAIM& claim) {
  for (;;) {
    if (btm_if_stack_stopped()) return SDP_STATUS_FAILED;
    SdpDriverReply reply;
    const auto index = static_cast<UINT16>(claim.index);
    if (const DWORD error = sdp_driver_ioctl(driver, IOCTL_SDP_WAIT_FOR_SEARCH, SdpDriverInput().U16(index), &reply);
        error != 0) {
      sdp_log(1, "SDP_IF - Wait IOCtl failed, Code: %d", error);
      return SDP_STATUS_FAILED;
    }
    if (btm_if_stack_stopped()) return SDP_STATUS_FAILED;  // the client shut down meanwhile
    tSDP_DISCOVERY_DB* p_db = nullptr;
    BD_ADDR bda;
    if (sdp_slots_search(claim, &p_db, bda) && Aborted(p_db)) {
      sdp_log(4, "Aborted discovery returned from driver");
      return SDP_STATUS_FAILED;
    }
    if (reply.Length() < sizeof(UINT16)) return SDP_STATUS_FAILED;  // the search is gone
    if (reply.Status() != SDP_DRIVER_NOT_FINISHED) return reply.Status();
  }
}

void RunReadThread(const tSDP_SEARCH_CLAIM& claim) {
  const HANDLE driver = btm_if_open_driver();
  if (driver == INVALID_HANDLE_VALUE) {
    sdp_log(1, "Unable to open ZELKRNL device...");
    Finish(claim, SDP_STATUS_FAILED);
    SdpDriverReply reply;  // the index goes back through the client's own handle
    sdp_driver_ioctl(btm_if_driver_handle(), IOCTL_SDP_RELEASE_SEARCH,
                     SdpDriverInput().U16(static_cast<UINT16>(claim.index)), &reply);
    return;
  }
  sdp_log(4, "SDP_IF - Read Thread Started");
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its message queue
  UINT16 status = WaitForSearch(driver, claim);
  sdp_log(5, "SDP_IF - Wait IOCtl returned, Inx: %d  Error: 0x%x", claim.index, status);
  tSDP_DISCOVERY_DB* p_db = nullptr;
  BD_ADDR bda;
  if (sdp_slots_search(claim, &p_db, bda)) {
    if ((status == SDP_STATUS_OK || status == kPartialRecords) &&
        !sdp_driver_read_records(driver, static_cast<UINT16>(claim.index), p_db, bda)) {
      status = SDP_STATUS_FAILED;
      p_db->p_first_rec = nullptr;
    }
    Finish(claim, status);
    // A slot taken over by a newer search holds that search's index now: only a search that
    // still owned its slot gives the index back.
    SdpDriverReply reply;
    if (const DWORD error = sdp_driver_ioctl(driver, IOCTL_SDP_RELEASE_SEARCH,
                                             SdpDriverInput().U16(static_cast<UINT16>(claim.index)), &reply);
        error != 0) {
      sdp_log(1, "SDP_IF - Release DB IOCtl failed, Code: %d", error);
    }
  }
  CloseHandle(driver);
  sdp_log(4, "SDP_IF - Read Thread Exit");
}

DWORD ReadThreadMain(LPVOID parameter) {
  auto* context = static_cast<SearchThread*>(parameter);
  RunReadThread(context->claim);
  CloseHandle(context->thread);
  delete context;
  sdp_search_thread_ended();
  return 0;
}

struct WinsockSearch {
  tSDP_SEARCH_CLAIM claim;
  HANDLE thread = nullptr;
  BD_ADDR bda;
  tSDP_DISCOVERY_DB* p_db;
  tSDP_DISC_CMPL_CB* p_cb;
};

DWORD WinsockThreadMain(LPVOID parameter) {
  auto* context = static_cast<WinsockSearch*>(parameter);
  MsServiceDiscoveryWithAbort(context->bda, context->p_db, context->p_cb);
  tSDP_DISC_CMPL_CB* unused = nullptr;
  sdp_slots_finish(context->claim, &unused);  // the discovery called back itself
  CloseHandle(context->thread);
  delete context;
  sdp_search_thread_ended();
  return 0;
}

// Starts a thread that owns its context and closes its own handle; false when none started.
template <class Context>
bool StartThread(LPTHREAD_START_ROUTINE main, Context* context) {
  sdp_search_thread_started();
  context->thread = CreateThread(nullptr, 0, main, context, CREATE_SUSPENDED, nullptr);
  if (context->thread == nullptr) {
    sdp_search_thread_ended();
    delete context;
    return false;
  }
  ResumeThread(context->thread);
  return true;
}

bool StartWinsockSearch(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb) {
  const tSDP_SEARCH_CLAIM claim = sdp_slots_claim_next(p_db, p_cb, bd_addr);
  if (claim.index < 0) return false;
  auto* context = new WinsockSearch{claim, nullptr, {}, p_db, p_cb};
  std::memcpy(context->bda, bd_addr, BD_ADDR_LEN);
  if (StartThread(WinsockThreadMain, context)) return true;
  tSDP_DISC_CMPL_CB* unused = nullptr;
  sdp_slots_finish(claim, &unused);
  return false;
}

// Waits while a remote-name request runs; false when the search must not start.
bool DeviceReady(const tSDP_DISCOVERY_DB* p_db) {
  for (int i = 0; i < kDeviceReadyTries; ++i) {
    if (Aborted(p_db)) {
      sdp_log(2, "SDP_IF - search aborted");
      return false;
    }
    BD_ADDR local;
    if (!BTM_IsDeviceUp(local)) return false;
    if (!btm_is_remname_active()) return true;
    Sleep(kDeviceReadyPauseMs);
  }
  if (Aborted(p_db)) {
    sdp_log(2, "SDP_IF - search aborted");
    return false;
  }
  return true;
}

SdpDriverInput VariableSearchRequest(const BD_ADDR bd_addr, const tSDP_DISCOVERY_DB* p_db, BYTE mode) {
  SdpDriverInput input;
  input.U32(p_db->mem_size + SDP_DB_HEADER_BYTES).U16(p_db->num_uuid_filters).U16(p_db->num_attr_filters);
  input.Raw(bd_addr, BD_ADDR_LEN).U8(mode);
  for (UINT16 i = 0; i < p_db->num_uuid_filters; ++i) {
    const tSDP_DB_UUID& u = p_db->uuid_filters[i];
    input.U16(u.len).Raw(u.value, LEN_UUID_128);
  }
  for (UINT16 i = 0; i < p_db->num_attr_filters; ++i) input.U16(p_db->attr_filters[i]);
  return input;
}

SdpDriverInput FixedSearchRequest(const BD_ADDR bd_addr, const tSDP_DISCOVERY_DB* p_db, BYTE mode) {
  SdpDriverInput input;
  input.U32(p_db->mem_size + SDP_DB_HEADER_BYTES).U16(p_db->num_uuid_filters);
  for (UINT16 i = 0; i < SDP_START_SEARCH_FIXED_FILTERS; ++i) {
    if (i < p_db->num_uuid_filters) {
      input.U16(p_db->uuid_filters[i].len).Raw(p_db->uuid_filters[i].value, LEN_UUID_128);
    } else {
      input.Zeros(SDP_START_SEARCH_UUID_BYTES);
    }
  }
  input.U16(p_db->num_attr_filters);
  for (UINT16 i = 0; i < SDP_START_SEARCH_FIXED_FILTERS; ++i) {
    input.U16(i < p_db->num_attr_filters ? p_db->attr_filters[i] : 0);
  }
  input.Raw(bd_addr, BD_ADDR_LEN).U8(mode);
  return input;
}

// The start request in the form the driver takes; 0 and its reply, or the Windows error.
DWORD SendStartSearch(const BD_ADDR bd_addr, const tSDP_DISCOVERY_DB* p_db, BYTE mode, SdpDriverReply* reply) {
  const HANDLE driver = btm_if_driver_handle();
  const DWORD error = sdp_driver_ioctl(driver, IOCTL_SDP_START_SEARCH, VariableSearchRequest(bd_addr, p_db, mode), reply);
  if (error == 0) return 0;
  sdp_log(2, "SDP_IF - start_search IOCtl failed, Code: %d", error);
  if (error != ERROR_INSUFFICIENT_BUFFER || btm_if_driver_version() > kLastFixedFormVersion) return error;
  // Older drivers take only the fixed form, which holds 16 filters of each kind.
  if (p_db->num_uuid_filters > SDP_START_SEARCH_FIXED_FILTERS || p_db->num_attr_filters > SDP_START_SEARCH_FIXED_FILTERS) {
    return error;
  }
  const DWORD fixed_error = sdp_driver_ioctl(driver, IOCTL_SDP_START_SEARCH, FixedSearchRequest(bd_addr, p_db, mode), reply);
  if (fixed_error != 0) sdp_log(2, "SDP_IF - start_search IOCtl failed, Code: %d", fixed_error);
  return fixed_error;
}

void ReleaseDriverSearch(UINT16 index) {
  SdpDriverReply reply;
  sdp_driver_ioctl(btm_if_driver_handle(), IOCTL_SDP_RELEASE_SEARCH, SdpDriverInput().U16(index), &reply);
}

bool StartDriverSearch(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, BYTE mode) {
  if (!DeviceReady(p_db)) return false;
  SdpDriverReply reply;
  if (SendStartSearch(bd_addr, p_db, mode, &reply) != 0) return false;
  const UINT16 index = reply.U16(SDP_REPLY_SEARCH_INDEX);
  if (reply.Length() < SDP_REPLY_SEARCH_INDEX + sizeof(UINT16) || reply.Status() != SDP_DRIVER_OK ||
      index >= SDP_SEARCH_SLOTS) {
    sdp_log(2, "SDP_IF - start_search failed, error: 0x%x", reply.Status());
    return false;
  }
  tSDP_DISC_CMPL_CB* displaced = nullptr;
  const tSDP_SEARCH_CLAIM claim = sdp_slots_claim(index, p_db, p_cb, bd_addr, &displaced);
  if (displaced != nullptr) {
    sdp_log(1, "SDP_IF - start_search - reusing driver_sdp_inx: %d", index);
    displaced(SDP_STATUS_FAILED);
  }
  if (StartThread(ReadThreadMain, new SearchThread{claim, nullptr})) return true;
  tSDP_DISC_CMPL_CB* unused = nullptr;
  sdp_slots_finish(claim, &unused);
  ReleaseDriverSearch(index);
  return false;
}

BOOLEAN start_search(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb, BYTE mode) {
  if (bd_addr == nullptr || p_db == nullptr) return FALSE;
  // The database holds 32 filters of each kind; a larger count (the abort mark too) would be
  // read past them.
  if (p_db->num_uuid_filters > SDP_MAX_UUID_FILTERS || p_db->num_attr_filters > SDP_MAX_ATTR_FILTERS) {
    sdp_log(2, "SDP_IF - too big num_attr_filters  or num_uuid_filters");
    return FALSE;
  }
  if (btm_if_on_ms_stack()) return StartWinsockSearch(bd_addr, p_db, p_cb);
  return StartDriverSearch(bd_addr, p_db, p_cb, mode);
}
}  // namespace

BOOLEAN SDP_ServiceSearchRequest(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb) {
  return start_search(bd_addr, p_db, p_cb, kSearchMode);
}

BOOLEAN SDP_ServiceSearchAttributeRequest(const BD_ADDR bd_addr, tSDP_DISCOVERY_DB* p_db, tSDP_DISC_CMPL_CB* p_cb) {
  return start_search(bd_addr, p_db, p_cb, kSearchAttributeMode);
}
