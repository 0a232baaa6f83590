// The package's SMS editor "ZelTexter.exe", started with " /deviceAddr=" and the phone's twelve
// hexadecimal digits (or through its shortcut). The stand-in records each start and runs until
// it is terminated.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr WCHAR ZEL_SMS_EDITOR_PROGRAM[] = u"ZelTexter.exe";

struct SmsEditorRun {
  std::u16string commandLine;
  std::u16string currentDirectory;
  std::optional<std::vector<BYTE>> deviceAddress;  // six bytes; empty without a valid switch
};

void RegisterSmsEditorProgram();
std::vector<SmsEditorRun> SmsEditorRuns();
void ClearSmsEditorRuns();

}  // namespace zel::package
