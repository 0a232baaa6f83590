// The SMS editor stand-in: records its address switch, then waits to be terminated.
#include "package/sms_editor/sms_editor_program.h"

#include "package/device_program/device_program.h"
#include "platform/base/win_error.h"
#include "platform/kernel/bounded_record_log.h"
#include "platform/kernel/sync.h"
#include "platform/process/program_table.h"

namespace zel::package {
namespace {
constexpr size_t kMaxRuns = 256;

zel::kernel::BoundedRecordLog<SmsEditorRun, kMaxRuns>& Log() {
  static zel::kernel::BoundedRecordLog<SmsEditorRun, kMaxRuns> log;
  return log;
}

DWORD SmsEditorMain(const zel::process::ProgramRun& run) {
  Log().Add({run.commandLine, run.currentDirectory, ParseDeviceAddressSwitch(run.arguments)});
  // An editor stays open until the user (or TerminateProcess) ends it.
  WaitForSingleObject(run.terminateEvent, INFINITE);
  return ERROR_SUCCESS;
}
}  // namespace

void RegisterSmsEditorProgram() { zel::process::RegisterProgram(ZEL_SMS_EDITOR_PROGRAM, SmsEditorMain); }
std::vector<SmsEditorRun> SmsEditorRuns() { return Log().Records(); }
void ClearSmsEditorRuns() { Log().Clear(); }

}  // namespace zel::package
