// The package's send-to program "zelsendto_explorer.exe", started with the device's address,
// a name and "@" followed by a list file (UTF-16 text, a byte-order mark, one path a line).
// The stand-in, in the process program table, reads the list and records what it would send.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr WCHAR ZEL_SEND_TO_PROGRAM[] = u"zelsendto_explorer.exe";
inline constexpr WCHAR ZEL_SEND_TO_ADDRESS_SWITCH[] = u"-BD_ADDR=";
inline constexpr WCHAR ZEL_SEND_TO_NAME_SWITCH[] = u"-BD_NAME=";
// Bounds on the list file it reads.
inline constexpr size_t ZEL_SEND_TO_MAX_LIST_BYTES = 1024 * 1024;
inline constexpr size_t ZEL_SEND_TO_MAX_FILES = 4096;

struct SendToRun {
  std::u16string commandLine;
  // Six bytes, most significant first; empty when the switch is missing or malformed.
  std::optional<std::vector<BYTE>> deviceAddress;
  std::u16string deviceName;
  std::u16string listFile;  // the path after "@"
  // The paths the list holds, in order; empty when it could not be read (see exitCode).
  std::vector<std::u16string> files;
  // ERROR_SUCCESS; ERROR_INVALID_PARAMETER for a missing or malformed switch or list argument;
  // the file error when the list cannot be read; ERROR_INVALID_DATA for a list that is not
  // UTF-16 text with its mark or beyond the bounds.
  DWORD exitCode = 0;
};

// Registers the program under its file name (again after a program-table reset).
void RegisterSendToProgram();
// The runs so far (at most 256), in start order.
std::vector<SendToRun> SendToRuns();
void ClearSendToRuns();
// Reads a list file as the program does: *files, or the error as in SendToRun::exitCode.
DWORD ReadSendToList(const std::u16string& listFile, std::vector<std::u16string>* files);

}  // namespace zel::package
