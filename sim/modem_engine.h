// The AT command engine of a simulated phone modem: bytes in, timed replies out. It keeps
// what a phone keeps between commands (echo, the operator format, the contexts) and reads
// the world's "modem.*" faults at each command.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/modem.h"

namespace sim {

// Bytes the modem sends, delayMs after the command that caused them.
struct ModemOutput {
  std::uint32_t delayMs = 0;
  std::string bytes;
};

inline constexpr size_t kMaxModemCommandBytes = 512;  // a longer line is dropped, as a phone does
inline constexpr size_t kModemFloodLineBytes = 40;

class ModemEngine {
 public:
  explicit ModemEngine(ModemDescription description);

  // The echo and replies of the bytes written to the modem, in order.
  std::vector<ModemOutput> Receive(std::string_view bytes);
  bool Connected() const { return m_connected; }

 private:
  std::vector<ModemOutput> Command(const std::string& line);
  std::string Answer(const std::string& upper, const std::string& line);
  std::string Framed(std::string_view line) const;
  // "PAP <hex login> <hex password>" ("-" for empty) after CONNECT.
  std::string Authenticate(const std::string& line) const;

  ModemDescription m_modem;
  std::string m_line;
  bool m_lineTooLong = false;
  bool m_echo;
  bool m_numericOperator = false;
  bool m_connected = false;
  std::map<int, std::string> m_contexts;  // cid -> APN
  std::string m_dialledApn;  // the context's APN of the data call up now
};

}  // namespace sim
