// Answering AT commands the way GSM and CDMA phones do: echo, information lines framed by
// CR LF, a final OK or ERROR, and the dial results.
#include "sim/modem_engine.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "sim/world.h"

namespace sim {
namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::int64_t IntegerFault(std::string_view name, std::int64_t fallback) {
  const auto value = TheWorld().Fault(name);
  if (value && std::holds_alternative<std::int64_t>(*value)) return std::get<std::int64_t>(*value);
  return fallback;
}

std::string TextFault(std::string_view name) {
  const auto value = TheWorld().Fault(name);
  return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : std::string();
}

bool FlagFault(std::string_view name) {
  const auto value = TheWorld().Fault(name);
  return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

// Lines of printable garbage, CR LF ended, count bytes in all.
std::string Flood(size_t count) {
  std::string flood;
  flood.reserve(count);
  while (flood.size() < count) {
    const size_t line = std::min(kModemFloodLineBytes, count - flood.size());
    for (size_t i = 0; i + 2 < line; ++i) flood += static_cast<char>('A' + (flood.size() + i) % 26);
    flood += line >= 2 ? "\r\n" : std::string(line, '#');
  }
  return flood;
}

// "ATD*99***2#" -> 2; "*99#" -> 1.
int DialContext(std::string_view number) {
  const size_t stars = number.find("***");
  if (stars == std::string_view::npos) return 1;
  int cid = 0;
  for (size_t i = stars + 3; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i)
    cid = cid * 10 + (number[i] - '0');
  return cid == 0 ? 1 : cid;
}

}  // namespace

ModemEngine::ModemEngine(ModemDescription description) : m_modem(std::move(description)), m_echo(m_modem.echo) {
  std::map<std::string, std::string> answers;  // looked up by the upper-cased command
  for (auto& [command, reply] : m_modem.answers) answers[Upper(command)] = std::move(reply);
  m_modem.answers = std::move(answers);
}

std::vector<ModemOutput> ModemEngine::Receive(std::string_view bytes) {
  std::vector<ModemOutput> out;
  for (char c : bytes) {
    if (c == '\n') continue;
    if (c != '\r') {
      if (m_line.size() < kMaxModemCommandBytes) {
        m_line += c;
      } else {
        m_lineTooLong = true;
      }
      continue;
    }
    const std::string line = std::move(m_line);
    const bool dropped = m_lineTooLong;
    m_line.clear();
    m_lineTooLong = false;
    if (dropped || FlagFault("modem.silent")) continue;
    for (ModemOutput& o : Command(line)) out.push_back(std::move(o));
  }
  return out;
}

// A result code or information line as a phone frames it: CR LF before and after.
std::string ModemEngine::Framed(std::string_view line) const {
  std::string text(line);
  if (m_modem.lowerCase)
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "\r\n" + text + "\r\n";
}

std::vector<ModemOutput> ModemEngine::Command(const std::string& line) {
  std::vector<ModemOutput> out;
  if (m_echo) out.push_back({0, line + "\r"});
  const std::uint32_t delay = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(IntegerFault("modem.delayMs", m_modem.delayMs), 0, 24 * 3600 * 1000));
  std::string reply;
  if (const std::string ring = TextFault("modem.unsolicited"); !ring.empty()) reply += "\r\n" + ring + "\r\n";
  if (const std::int64_t flood = IntegerFault("modem.flood", 0); flood > 0)
    reply += Flood(static_cast<size_t>(std::min<std::int64_t>(flood, 1 << 20)));
  const std::string upper = Upper(line);
  if (auto it = m_modem.answers.find(upper); it != m_modem.answers.end()) {
    reply += it->second;
  } else {
    reply += Answer(upper, line);
  }
  out.push_back({delay, std::move(reply)});
  return out;
}

