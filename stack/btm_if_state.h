// The driver client's process-wide state: the connection, the registered callbacks (read by
// the reader thread while the application's thread writes them, hence atomics) and the
// request helpers every BTM_IF file sends through.
#pragma once

#include <array>
#include <atomic>

#include "platform/base/win_types.h"
#include "stack/btm_if_types.h"

namespace btm_if {

struct Callbacks {
  std::atomic<tBTM_DEV_STATUS_CB> devStatus{nullptr};
  std::atomic<tBTM_DEV_RECORD_CB> devRecord{nullptr};
  std::atomic<tBTM_INQ_RESULTS_CB> inqResults{nullptr};
  std::atomic<tBTM_CMPL_CB> inqComplete{nullptr};
  std::atomic<tBTM_INQ_INFO_CB> inqInfo{nullptr};
  std::atomic<tBTM_CMPL_CB> remotePresent{nullptr};
  // The security application's record, its slots as in tBTM_APPL_INFO.
  std::atomic<bool> securityApplication{false};
  std::atomic<tBTM_AUTHORIZE_CB> authorize{nullptr};
  std::atomic<tBTM_PIN_CB> pin{nullptr};
  std::atomic<tBTM_AUTH_COMPLETE_CB> authComplete{nullptr};
  std::atomic<tBTM_SEC_EVENT_CB> secEvent{nullptr};
  std::atomic<tBTM_SEC_VALUE_CB> event32{nullptr};
  std::atomic<tBTM_SEC_VALUE_CB> event33{nullptr};
  std::atomic<tBTM_SEC_BYTE_CB> event34{nullptr};
  std::atomic<tBTM_LINK_KEY_CB> linkKey{nullptr};
  std::array<std::atomic<tBTM_SEC_EVENT_CB>, 2> listeners{};
  std::array<std::atomic<tBTM_SCO_CB>, BTM_MAX_DRIVER_SCO> scoConnect{};
  std::array<std::atomic<tBTM_SCO_CB>, BTM_MAX_DRIVER_SCO> scoDisconnect{};
  std::array<std::atomic<tBTM_VOLUME_CB>, BTM_MAX_DRIVER_SCO> scoVolume{};
  std::array<std::atomic<tBTM_ESCO_CB>, BTM_MAX_DRIVER_SCO> esco{};
  std::atomic<tBTM_SCO_IND_CB> scoIndication{nullptr};
  std::atomic<tBTM_CONN_CB> connection{nullptr};
  std::atomic<tBTM_DISCONN_CB> disconnect{nullptr};
  std::atomic<tBTM_CONN_RECORD_CB> connectionRecord{nullptr};
  std::atomic<tBTM_STATS_CB> statistics{nullptr};
  std::atomic<tBTM_POWER_CB> power{nullptr};
  std::atomic<tBTM_ROLE_CB> role{nullptr};
  std::atomic<tBTM_VOICE_DEMAND_CB> voiceDemand{nullptr};
};

struct Client {
  std::atomic<HANDLE> driver{INVALID_HANDLE_VALUE};
  std::atomic<DWORD> appHandle{0xFFFFFFFFu};
  std::atomic<DWORD> version{0};
  std::atomic<bool> stackStopped{false};
  std::atomic<bool> deregistered{false};
  // Each registration starts a reader of its own generation; a reader left over from an
  // earlier one (after a shutdown that timed out) leaves the newer state alone.
  std::atomic<unsigned> generation{0};
  std::atomic<DWORD> readMask{0};
};

Client& TheClient();
Callbacks& TheCallbacks();

// The mask that the registered callbacks need: a bit stays while any callback still needs it.
DWORD NeededReadMask();

// A request on the driver handle; FALSE when the driver is not open or the request fails
// (the last error says why).
BOOL DriverRequest(DWORD code, const void* in, DWORD inLen, void* out = nullptr, DWORD outLen = 0,
                   DWORD* returned = nullptr);
// "BTM_IF - <name> IOCtl failed, Code: <last error>".
void LogRequestFailure(const char* name);
// DriverRequest with a 269-byte reply; its status byte, or 9 when the request fails (logged
// with the name).
UINT8 StatusRequest(const char* name, DWORD code, const void* in, DWORD inLen, BYTE* reply = nullptr);

// Opens the driver for this call when it is closed (not on the Windows stack); closes it again
// when this call opened it.
class ScopedDriver {
 public:
  ScopedDriver();
  ~ScopedDriver();
  ScopedDriver(const ScopedDriver&) = delete;
  ScopedDriver& operator=(const ScopedDriver&) = delete;
  bool Ok() const;

 private:
  bool m_opened = false;
};

// Whether the driver's device file exists, asked once and kept.
bool DriverFilePresent();
// Forgets ProfilePack and the driver file's presence: both are asked again at their next use.
void ResetCachedSettings();

// Test support: every callback cleared and the client closed and unregistered, so that a
// test starts from a fresh process's state (a reader still running leaves it alone).
void ResetClientForTest();

}  // namespace btm_if
