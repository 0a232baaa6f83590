// The driver client's state, the read mask its callbacks need, and the request helpers.
#include "stack/btm_if_state.h"

#include <mutex>

#include "config/install_settings.h"
#include "core/udp_log.h"
#include "platform/base/last_error.h"
#include "platform/bluetooth/stack_driver_codes.h"
#include "platform/file/device.h"
#include "platform/kernel/handle_table.h"
#include "stack/btm_if.h"

namespace btm_if {
namespace {

constexpr DWORD Bit(int n) { return 1u << n; }

template <typename T, size_t N>
bool AnySet(const std::array<std::atomic<T>, N>& slots) {
  for (const auto& s : slots) {
    if (s.load() != nullptr) return true;
  }
  return false;
}

std::mutex g_profilePackLock;
bool g_profilePackKnown = false;
DWORD g_profilePack = 0;
std::atomic<int> g_driverFilePresent{-1};  // -1 not asked yet

}  // namespace

Client& TheClient() {
  static Client client;
  return client;
}

Callbacks& TheCallbacks() {
  static Callbacks callbacks;
  return callbacks;
}

DWORD NeededReadMask() {
  const Callbacks& c = TheCallbacks();
  DWORD mask = 0;
  const auto need = [&mask](bool wanted, DWORD bits) {
    if (wanted) mask |= bits;
  };
  need(c.devStatus.load() != nullptr, Bit(1) | Bit(2) | Bit(25) | Bit(26));
  need(c.devRecord.load() != nullptr, Bit(3));
  need(c.inqResults.load() != nullptr, Bit(4));
  need(c.inqComplete.load() != nullptr, Bit(5));
  need(c.inqInfo.load() != nullptr, Bit(6));
  need(c.remotePresent.load() != nullptr, Bit(7));
  need(c.securityApplication.load(), Bit(8) | Bit(9) | Bit(11) | Bit(12));
  need(c.authorize.load() != nullptr, Bit(8));
  need(c.pin.load() != nullptr, Bit(9));
  need(c.linkKey.load() != nullptr, Bit(10));
  need(c.authComplete.load() != nullptr, Bit(11));
  need(c.secEvent.load() != nullptr, Bit(12));
  need(AnySet(c.listeners), Bit(13));
  need(AnySet(c.scoConnect) || AnySet(c.scoDisconnect), Bit(14) | Bit(15));
  need(c.scoIndication.load() != nullptr, Bit(16));
  need(c.connection.load() != nullptr || c.disconnect.load() != nullptr, Bit(17) | Bit(18) | Bit(23));
  need(c.connectionRecord.load() != nullptr, Bit(19) | Bit(20));
  need(c.statistics.load() != nullptr, Bit(21));
  need(c.power.load() != nullptr, Bit(27));
  need(c.role.load() != nullptr, Bit(28));
  need(AnySet(c.esco), Bit(29) | Bit(2));
  need(c.voiceDemand.load() != nullptr, Bit(30));
  need(AnySet(c.scoVolume), Bit(31));
  return mask;
}

BOOL DriverRequest(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) {
  const HANDLE driver = TheClient().driver.load();
  if (driver == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD got = 0;
  const BOOL ok = DeviceIoControl(driver, code, const_cast<void*>(in), inLen, out, outLen, &got, nullptr);
  if (returned != nullptr) *returned = got;
  return ok;
}

void LogRequestFailure(const char* name) { LogMsg(1, "BTM_IF - %s IOCtl failed, Code: %d", name, GetLastError()); }

UINT8 StatusRequest(const char* name, DWORD code, const void* in, DWORD inLen, BYTE* reply) {
  BYTE local[BTM_REPLY_BYTES] = {};
  BYTE* out = reply != nullptr ? reply : local;
  DWORD got = 0;
  if (!DriverRequest(code, in, inLen, out, BTM_REPLY_BYTES, &got)) {
    LogRequestFailure(name);
    return BTM_IF_REQUEST_FAILED;
  }
  // A reply without its status byte is no answer.
  if (got == 0) return BTM_IF_REQUEST_FAILED;
  return out[0];
}

ScopedDriver::ScopedDriver() {
  if (btm_if_on_ms_stack() || TheClient().driver.load() != INVALID_HANDLE_VALUE) return;
  const HANDLE driver = btm_if_open_driver();
  if (driver == INVALID_HANDLE_VALUE) return;
  TheClient().driver = driver;
  TheClient().version = btm_if_get_driver_version(driver);
  m_opened = true;
}

ScopedDriver::~ScopedDriver() {
  if (!m_opened) return;
  const HANDLE driver = TheClient().driver.exchange(INVALID_HANDLE_VALUE);
  if (driver != INVALID_HANDLE_VALUE) CloseHandle(driver);
}

bool ScopedDriver::Ok() const { return TheClient().driver.load() != INVALID_HANDLE_VALUE; }

bool DriverFilePresent() {
  int known = g_driverFilePresent.load();
  if (known < 0) {
    const HANDLE h = btm_if_open_driver();
    known = h != INVALID_HANDLE_VALUE ? 1 : 0;
    if (known) CloseHandle(h);
    g_driverFilePresent = known;
  }
  return known == 1;
}

void ResetCachedSettings() {
  std::lock_guard<std::mutex> hold(g_profilePackLock);
  g_profilePackKnown = false;
  g_driverFilePresent = -1;
}

void ResetClientForTest() {
  Callbacks& c = TheCallbacks();
  const auto clear = [](auto& slot) { slot = nullptr; };
  clear(c.devStatus), clear(c.devRecord), clear(c.inqResults), clear(c.inqComplete), clear(c.inqInfo);
  clear(c.remotePresent), clear(c.authorize), clear(c.pin), clear(c.authComplete), clear(c.secEvent);
  clear(c.event32), clear(c.event33), clear(c.event34), clear(c.linkKey), clear(c.scoIndication);
  clear(c.connection), clear(c.disconnect), clear(c.connectionRecord), clear(c.statistics), clear(c.power);
  clear(c.role), clear(c.voiceDemand);
  for (auto* slots : {&c.scoConnect, &c.scoDisconnect}) {
    for (auto& s : *slots) s = nullptr;
  }
  for (auto& s : c.scoVolume) s = nullptr;
  for (auto& s : c.esco) s = nullptr;
  for (auto& s : c.listeners) s = nullptr;
  c.securityApplication = false;
  Client& client = TheClient();
  ++client.generation;
  const HANDLE driver = client.driver.exchange(INVALID_HANDLE_VALUE);
  if (driver != INVALID_HANDLE_VALUE) CloseHandle(driver);
  client.appHandle = 0xFFFFFFFFu;
  client.version = 0;
  client.stackStopped = false;
  client.deregistered = false;
  client.readMask = 0;
  ResetCachedSettings();
}

}  // namespace btm_if

bool btm_if_on_ms_stack() {
  std::lock_guard<std::mutex> hold(btm_if::g_profilePackLock);
  if (!btm_if::g_profilePackKnown) {
    btm_if::g_profilePack = GetProfilePack();
    btm_if::g_profilePackKnown = true;
  }
  return btm_if::g_profilePack != 0;
}

HANDLE btm_if_driver_handle() { return btm_if::TheClient().driver.load(); }
DWORD btm_if_driver_version() { return btm_if::TheClient().version.load(); }
DWORD btm_if_app_handle() { return btm_if::TheClient().appHandle.load(); }
DWORD btm_if_read_mask() { return btm_if::TheClient().readMask.load(); }
bool btm_if_stack_stopped() { return btm_if::TheClient().stackStopped.load(); }
