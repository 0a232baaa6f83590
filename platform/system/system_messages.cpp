// The system message table: Win32 errors by number, HRESULTs of the Win32 facility through
// their error number, and the generic COM results.
#include "platform/system/system_messages.h"

#include <map>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Looks up a fixed English text for an error number and writes it, with a line break, to the
// caller's buffer. Find tries the number as given and then, for an HRESULT of the Win32 facility,
// its low 16 bits. FormatMessageW checks the flags, then the lookup, then the size, so the buffer
// is written only once everything has passed.
constexpr DWORD kFacilityWin32Mask = 0xFFFF0000u;
constexpr DWORD kFacilityWin32 = 0x80070000u;

const std::map<DWORD, std::u16string>& Texts() {
  // Built on the first call, which C++ makes thread-safe, and not changed afterwards, so the
  // pointers Find hands out stay valid until static destruction. If a key were listed twice, the
  // map would keep only one of the texts.
  static const std::map<DWORD, std::u16string> texts = {
      {ERROR_SUCCESS, u"The operation completed successfully."},
      {ERROR_INVALID_FUNCTION, u"Incorrect function."},
      {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
      {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
      {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
      {ERROR_ACCESS_DENIED, u"Access is denied."},
      {ERROR_INVALID_HANDLE, u"The handle is invalid."},
      {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
      {ERROR_INVALID_DATA, u"The data is invalid."},
      {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
      {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning."},
      {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
      {ERROR_NOT_SUPPORTED, u"The request is not supported."},
      {ERROR_FILE_EXISTS, u"The file exists."},
      {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
      {ERROR_DISK_FULL, u"There is not enough space on the disk."},
      {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
      {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
      {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
      {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
      {ERROR_BAD_ARGUMENTS, u"One or more arguments are not correct."},
      {ERROR_BUSY, u"The requested resource is in use."},
      {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
      {ERROR_MORE_DATA, u"More data is available."},
      {ERROR_NO_MORE_ITEMS, u"No more data is available."},
      {ERROR_OPERATION_ABORTED,
       u"The I/O operation has been aborted because of either a thread exit or an application request."},
      {ERROR_IO_PENDING, u"Overlapped I/O operation is in progress."},
      {ERROR_SERVICE_DOES_NOT_EXIST, u"The specified service does not exist as an installed service."},
      {ERROR_DEVICE_NOT_CONNECTED, u"The device is not connected."},
      {ERROR_NOT_FOUND, u"Element not found."},
      {ERROR_CANCELLED, u"The operation was canceled by the user."},
      {ERROR_NOT_AUTHENTICATED,
       u"The operation being requested was not performed because the user has not been authenticated."},
      {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
      {static_cast<DWORD>(E_NOTIMPL), u"Not implemented."},
      {static_cast<DWORD>(E_FAIL), u"Unspecified error."},
      {static_cast<DWORD>(E_UNEXPECTED), u"Catastrophic failure."},
  };
  return texts;
}

const std::u16string* Find(DWORD code) {
  // The full number goes first, because results such as E_FAIL are in the table under their whole
  // value.
  auto it = Texts().find(code);
  if (it != Texts().end()) return &it->second;
  // 0x80070005 has 0x8007 in its upper half, so it is tried again as 5 and gets the access-denied
  // text. Other upper halves get no second try, which keeps their low bits from being taken for a
  // Win32 error number.
  if ((code & kFacilityWin32Mask) == kFacilityWin32) {
    it = Texts().find(code & 0xFFFFu);
    if (it != Texts().end()) return &it->second;
  }
  return nullptr;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* args) {
  (void)source;
  (void)languageId;
  (void)args;
  // The system flag must be set and neither of the other sources may be. A null buffer is refused
  // whatever the size, so the needed length cannot be asked for.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
      (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string* text = Find(messageId);
  if (text == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const std::u16string line = *text + u"\r\n";
  // size counts characters, with the NUL included. "Incorrect function." has 19 characters and 21
  // with the line break, so it needs a size of 22 and the call returns 21.
  if (line.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  line.copy(buffer, line.size());
  buffer[line.size()] = u'\0';
  return static_cast<DWORD>(line.size());
}
