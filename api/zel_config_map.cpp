// ZELConfig's message-access state callback and its caller callback.
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/text/code_page.h"
#include "platform/text/wide_string.h"
#include "stack/ms_conversions.h"

namespace orvapiM {
namespace {
constexpr WORD kMessageAccessClass = 0x1132;
// Upper limit for the scan of bdName, so a name with no terminator is cut here.
constexpr size_t kNameBytes = 248;
}  // namespace

// Both fields change under one lock, so MAPStateChangeCallback, which copies them under it, never
// pairs a new callback with old user data.
void ZELConfig::SetOnMAPStatusChangedCallback(_onMAPStateChangeCallback callback, const UserData& userData) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_mapStatusChange = std::move(callback);
  m_state->m_mapStatusChangeUserData = userData;
}

// The caller's callback runs before the stored state is refreshed, so getMapServiceState called
// from inside it may still return the earlier value.
void ZELConfig::MAPStateChangeCallback(const std::uint8_t* bda, const std::uint8_t* devClass,
                                       const std::uint8_t* bdName, std::int32_t handle, std::int32_t status) {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  ZelTrace("+ZELConfig::MapStateChange ");
  const ZEL_ITEM_STATE before = s.m_MapState.load();
  if (s.IsOwnAddress(bda)) {
    BLUETOOTH_ADDRESS address;
    BDAToBthAddr(&address, bda);
    // Packs the three bytes highest first: 0x5A, 0x02, 0x0C give 0x5A020C. A null devClass gives
    // 0.
    const DWORD cod = devClass != nullptr ? (DWORD{devClass[0]} << 16) | (DWORD{devClass[1]} << 8) | devClass[2] : 0;
    const char* name = reinterpret_cast<const char*>(bdName);
    const WString nameText =
        name != nullptr ? zel::text::AnsiToWide(std::string_view(name, zel::text::BoundedLength(name, kNameBytes)))
                        : WString();
    _onMAPStateChangeCallback callback;
    UserData userData;
    {
      // Copied under the lock but called after its release, so the callback may register another
      // one without deadlock.
      std::lock_guard<std::mutex> hold(s.m_callbackLock);
      callback = s.m_mapStatusChange;
      userData = s.m_mapStatusChangeUserData;
    }
    if (callback) callback(address.ullLong, cod, nameText, handle, status, userData);
    // The stack server is asked afresh; the status argument does not decide the state.
    s.m_MapState = QueryServiceState(*this, kMessageAccessClass, kMessageAccessClass, s.m_strMapServiceName);
    // A repeated report that leaves the state unchanged raises nothing, nor does one that arrives
    // before m_fInitialized is set.
    if (s.m_MapState.load() != before && s.m_fInitialized.load()) s.RaiseServiceStatusChange(status);
  }
  ZelTrace("-ZELConfig::MapStateChange");
}

}  // namespace orvapiM
