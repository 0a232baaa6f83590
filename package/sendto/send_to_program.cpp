// The send-to program stand-in: reads its switches and its list file and records the run.
#include "package/sendto/send_to_program.h"

#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/kernel/bounded_record_log.h"
#include "platform/kernel/handle_table.h"
#include "platform/process/program_table.h"
#include "platform/text/device_address_text.h"

namespace zel::package {
namespace {

constexpr size_t kMaxRuns = 256;

zel::kernel::BoundedRecordLog<SendToRun, kMaxRuns>& Log() {
  static zel::kernel::BoundedRecordLog<SendToRun, kMaxRuns> log;
  return log;
}

// The buffer has its full size beforehand because the parser writes through a bare pointer. A
// failed parse discards it, so no partly filled address gets out.
std::optional<std::vector<BYTE>> ParseAddress(std::u16string_view text) {
  std::vector<BYTE> address(zel::text::kDeviceAddressBytes);
  if (!zel::text::ParseDeviceAddress(text, zel::text::DeviceAddressForm::Colons, address.data())) return std::nullopt;
  return address;
}

// The bytes of a file of at most ZEL_SEND_TO_MAX_LIST_BYTES.
DWORD ReadBounded(const std::u16string& path, std::string* bytes) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD result = ERROR_SUCCESS;
  char chunk[16 * 1024];
  for (;;) {
    DWORD got = 0;
    // A successful read of 0 bytes marks the end of the file; only a failed call is an error.
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      result = GetLastError();
      break;
    }
    if (got == 0) break;
    // Tested before appending, so the buffer stays within the limit. A file of exactly 1,048,576
    // bytes is 64 full chunks and passes; one more byte fails on the 65th read.
    if (bytes->size() + got > ZEL_SEND_TO_MAX_LIST_BYTES) {
      result = ERROR_INVALID_DATA;
      break;
    }
    bytes->append(chunk, got);
  }
  // The error was saved earlier because closing the handle may change the last error.
  CloseHandle(file);
  return result;
}

DWORD SendToMain(const zel::process::ProgramRun& run) {
  SendToRun entry;
  entry.commandLine = run.commandLine;
  bool fListGiven = false;
  // Argument 0 is the program itself. Unknown arguments are ignored, and of a repeated switch the
  // last one counts, even if it is malformed and the earlier one was good.
  for (size_t i = 1; i < run.arguments.size(); ++i) {
    const std::u16string_view argument = run.arguments[i];
    if (argument.starts_with(ZEL_SEND_TO_ADDRESS_SWITCH)) {
      entry.deviceAddress = ParseAddress(argument.substr(std::u16string_view(ZEL_SEND_TO_ADDRESS_SWITCH).size()));
    } else if (argument.starts_with(ZEL_SEND_TO_NAME_SWITCH)) {
      entry.deviceName = argument.substr(std::u16string_view(ZEL_SEND_TO_NAME_SWITCH).size());
    } else if (argument.starts_with(u"@") && argument.size() > 1) {
      entry.listFile = argument.substr(1);
      fListGiven = true;
    }
  }
  // The list is read only with a valid address and a list argument; a missing name is accepted.
  entry.exitCode =
      !entry.deviceAddress || !fListGiven ? ERROR_INVALID_PARAMETER : ReadSendToList(entry.listFile, &entry.files);
  // Taken out before the entry is moved into the log.
  const DWORD exitCode = entry.exitCode;
  Log().Add(std::move(entry));
  return exitCode;
}

}  // namespace

// *files is emptied first and filled only at the very end, so each error leaves it empty, not
// holding part of the list.
DWORD ReadSendToList(const std::u16string& listFile, std::vector<std::u16string>* files) {
  files->clear();
  std::string bytes;
  if (const DWORD read = ReadBounded(listFile, &bytes); read != ERROR_SUCCESS) return read;
  // The text must begin with FF FE, the little-endian mark. The even length guarantees that
  // bytes[i + 1] exists in the loop below.
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE)
    return ERROR_INVALID_DATA;
  std::vector<std::u16string> paths;
  std::u16string line;
  for (size_t i = 2; i < bytes.size(); i += 2) {
    // Low byte first: 41 00 becomes 0x0041, "A". Without the unsigned casts, a signed char E9
    // would extend to 0xFFE9 instead of 0x00E9.
    const char16_t c =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    // Dropping each carriage return makes CR LF and plain LF end a line alike.
    if (c == u'\r') continue;
    if (c != u'\n') {
      line.push_back(c);
      continue;
    }
    // Blank lines give no entry. The clear that follows puts the moved-from string back into a
    // known state.
    if (!line.empty()) paths.push_back(std::move(line));
    line.clear();
    if (paths.size() > ZEL_SEND_TO_MAX_FILES) return ERROR_INVALID_DATA;
  }
  if (!line.empty()) paths.push_back(std::move(line));
  // Needed again for a last line without a line feed: 4096 ended lines plus one unended line make
  // 4097, which the check in the loop has not seen.
  if (paths.size() > ZEL_SEND_TO_MAX_FILES) return ERROR_INVALID_DATA;
  *files = std::move(paths);
  return ERROR_SUCCESS;
}

void RegisterSendToProgram() { zel::process::RegisterProgram(ZEL_SEND_TO_PROGRAM, SendToMain); }

std::vector<SendToRun> SendToRuns() { return Log().Records(); }

void ClearSendToRuns() { Log().Clear(); }

}  // namespace zel::package
