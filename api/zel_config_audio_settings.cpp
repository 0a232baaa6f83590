// ZELConfig's audio settings: the instance's headset and notification values with the two
// members that save them, and the audio values of the device record.
#include "api/zel_config_internal.h"
#include "api/zel_config_state.h"
#include "config/notification_sound_settings.h"
#include "core/trace.h"
#include "platform/base/win_error.h"

namespace orvapiM {
namespace {

constexpr DWORD kHandsfreeAccess = 2;
constexpr DWORD kHandsfreeAuthorize = 3;
constexpr DWORD kNotifyAudioBit = 0x1;
constexpr DWORD kNotifyVideoBit = 0x2;

// Contact access, default application and notifications; readTrace has one %x, the registry's error.
ZEL_CONFIG_RETCODE SaveHeadsetConfig(ZELConfig& config, const char* readTrace) {
  ZELConfigState& s = ZELConfigAccess::State(config);
  CBTDevCfg record(DeviceKeyName(config).c_str());
  if (const DWORD error = record.Read(); error != ERROR_SUCCESS) {
    ZelTraceErr(readTrace, error);
    config.m_dwExtendedError = error;
    return config.m_dwLastError = HEADSET_CONFIG_ERRORREADINGCONFIG;
  }
  if (s.m_contactAccess == HEADSET_CONTACT_ACCESS) record.m_dwHandsfreeCfg = kHandsfreeAccess;
  if (s.m_contactAccess == HEADSET_CONTACT_AUTHORIZE) record.m_dwHandsfreeCfg = kHandsfreeAuthorize;
  record.m_dwDefaultAudio = s.m_defaultSkype;
  DWORD error = record.Save();
  if (error == ERROR_SUCCESS) {
    CNotificationSoundsCfg sounds(record.m_szKeyName);
    sounds.Read();  // a missing entry is made by the save
    sounds.m_dwNotify = (s.m_fNotifyAudio == 1 ? kNotifyAudioBit : 0) | (s.m_fNotifyVideo == 1 ? kNotifyVideoBit : 0);
    error = sounds.Save();
  }
  if (error != ERROR_SUCCESS) {
    ZelTraceErr("ZELConfig::SaveHeadsetConfig.  Save failed.  Error = 0x%x", error);
    config.m_dwExtendedError = error;
    return config.m_dwLastError = HEADSET_CONFIG_ERRORREADINGCONFIG;
  }
  return config.m_dwLastError = HEADSET_CONFIG_SUCCESS;
}

// The instance's device record read afresh; null (with the error in m_dwExtendedError) when the
// instance has none or it cannot be read, so that nothing stale is written back.
CBTDevCfg* FreshRecord(ZELConfig& config) {
  ZELConfigState& s = ZELConfigAccess::State(config);
  if (s.m_pDevCfg == nullptr) return nullptr;
  if (const DWORD error = s.m_pDevCfg->Read(); error != ERROR_SUCCESS) {
    config.m_dwExtendedError = error;
    return nullptr;
  }
  return s.m_pDevCfg.get();
}

// Reads the record, sets one value and saves; false when any step fails.
bool ChangeRecord(ZELConfig& config, DWORD BTDevRecordValues::*field, DWORD value) {
  CBTDevCfg* record = FreshRecord(config);
  if (record == nullptr) return false;
  record->*field = value;
  if (const DWORD error = record->Save(); error != ERROR_SUCCESS) {
    config.m_dwExtendedError = error;
    return false;
  }
  return true;
}

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::SaveMonoHeadsetConfig() {
  return SaveHeadsetConfig(*this, "ZELConfig::SaveMonoHeadsetConfig.  cfgDev.Read failed.  Error = 0x%x");
}

ZEL_CONFIG_RETCODE ZELConfig::SaveStereoHeadsetConfig() {
  return SaveHeadsetConfig(*this, "ZELConfig::SaveStereoHeadsetConfig.  cfgDev.Read failed.  Error = 0x%x");
}

ZEL_CONFIG_RETCODE ZELConfig::SetDefaultSkypeApplication(std::uint32_t value) {
  m_state->m_defaultSkype = value;
  return HEADSET_CONFIG_SUCCESS;
}

ZEL_CONFIG_RETCODE ZELConfig::SetAudioNotification(std::uint32_t value) {
  m_state->m_fNotifyAudio = value;
  return HEADSET_CONFIG_SUCCESS;
}

ZEL_CONFIG_RETCODE ZELConfig::SetVisualNotification(std::uint32_t value) {
  m_state->m_fNotifyVideo = value;
  return HEADSET_CONFIG_SUCCESS;
}

ZEL_CONFIG_RETCODE ZELConfig::SetContactAccess(ZEL_HEADSET_CONTACT_ACCESS access) {
  m_state->m_contactAccess = access;
  return HEADSET_CONFIG_SUCCESS;
}

std::uint32_t ZELConfig::GetDefaultSkypeApplication() const { return m_state->m_defaultSkype; }
std::uint32_t ZELConfig::GetAudioNotification() const { return m_state->m_fNotifyAudio; }
std::uint32_t ZELConfig::GetVisualNotification() const { return m_state->m_fNotifyVideo; }
ZEL_HEADSET_CONTACT_ACCESS ZELConfig::GetContactAccess() const { return m_state->m_contactAccess; }

ZEL_CONFIG_RETCODE ZELConfig::SetSCMSSetting(std::uint32_t) { return HEADSET_CONFIG_SUCCESS; }
std::uint32_t ZELConfig::GetSCMSSetting() const { return 0; }
std::uint32_t ZELConfig::IsSCMSVisible() const { return 0; }

bool ZELConfig::GetAllowHFCalls() {
  const CBTDevCfg* record = FreshRecord(*this);
  return record != nullptr && record->m_dwAllowHFCalls == 1;
}

bool ZELConfig::SetAllowHFCalls(bool allow) {
  return ChangeRecord(*this, &BTDevRecordValues::m_dwAllowHFCalls, allow ? 1 : 0);
}

bool ZELConfig::UpdateSupportedAudioService(std::uint32_t value) {
  ZelTrace("ZELConfig::UpdateSupportedAudioService - Supported Audio Service value  = %d", value);
  return ChangeRecord(*this, &BTDevRecordValues::m_dwConnectHeadset, value);
}

bool ZELConfig::NeedSCO(std::uint32_t value) {
  ZelTrace("ZELConfig::NeedSCO - Set NeedSCO to %d", value);
  return ChangeRecord(*this, &BTDevRecordValues::m_dwNeedSCO, value);
}

std::uint32_t ZELConfig::GetNeedSCO() {
  const CBTDevCfg* record = FreshRecord(*this);
  const DWORD needSco = record != nullptr ? record->m_dwNeedSCO : 0;
  ZelTrace("m_dwNeedSCO = %ld", needSco);
  return needSco;
}

}  // namespace orvapiM
