// Internal to platform/ras: the line a dial-up connection runs over, the modem of the entry's
// device name on its COM port, spoken to with one command and its final result at a time.
#pragma once

#include <atomic>
#include <string>

#include "platform/base/win_types.h"

namespace zel::ras {

// The modem class instance whose "FriendlyName" is the device name (without regard to case):
// its COM port number and its "UserInit" (empty when none). False when there is none.
bool FindModem(const std::u16string& deviceName, DWORD* port, std::string* userInit);

// Dials the entry at once (ras_dial.cpp); an empty number dials the entry's own. The dial's error.
DWORD DialEntryNow(const std::u16string& entry, const std::u16string& number, const std::u16string& user,
                   const std::u16string& password);

class ModemLine {
 public:
  static constexpr size_t kMaxLineBytes = 1024;
  static constexpr size_t kMaxReplyBytes = 64 * 1024;  // more before a final result: a fault

  ModemLine() = default;
  ~ModemLine();
  ModemLine(const ModemLine&) = delete;
  ModemLine& operator=(const ModemLine&) = delete;

  // ERROR_SUCCESS, or the open's error.
  DWORD Open(DWORD port);
  // Sends the command with its CR and waits up to timeoutMs for a final result line (OK,
  // ERROR, CONNECT..., NO CARRIER, BUSY, NO ANSWER, NO DIALTONE, AUTH OK, AUTH FAILED), which
  // it stores upper-cased. False on a time-out, a failed transfer, too many bytes, or when
  // *cancel becomes true.
  bool Command(const std::string& command, DWORD timeoutMs, const std::atomic<bool>& cancel, std::string* result);
  // The open port for the connection to keep; the line no longer closes it.
  HANDLE Release();

 private:
  bool ReadByte(ULONGLONG deadline, const std::atomic<bool>& cancel, char* c);

  HANDLE m_port = nullptr;
  HANDLE m_event = nullptr;
};

}  // namespace zel::ras