std::string ModemEngine::Answer(const std::string& upper, const std::string& line) {
  const bool cdma = m_modem.kind == ModemKind::Cdma;
  const std::string ok = Framed("OK");
  const std::string error = Framed("ERROR");
  if (upper == "AT" || upper == "ATZ" || upper == "ATH" || upper == "ATH0" || upper == "AT+CHUP") {
    if (upper != "AT") m_connected = false;
    return ok;
  }
  if (upper == "ATE0" || upper == "ATE1") {
    m_echo = upper == "ATE1";
    return ok;
  }
  if (upper == "AT+GMM") return (m_modem.model.empty() ? "" : Framed(m_modem.model)) + ok;
  if (upper == "AT+CAD?") return cdma ? Framed(m_modem.cad) + ok : error;
  if (upper == "AT+CGREG?") return !cdma && m_modem.registered ? Framed("+CGREG: 0,1") + ok : error;
  if (upper == "AT+COPS?") {
    if (cdma || m_modem.operatorId.empty()) return error;
    return Framed(m_numericOperator ? "+COPS: 0,2,\"" + m_modem.operatorId + "\",2"
                                    : "+COPS: 0,0,\"" + m_modem.operatorName + "\"") +
           ok;
  }
  if (upper == "AT+COPS=3,2") {
    if (cdma) return error;
    m_numericOperator = true;
    return ok;
  }
  if (upper == "AT+COPS=3,0") {
    m_numericOperator = false;
    return ok;
  }
  if (upper == "AT+CGDCONT=?")
    return cdma ? error : Framed("+CGDCONT: " + m_modem.cgdcontRange + ",\"IP\",,,(0-2),(0-4)") + ok;
  if (upper.starts_with("AT+CGDCONT=")) {
    // AT+CGDCONT=cid,"IP","apn"
    const std::string args = line.substr(11);
    const size_t comma = args.find(',');
    const size_t quote = args.rfind('"');
    const size_t open = quote == std::string::npos || quote == 0 ? std::string::npos : args.rfind('"', quote - 1);
    if (cdma || comma == std::string::npos || open == std::string::npos || open <= comma) return error;
    int cid = 0;
    for (char c : args.substr(0, comma)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return error;
      cid = cid * 10 + (c - '0');
      if (cid > 255) return error;
    }
    m_contexts[cid] = args.substr(open + 1, quote - open - 1);
    return ok;
  }
  if (upper == "AT+CHV") return cdma ? ok : error;
  if (upper.starts_with("AT+CDV=")) {
    if (!cdma) return error;
    const std::string answer = TextFault("modem.answer");
    return answer.empty() ? ok : Framed(answer);
  }
  if (upper.starts_with("ATD")) {
    const std::string number = upper.substr(3);
    const std::string answer = TextFault("modem.answer");
    if (!number.empty() && number.back() == ';') return answer.empty() ? ok : Framed(answer);  // a voice call
    if (!answer.empty()) return Framed(answer);
    const bool data = cdma ? number == "#777" : number.starts_with("*99");
    if (!data) return Framed("NO CARRIER");
    if (!cdma && !m_modem.accounts.empty()) {
      const auto apn = m_contexts.find(DialContext(number));
      if (apn == m_contexts.end() ||
          std::find(m_modem.accounts.begin(), m_modem.accounts.end(), apn->second) == m_modem.accounts.end())
        return Framed("NO CARRIER");
    }
    const auto context = m_contexts.find(DialContext(number));
    m_dialledApn = cdma || context == m_contexts.end() ? std::string() : context->second;
    m_connected = true;
    return Framed("CONNECT");
  }
  if (m_connected && upper.starts_with("PAP ")) return Authenticate(line);
  return error;
}

std::string ModemEngine::Authenticate(const std::string& line) const {
  const auto unhex = [](std::string_view hex, std::string* out) {
    if (hex == "-") return true;
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
      int byte = 0;
      for (char c : hex.substr(i, 2)) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0) return false;
        byte = byte * 16 + digit;
      }
      *out += static_cast<char>(byte);
    }
    return true;
  };
  const std::string args = line.substr(4);
  const size_t space = args.find(' ');
  std::string login, password;
  if (space == std::string::npos || !unhex(std::string_view(args).substr(0, space), &login) ||
      !unhex(std::string_view(args).substr(space + 1), &password))
    return Framed("AUTH FAILED");
  for (const ModemLogin& l : m_modem.logins)
    if (l.apn == m_dialledApn) return Framed(l.login == login && l.password == password ? "AUTH OK" : "AUTH FAILED");
  return Framed("AUTH OK");
}

}  // namespace sim
