// The stand-in programs CreateProcessW can start, registered by file name as modules are, and
// the log of start requests. A program is a function run on its own thread; its result is the
// exit code. package/ registers the package's programs here; tests register their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::process {

struct ProgramRun {
  std::u16string imagePath;    // the Windows path the program was started from
  std::u16string commandLine;  // exactly as the caller passed it
  std::vector<std::u16string> arguments;  // commandLine split as the C run time splits it
  std::u16string currentDirectory;
  DWORD processId = 0;
  // Signalled by TerminateProcess; valid while the program runs.
  HANDLE terminateEvent = nullptr;
};

using ProgramMain = std::function<DWORD(const ProgramRun& run)>;

// Replaces any program of the same file name (compared case-insensitively).
void RegisterProgram(std::u16string_view fileName, ProgramMain main);
bool UnregisterProgram(std::u16string_view fileName);

struct StartRequest {
  std::u16string applicationName;  // empty when none was given
  std::u16string commandLine;
  bool inheritHandles = false;
  DWORD creationFlags = 0;
  bool environmentGiven = false;
  std::u16string currentDirectory;  // empty when none was given
  std::u16string imagePath;         // the image found, empty when none was
  bool started = false;
};
std::vector<StartRequest> StartRequests();
void ClearStartRequests();

// Forgets the registrations and the request log (tests); programs still running go on.
void ResetProgramTable();

}  // namespace zel::process
