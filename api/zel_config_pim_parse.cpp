// ZELConfig's parse members: contact and calendar files read by the readers of pim/, each
// object handed to the caller wrapped in ZELPIMObject / ZELVCalObject.
#include "api/pim_trampolines.h"
#include "api/trampolines.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "pim/osif_file.h"
#include "pim/vcal_reader.h"
#include "pim/vcard_reader.h"

namespace orvapiM {
namespace {

// 18 (complete) and 19 (complete with warnings) are a successful parse.
bool ParsedWell(tOSIF_ERROR result) { return result == OSIF_OBJECT_COMPLETE || result == OSIF_OBJECT_WARNINGS; }

}  // namespace

ZEL_CONFIG_RETCODE ZELConfig::ParseVCard(const std::u16string& strPath, _ObjectParseCallback callback,
                                         const UserData& userData) {
  ZelTrace("+ZELConfig::ParseVCard");
  ZELConfigState& s = *m_state;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_objectParseCallback = std::move(callback);
    s.m_parseUserData = userData;
  }
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  FILE* file = nullptr;
  if (FILE_Open(&file, strPath.c_str(), "rb") != 0) {
    ZelTraceErr("ZELConfig::ParseVCard FILE_OPEN Failed");
    m_dwExtendedError = OSIF_ERROR_FILE_OPEN;
    result = PARSE_OPEN_FILE_ERROR;
  } else {
    const tOSIF_ERROR parsed = OSIF_ParseVCards(file, OnObjectCallbackExt, IndexAsUserData(s.m_dwInstanceIndex));
    m_dwExtendedError = ParsedWell(parsed) ? 0 : parsed;
    if (!ParsedWell(parsed)) {
      ZelTraceErr("ZELConfig::ParseVCard OSIF_ParseVCards Failed error = 0x%x", parsed);
      result = PARSE_VCARD_ERROR;
    }
    FILE_Close(file, strPath.c_str());
  }
  // Objects reach the caller only while its parse runs.
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_objectParseCallback = nullptr;
    s.m_parseUserData.reset();
  }
  ZelTrace("-ZELConfig::ParseVCard");
  return result;
}

ZEL_CONFIG_RETCODE ZELConfig::ParseVCAL(const std::u16string& strPath, _ObjectParseVCalCallback callback,
                                        const UserData& userData) {
  ZelTrace("+ZELConfig::ParseVCAL");
  ZELConfigState& s = *m_state;
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_vcalParseCallback = std::move(callback);
    s.m_vcalParseUserData = userData;
  }
  ZEL_CONFIG_RETCODE result = CONFIG_SUCCESS;
  FILE* file = nullptr;
  if (FILE_Open(&file, strPath.c_str(), "rb") != 0) {
    ZelTraceErr("ZELConfig::ParseVCAL - FILE_Open failed");
    m_dwExtendedError = OSIF_ERROR_FILE_OPEN;
    result = PARSE_OPEN_FILE_ERROR;
  } else {
    const tOSIF_ERROR parsed =
        OSIF_ParseVCalendars(file, u"", OnObjectCallbackExt, IndexAsUserData(s.m_dwInstanceIndex));
    m_dwExtendedError = ParsedWell(parsed) ? 0 : parsed;
    if (!ParsedWell(parsed)) {
      ZelTraceErr("ZELConfig::ParseVCAL - OSID_ParseVCalendars failed error = 0x%x", parsed);
      result = PARSE_VCAL_ERROR;
    }
    FILE_Close(file, strPath.c_str());
  }
  {
    std::lock_guard<std::mutex> hold(s.m_callbackLock);
    s.m_vcalParseCallback = nullptr;
    s.m_vcalParseUserData.reset();
  }
  ZelTrace("-ZELConfig::ParseVCAL");
  return result;
}

void ZELConfig::OnObjectCallback(int store_id, tagvObject* pObject, int status) {
  ZELConfigState& s = *m_state;
  if (!s.m_fInitialized) return;
  const BDAddress bda = s.m_myBDA.load();
  if (store_id == OSIF_STORE_PHONEBOOK) {
    _ObjectParseCallback callback;
    UserData userData;
    {
      std::lock_guard<std::mutex> hold(s.m_callbackLock);
      callback = s.m_objectParseCallback;
      userData = s.m_parseUserData;
    }
    if (!callback) return;
    auto object = std::make_shared<ZELPIMObject>(pObject, static_cast<std::uint32_t>(status));
    callback(bda, object, userData);
    object->m_pObject = nullptr;  // the record goes when this returns; a kept view reads empty
  } else if (store_id == OSIF_STORE_CALENDAR) {
    _ObjectParseVCalCallback callback;
    UserData userData;
    {
      std::lock_guard<std::mutex> hold(s.m_callbackLock);
      callback = s.m_vcalParseCallback;
      userData = s.m_vcalParseUserData;
    }
    if (!callback) return;
    auto object = std::make_shared<ZELVCalObject>(pObject, static_cast<std::uint32_t>(status));
    callback(bda, object, userData);
    object->m_pObject = nullptr;
  }
}

}  // namespace orvapiM
