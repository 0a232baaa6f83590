// ZELConfig's dial-up, LAN access and ActiveSync members that Initialize and the callbacks use:
// the connection entry of the device and whether it is up, the notification thread that
// follows it, and the LAP and ActiveSync state callbacks.
#include <vector>

#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"
#include "platform/text/format.h"
#include "platform/text/utf.h"
#include "platform/text/wide_string.h"
#include "stack/sdp_discovery.h"

namespace orvapiM {
namespace {

// Tracks whether the device's dial-up connection is up and takes in LAN access and ActiveSync
// state changes. A notification thread sleeps on an event that RAS signals, derives the entry name
// from the device record, looks for that entry among the live connections and compares the address
// kept in the DUN configuration with its own. The DUN configuration object and the RAS handle are
// used under m_dialupLock, which is recursive because the members call each other while holding
// it.
constexpr WORD kPanuClass = 0x1115;
constexpr DWORD kSdpNameBytes = 256;
constexpr int kEnumerationCalls = 5;
constexpr char16_t kEntryNameForbidden[] = u"|><?*\\/:";
constexpr char16_t kNotConnected[] = u"NotConnected";

// Decimal text of the address, for example 0x001122334455 becomes "73588229205". The DUN status is
// both written and compared in this form, so the two uses must stay alike.
WString AddressDecimal(BDAddress address) {
  return zel::text::FormatW(u"%llu", static_cast<unsigned long long>(address));
}

// The connections RAS lists, growing the buffer as RAS asks; false after the trace of a failure.
bool EnumerateConnections(std::vector<RASCONNW>* connections) {
  // RAS reads dwSize from the first element, so the buffer starts with one element and never goes
  // in empty.
  connections->assign(1, RASCONNW{});
  for (int call = 1; call <= kEnumerationCalls; ++call) {
    (*connections)[0].dwSize = sizeof(RASCONNW);
    DWORD cb = static_cast<DWORD>(connections->size() * sizeof(RASCONNW));
    DWORD count = 0;
    const DWORD rc = RasEnumConnectionsW(connections->data(), &cb, &count);
    if (rc == ERROR_SUCCESS) {
      // Unused elements are cut off; with no connections the list ends up empty and the call still
      // succeeds.
      connections->resize(std::min<size_t>(count, connections->size()));
      return true;
    }
    // Only a short buffer is worth another try, and the call limit ends the loop if the list keeps
    // growing between calls.
    if (rc != ERROR_BUFFER_TOO_SMALL || call == kEnumerationCalls) break;
    // Rounds the byte count up to whole elements: a need of two and a half structures allocates
    // three. The new buffer is zeroed, so dwSize is set again at the top of the loop.
    connections->assign((cb + sizeof(RASCONNW) - 1) / sizeof(RASCONNW), RASCONNW{});
  }
  ZelTrace("ZELConfig::isconnectionActive - not enough memory");
  return false;
}

}  // namespace

// Returns true even when both queries fail; the class identifier is then set and the name is
// empty.
bool ZELConfig::GetPANServiceNameAndId() {
  ZELConfigState& s = *m_state;
  BYTE bda[BD_ADDR_LEN];
  s.AddressBytes(bda);
  s.m_uuidPANService = kPanuClass;
  s.m_strPANServiceName.clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    char name[kSdpNameBytes] = {};
    DWORD length = kSdpNameBytes;
    if (MsGetServiceNameFromSDP(bda, kPanuClass, name, &length)) {
      // The length is measured within the buffer, so a name that fills it without a terminator is
      // not read past its end.
      s.m_strPANServiceName =
          zel::text::Utf8ToUtf16(std::string_view(name, zel::text::BoundedLength(name, kSdpNameBytes)));
      break;
    }
  }
  return true;
}

// Uses the stored device name with the forbidden characters removed, so "My:Phone/2" gives
// "MyPhone2". An unreadable record gives an empty name, which isconnectionActive answers with
// false.
std::u16string ZELConfig::GetConnectionEntryName() {
  CBTDevCfg record(DeviceKeyName(*this).c_str());
  if (record.Read() != ERROR_SUCCESS) return {};
  std::u16string name = zel::text::Utf8ToUtf16(
      std::string_view(record.m_szName, zel::text::BoundedLength(record.m_szName, sizeof record.m_szName)));
  std::erase_if(
      name, [](char16_t c) { return std::u16string_view(kEntryNameForbidden).find(c) != std::u16string_view::npos; });
  return name;
}

// A live connection under the entry name is not enough: devices with the same name share an entry
// name, so the address recorded in the DUN configuration must also be this device's.
bool ZELConfig::isconnectionActive(const std::u16string& entry) {
  ZelTrace("+ZELConfig::isconnectionActive");
  if (entry.empty()) {
    ZelTrace("ZELConfig::isconnectionActive - missing rasentry");
    return false;
  }
  ZELConfigState& s = *m_state;
  std::lock_guard<std::recursive_mutex> hold(s.m_dialupLock);
  std::vector<RASCONNW> connections;
  if (!EnumerateConnections(&connections)) return false;
  // Searches from the end, so of several connections with the same entry name the last one listed
  // decides.
  for (auto it = connections.rbegin(); it != connections.rend(); ++it) {
    if (_wcsicmp(it->szEntryName, entry.c_str()) != 0) continue;
    s.m_hRasConn = it->hrasconn;
    // Asks RAS to signal the event when this connection changes, which wakes the notification
    // thread for another look.
    RasConnectionNotificationW(s.m_hRasConn, s.m_hEventDialupNotification, RASCN_Connection | RASCN_Disconnection);
    GetDunConnectionState();
    if (s.m_strDunBda == AddressDecimal(s.m_myBDA.load())) {
      ZelTrace("-ZELConfig::isconnectionActive returns true");
      return true;
    }
    ZelTrace("-ZELConfig::isconnectionActive bda %x", static_cast<DWORD>(s.m_myBDA.load()));
    return false;
  }
  ZelTrace("-ZELConfig::isconnectionActive returns false");
  return false;
}

