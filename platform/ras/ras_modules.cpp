// Registering the remote access libraries' exports.
#include "platform/ras/ras_modules.h"

#include "platform/module/module_registry.h"
#include "platform/ras/ras.h"
#include "platform/ras/ras_dial.h"
#include "platform/ras/ras_phonebook.h"

namespace zel::ras {

// Not a system export: the new-entry wizard cannot run without a window system.
static DWORD RasCreatePhonebookEntryW(HWND, LPCWSTR) { return ERROR_CANNOT_OPEN_PHONEBOOK; }

void RegisterRasModules() {
  using module::AsFarProc;
  module::RegisterModule(kRasApiLibrary, {{"RasEnumEntriesW", AsFarProc(&RasEnumEntriesW)},
                                          {"RasEnumConnectionsW", AsFarProc(&RasEnumConnectionsW)},
                                          {"RasDialW", AsFarProc(&RasDialW)},
                                          {"RasHangUpW", AsFarProc(&RasHangUpW)},
                                          {"RasGetConnectStatusW", AsFarProc(&RasGetConnectStatusW)},
                                          {"RasGetEntryDialParamsW", AsFarProc(&RasGetEntryDialParamsW)},
                                          {"RasGetEntryPropertiesW", AsFarProc(&RasGetEntryPropertiesW)},
                                          {"RasSetEntryPropertiesW", AsFarProc(&RasSetEntryPropertiesW)},
                                          {"RasCreatePhonebookEntryW", AsFarProc(&RasCreatePhonebookEntryW)},
                                          {"RasGetErrorStringW", AsFarProc(&RasGetErrorStringW)},
                                          {"RasGetCredentialsW", AsFarProc(&RasGetCredentialsW)},
                                          {"RasSetCredentialsW", AsFarProc(&RasSetCredentialsW)},
                                          {"RasConnectionNotificationW", AsFarProc(&RasConnectionNotificationW)}});
  module::RegisterModule(kRasDialogLibrary, {{"RasDialDlgW", AsFarProc(&RasDialDlgW)}});
}

}  // namespace zel::ras
