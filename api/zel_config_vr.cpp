// ZELConfig's voice-recognition members: the record's switch, and the stack's configuration
// reset that makes it take effect.
#include "api/trampolines.h"
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/base/win_error.h"

namespace orvapiM {
namespace {

// Writes the switch, then has the stack reload its configuration; the reset callback follows.
bool SwitchVoiceRecognition(ZELConfig& config, DWORD enabled) {
  ZELConfigState& s = ZELConfigAccess::State(config);
  if (s.m_porvAPI == nullptr) {
    config.m_dwExtendedError = ORV_ERROR_NOT_CONNECTED;
    return false;
  }
  if (s.m_pDevCfg == nullptr) return false;
  DWORD error = s.m_pDevCfg->Read();
  if (error == ERROR_SUCCESS) {
    s.m_pDevCfg->m_dwVoiceRecognitionEnabled = enabled;
    error = s.m_pDevCfg->Save();
  }
  if (error != ERROR_SUCCESS) {
    config.m_dwExtendedError = error;
    return false;
  }
  s.m_porvAPI->SetOnConfigResetCallback(VRResetConfigCallbackExt, IndexAsUserData(s.m_dwInstanceIndex));
  const OrvRc rc = s.m_porvAPI->BtmResetConfiguration();
  config.m_dwExtendedError = rc;
  return rc == ORV_SUCCESS;
}

}  // namespace

bool ZELConfig::IsVRSkypeIntegrationEnabled() {
  ZELConfigState& s = *m_state;
  if (s.m_pDevCfg == nullptr) return false;
  if (const DWORD error = s.m_pDevCfg->Read(); error != ERROR_SUCCESS) {
    m_dwExtendedError = error;
    return false;
  }
  return s.m_pDevCfg->m_dwVoiceRecognitionEnabled != 0;
}

bool ZELConfig::EnableVRSkypeIntegration() {
  ZelTrace("+ZELConfig::EnableVRSkypeIntegration");
  const bool done = SwitchVoiceRecognition(*this, 1);
  ZelTrace("+ZELConfig::EnableVRSkypeIntegration");
  return done;
}

bool ZELConfig::DisableVRSkypeIntegration() {
  ZelTrace("+ZELConfig::DisableVRSkypeIntegration");
  const bool done = SwitchVoiceRecognition(*this, 0);
  ZelTrace("-ZELConfig::DisableVRSkypeIntegration");
  return done;
}

void ZELConfig::SetOnVRResetConfigCallback(_onVRResetConfigCallback callback) {
  std::lock_guard<std::mutex> hold(m_state->m_callbackLock);
  m_state->m_VRResetConfig = std::move(callback);
}

void ZELConfig::VRResetConfigCallback() {
  ZELConfigState& s = *m_state;
  if (s.ShuttingDown()) return;
  _onVRResetConfigCallback callback;
  UserData userData;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    callback = s.m_VRResetConfig;
    userData = _onVRResetConfigUserData;
  }
  if (callback) callback(userData);
  // One reset per request: the next enable or disable registers again.
  if (s.m_porvAPI != nullptr) s.m_porvAPI->ClearConfigResetCallback();
}

}  // namespace orvapiM
