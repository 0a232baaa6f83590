// A phone's modem as a scenario describes it: the COM port it appears on, what kind of phone
// answers, and how it answers the AT commands the dialer sends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

enum class ModemKind { Gsm, Cdma };

// The credentials the network asks of a data call through one access point.
struct ModemLogin {
  std::string apn;
  std::string login;
  std::string password;
  bool operator==(const ModemLogin&) const = default;
};

struct ModemDescription {
  std::uint32_t port = 0;  // COM port number, 1 to 126
  std::string friendlyName;
  ModemKind kind = ModemKind::Gsm;
  std::string model;  // the AT+GMM information line, as the phone writes it
  bool echo = true;
  bool lowerCase = false;   // final results and information lines in lower case
  std::string operatorId;   // numeric MCC+MNC ("20404"); empty: the phone has no operator query
  std::string operatorName = "Operator";
  bool registered = true;   // AT+CGREG? answers OK (GSM only)
  std::string cgdcontRange = "(1-3)";
  std::string cad = "1";    // the AT+CAD? information line of a CDMA phone
  std::vector<std::string> accounts;  // APNs a data dial connects with; empty: any
  // Access points whose data calls authenticate with these credentials; others take any.
  std::vector<ModemLogin> logins;
  std::map<std::string, std::string> answers;  // command (any case) -> reply bytes after the echo
  std::uint32_t delayMs = 0;  // from a command's CR to its reply

  bool operator==(const ModemDescription&) const = default;
};

}  // namespace sim
