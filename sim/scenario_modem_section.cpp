// The "modem" member of a device: the phone's modem behind its dial-up port.
#include "sim/scenario_modem_section.h"

#include "sim/scenario_limits.h"

namespace sim {
namespace {
constexpr std::uint32_t kMaxComPort = 126;
constexpr size_t kMaxModemText = 256;
constexpr size_t kMaxModemAccounts = 32;
constexpr size_t kMaxModemAnswers = 64;
constexpr size_t kMaxModemAnswerBytes = 8192;
constexpr std::uint32_t kMaxModemDelayMs = 600'000;

// [{"apn": ..., "login": ..., "password": ...}, ...]
bool ReadModemLogins(const Json& logins, const std::string& path, ReadProblem& problem,
                     std::vector<ModemLogin>* out) {
  for (size_t i = 0; i < logins.size(); ++i) {
    ObjectReader r(logins[i], IndexPath(path, i), problem);
    ModemLogin login;
    r.String("apn", Presence::Required, kMaxModemText, &login.apn);
    r.String("login", Presence::Optional, kMaxModemText, &login.login);
    r.String("password", Presence::Optional, kMaxModemText, &login.password);
    if (!r.RejectUnknownMembers()) return false;
    out->push_back(std::move(login));
  }
  return true;
}
}  // namespace

bool ReadModemSection(const Json& value, const std::string& path, ReadProblem& problem,
                      std::optional<ModemDescription>* out) {
  ObjectReader r(value, path, problem);
  ModemDescription modem;
  std::string kind = "gsm";
  r.Unsigned("port", Presence::Required, &modem.port, kMaxComPort);
  r.String("friendlyName", Presence::Optional, kMaxModemText, &modem.friendlyName);
  r.String("kind", Presence::Optional, 8, &kind);
  r.String("model", Presence::Optional, kMaxModemText, &modem.model);
  r.Bool("echo", &modem.echo);
  r.Bool("lowerCase", &modem.lowerCase);
  r.String("operator", Presence::Optional, 16, &modem.operatorId);
  r.String("operatorName", Presence::Optional, kMaxModemText, &modem.operatorName);
  r.Bool("registered", &modem.registered);
  r.String("cgdcontRange", Presence::Optional, 32, &modem.cgdcontRange);
  r.String("cad", Presence::Optional, 32, &modem.cad);
  r.Unsigned("delayMs", Presence::Optional, &modem.delayMs, kMaxModemDelayMs);
  const Json* accounts = r.Array("accounts", kMaxModemAccounts);
  const Json* answers = r.Object("answers", kMaxModemAnswers);
  const Json* logins = r.Array("logins", kMaxModemAccounts);
  if (!r.RejectUnknownMembers()) return false;
  if (logins && !ReadModemLogins(*logins, MemberPath(path, "logins"), problem, &modem.logins)) return false;
  if (modem.port == 0) return problem.Fail(MemberPath(path, "port"), "0 is not a COM port");
  if (kind != "gsm" && kind != "cdma") return problem.Fail(MemberPath(path, "kind"), "not \"gsm\" or \"cdma\"");
  modem.kind = kind == "cdma" ? ModemKind::Cdma : ModemKind::Gsm;
  for (char c : modem.operatorId)
    if (c < '0' || c > '9') return problem.Fail(MemberPath(path, "operator"), "not a numeric MCC and MNC");
  if (accounts) {
    for (size_t i = 0; i < accounts->size(); ++i) {
      std::string apn;
      if (!ReadString((*accounts)[i], IndexPath(MemberPath(path, "accounts"), i), kMaxModemText, &apn, problem))
        return false;
      modem.accounts.push_back(std::move(apn));
    }
  }
  if (answers) {
    for (const auto& [command, reply] : answers->items()) {
      std::string bytes;
      if (!ReadString(reply, MemberPath(MemberPath(path, "answers"), command), kMaxModemAnswerBytes, &bytes, problem))
        return false;
      modem.answers[command] = std::move(bytes);
    }
  }
  *out = std::move(modem);
  return true;
}

}  // namespace sim
