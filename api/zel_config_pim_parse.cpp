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

// What differs between the contact and the calendar parse: the reader and the texts and code
// of its failure.
struct ParseKind {
  tOSIF_ERROR (*parse)(FILE* file, void* userData);
  LPCSTR openFailedTrace;
  LPCSTR parseFailedTrace;  // takes the reader's code
  ZEL_CONFIG_RETCODE parseError;
};

tOSIF_ERROR ParseContacts(FILE* file, void* userData) { return OSIF_ParseVCards(file, OnObjectCallbackExt, userData); }
tOSIF_ERROR ParseCalendar(FILE* file, void* userData) {
  return OSIF_ParseVCalendars(file, u"", OnObjectCallbackExt, userData);
}

constexpr ParseKind kContacts{ParseContacts, "ZELConfig::ParseVCard FILE_OPEN Failed",
                              "ZELConfig::ParseVCard OSIF_ParseVCards Failed error = 0x%x", PARSE_VCARD_ERROR};
constexpr ParseKind kCalendar{ParseCalendar, "ZELConfig::ParseVCAL - FILE_Open failed",
                              "ZELConfig::ParseVCAL - OSID_ParseVCalendars failed error = 0x%x", PARSE_VCAL_ERROR};

// Opens the file, runs the reader with the instance's index as user data and closes it; the
// reader's code of a failed parse goes to *extended (0 otherwise).
ZEL_CONFIG_RETCODE ParseFile(const ParseKind& kind, const std::u16string& path, DWORD instance, DWORD* extended) {
  FILE* file = nullptr;
  if (FILE_Open(&file, path.c_str(), "rb") != 0) {
    ZelTraceErr(kind.openFailedTrace);
    *extended = OSIF_ERROR_FILE_OPEN;
    return PARSE_OPEN_FILE_ERROR;
  }
  const tOSIF_ERROR parsed = kind.parse(file, IndexAsUserData(instance));
  FILE_Close(file, path.c_str());
  *extended = ParsedWell(parsed) ? 0 : parsed;
  if (ParsedWell(parsed)) return CONFIG_SUCCESS;
  ZelTraceErr(kind.parseFailedTrace, parsed);
  return kind.parseError;
}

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
  const ZEL_CONFIG_RETCODE result = ParseFile(kContacts, strPath, s.m_dwInstanceIndex, &m_dwExtendedError);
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
  const ZEL_CONFIG_RETCODE result = ParseFile(kCalendar, strPath, s.m_dwInstanceIndex, &m_dwExtendedError);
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