// The answer is left in m_strDunBda; the return value is 0 in every case.
std::uint32_t ZELConfig::GetDunConnectionState() {
  ZELConfigState& s = *m_state;
  std::lock_guard<std::recursive_mutex> hold(s.m_dialupLock);
  ZelTrace("+ZELConfig::GetDunConnectionState");
  if (s.m_pDUNAppCfg == nullptr) s.m_pDUNAppCfg = std::make_unique<CBTDUNAppCfg>();
  s.m_pDUNAppCfg->Read();  // an unreadable entry keeps the state last read
  s.m_strDunBda = s.m_pDUNAppCfg->m_szStatus;
  ZelTrace("-ZELConfig::GetDunConnectionState %ls", s.m_strDunBda.c_str());
  return 0;
}

void ZELConfig::SetDunConnectionState(bool connStatus) {
  ZELConfigState& s = *m_state;
  std::lock_guard<std::recursive_mutex> hold(s.m_dialupLock);
  ZelTrace("+ZELConfig::SetDunConnectionState");
  if (s.m_pDUNAppCfg == nullptr) s.m_pDUNAppCfg = std::make_unique<CBTDUNAppCfg>();
  // Reading has to come before the status is filled in, or the stored text would replace the new
  // one.
  s.m_pDUNAppCfg->Read();
  // "NotConnected" can equal no decimal address, so after a disconnect isconnectionActive finds no
  // match for any device.
  const WString status = connStatus ? AddressDecimal(s.m_myBDA.load()) : WString(kNotConnected);
  lstrcpynW(s.m_pDUNAppCfg->m_szStatus, status.c_str(), static_cast<int>(std::size(s.m_pDUNAppCfg->m_szStatus)));
  s.m_pDUNAppCfg->Save();
  ZelTrace("-ZELConfig::SetDunConnectionState bda - %ls", s.m_pDUNAppCfg->m_szStatus);
}

std::uint32_t ZELConfig::DialupNotificationThreadProcInternal() {
  ZELConfigState& s = *m_state;
  // A failed wait ends the thread as well, rather than letting it spin.
  while (WaitForSingleObject(s.m_hEventDialupNotification, INFINITE) == WAIT_OBJECT_0) {
    // The flag is tested right after waking, so that a shutdown does no more RAS work and raises
    // no further status change.
    if (s.m_fShutdown.load()) {
      // Uninitialize closes the event once this thread has ended.
      ZelTrace("ZELConfig::DialupNotificationThreadProcInternal - Shutdown received");
      break;
    }
    if (isconnectionActive(GetConnectionEntryName())) {
      s.m_dialupServiceState = ZEL_ITEM_STATE_CONNECTED;
      ZelTrace("ZELConfig::DialupNotificationThreadProcInternal - Dialup service state connected");
    } else {
      s.m_dialupServiceState = ZEL_ITEM_STATE_DISCONNECTED;
      ZelTrace("ZELConfig::DialupNotificationThreadProcInternal - Dialup service state dis-connected");
    }
    s.RaiseServiceStatusChange(0);
  }
  return 0;
}

void ZELConfig::LapStateChangeCallback(const std::uint8_t* bda, const std::uint8_t*, const std::uint8_t*, const GUID*,
                                       std::uint16_t comPort, std::uint32_t error) {
  ZELConfigState& s = *m_state;
  ZelTrace("+ZELConfig::LapStateChangeCallback Error=( %d )", static_cast<int>(error));
  if (s.ShuttingDown()) return;
  s.m_sLAPPort = comPort;
  // Pending is tested first because it is also different from success and would otherwise count as
  // disconnected.
  const ZEL_ITEM_STATE state = error == ORV_ERROR_PENDING ? ZEL_ITEM_STATE_CONNECTING
                               : error != ORV_SUCCESS     ? ZEL_ITEM_STATE_DISCONNECTED
                                                          : ZEL_ITEM_STATE_CONNECTED;
  s.m_lapState = state;
  if (!s.IsOwnAddress(bda)) return;
  for (ServiceRow row : {ServiceRow::AudioGateway, ServiceRow::Headset, ServiceRow::StereoHeadset,
                         ServiceRow::AudioSource, ServiceRow::MessageAccess})
    RefreshServiceRow(*this, row);
  if (state != ZEL_ITEM_STATE_CONNECTED) RefreshServiceRow(*this, ServiceRow::LanAccess);
  s.RaiseServiceStatusChange(0);
}

void ZELConfig::ActiveSyncStateCallback(const std::uint8_t* bda, std::uint32_t state) {
  ZELConfigState& s = *m_state;
  ZelTrace("+ZELConfig::ActiveSyncStateCallback ");
  if (s.ShuttingDown() || !s.IsOwnAddress(bda)) return;
  const ZEL_ITEM_STATE now = state != 0 ? ZEL_ITEM_STATE_CONNECTED : ZEL_ITEM_STATE_DISCONNECTED;
  // The exchange yields the previous state in one atomic step, so a repeated report raises
  // nothing: states 1 and then 2 both mean connected, and only the first is announced. Before
  // initialisation the state is stored silently.
  const ZEL_ITEM_STATE before = s.m_ActiveSyncState.exchange(now);
  if (now != before && s.m_fInitialized.load()) s.RaiseServiceStatusChange(static_cast<std::int32_t>(state));
}

}  // namespace orvapiM
