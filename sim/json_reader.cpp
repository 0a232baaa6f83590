// Typed, bounded reads of JSON values, reporting the first bad field by its path.
#include "sim/json_reader.h"

#include <cctype>
#include <cstdio>

#include "sim/hex_digit.h"

namespace sim {
namespace {
bool IsPlainName(std::string_view name) {
  // The cast matters because the ctype functions are undefined for negative char values, which
  // UTF-8 bytes can be where char is signed.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::string HexText(std::uint64_t v) {
  // The longest text is "0x", 16 digits and the terminator, 19 bytes in all.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
  return text;
}

std::string DisplayPath(const std::string& path) { return path.empty() ? "top level" : path; }
}  // namespace

bool ParseHexNumber(std::string_view text, std::uint64_t* out) {
  // A length of 3 to 18 means 1 to 16 digits after the prefix, so the loop below fills at most 64
  // bits and cannot overflow. A bare "0x" is refused.
  if (text.size() < 3 || text.size() > 18 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return false;
  }
  std::uint64_t v = 0;
  for (char c : text.substr(2)) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  *out = v;
  return true;
}

// Later failures leave the first message in place. The constant false lets a reader report and
// give up in one return statement.
bool ReadProblem::Fail(const std::string& path, std::string_view what) {
  if (m_message.empty()) m_message = DisplayPath(path) + ": " + std::string(what);
  return false;
}

std::string MemberPath(const std::string& parent, std::string_view name) {
  if (!IsPlainName(name)) {
    const Json quoted(std::string{name});
    // The replace handler substitutes invalid UTF-8, where the default one would throw. Under the
    // parent "faults", the name obex.put becomes faults["obex.put"].
    return parent + "[" + quoted.dump(-1, ' ', false, Json::error_handler_t::replace) + "]";
  }
  return parent.empty() ? std::string(name) : parent + "." + std::string(name);
}

std::string IndexPath(const std::string& parent, size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

// Writes *out only on success, and checks the limit at full 64-bit width before a caller narrows
// the value. With a limit of 255, 256 is refused instead of turning into 0.
bool ReadUnsigned(const Json& value, const std::string& path, std::uint64_t max,
                  std::uint64_t* out, ReadProblem& problem) {
  std::uint64_t v = 0;
  if (value.is_number_unsigned()) {
    v = value.get<std::uint64_t>();
  } else if (!(value.is_string() && ParseHexNumber(value.get_ref<const std::string&>(), &v))) {
    // The JSON parser stores non-negative integers as unsigned, so a parsed integer that gets here
    // is below zero. A fraction, or a whole number written as 1.0, falls through to the general
    // message.
    if (value.is_number_integer()) return problem.Fail(path, "negative");
    return problem.Fail(path, "not an unsigned integer (a number or a \"0x...\" string)");
  }
  if (v > max) {
    return problem.Fail(path, "out of range (at most " + std::to_string(max) + " = " +
                                  HexText(max) + ")");
  }
  *out = v;
  return true;
}

bool ReadString(const Json& value, const std::string& path, size_t maxBytes, std::string* out,
                ReadProblem& problem) {
  if (!value.is_string()) return problem.Fail(path, "not a string");
  const auto& s = value.get_ref<const std::string&>();
  // The limit counts UTF-8 bytes, so one accented letter can use up two.
  if (s.size() > maxBytes) {
    return problem.Fail(path, "longer than " + std::to_string(maxBytes) + " bytes");
  }
  *out = s;
  return true;
}

bool ReadHexBytes(const Json& value, const std::string& path, size_t maxBytes,
                  std::vector<std::uint8_t>* out, ReadProblem& problem) {
  constexpr std::string_view kShape = "not hex bytes (like \"35 03 19 11 05\")";
  if (!value.is_string()) return problem.Fail(path, kShape);
  const auto& s = value.get_ref<const std::string&>();
  std::vector<std::uint8_t> bytes;
  // Spaces are skipped only where a pair could start: "35 03" and "3503" both give two bytes, but
  // "3 5" fails because the space is taken as the low digit. An empty string gives an empty
  // vector.
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    const int high = HexDigitValue(s[i]);
    // A lone last digit gets -1 here, which refuses the text without reading past its end.
    const int low = i + 1 < s.size() ? HexDigitValue(s[i + 1]) : -1;
    if (high < 0 || low < 0) return problem.Fail(path, kShape);
    // Checked before the push, so exactly maxBytes bytes are accepted and the vector never grows
    // beyond that.
    if (bytes.size() == maxBytes) {
      return problem.Fail(path, "longer than " + std::to_string(maxBytes) + " bytes");
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    i += 2;
  }
  *out = std::move(bytes);
  return true;
}

// Keeps references to the value and the problem, so both must outlive the reader. A value that is
// not an object is recorded as a failure, and that makes Member stop before it searches the value.
ObjectReader::ObjectReader(const Json& value, std::string path, ReadProblem& problem)
    : m_value(value), m_path(std::move(path)), m_problem(problem) {
  if (!m_value.is_object()) m_problem.Fail(m_path, "not an object");
}

const Json* ObjectReader::Member(std::string_view name, Presence presence) {
  if (!Ok()) return nullptr;
  // Recording the name here is what later lets RejectUnknownMembers accept it, so each field must
  // be read through this path.
  m_known.emplace(name);
  auto it = m_value.find(name);
  if (it == m_value.end()) {
    if (presence == Presence::Required) m_problem.Fail(MemberPath(m_path, name), "missing");
    return nullptr;
  }
  // Points into the caller's document, not at a copy. A member set to JSON null counts as present,
  // so even an optional one then fails its type check.
  return &*it;
}

bool ObjectReader::String(std::string_view name, Presence presence, size_t maxBytes,
                          std::string* out) {
  const Json* v = Member(name, presence);
  // Null means either an absent optional member or a failure. Ok() tells them apart: true with
  // *out untouched, or false.
  if (!v) return Ok();
  return ReadString(*v, MemberPath(m_path, name), maxBytes, out, m_problem);
}

bool ObjectReader::Bool(std::string_view name, bool* out) {
  const Json* v = Member(name, Presence::Optional);
  if (!v) return Ok();
  if (!v->is_boolean()) return m_problem.Fail(MemberPath(m_path, name), "not true or false");
  *out = v->get<bool>();
  return true;
}

bool ObjectReader::BluetoothAddress(std::string_view name, Presence presence, Address* out) {
  const Json* v = Member(name, presence);
  if (!v) return Ok();
  std::optional<Address> address;
  // A value that is not a string leaves address empty, so it gets the same message as badly formed
  // text.
  if (v->is_string()) address = ParseAddress(v->get_ref<const std::string&>());
  if (!address) return m_problem.Fail(MemberPath(m_path, name), "not a Bluetooth address");
  *out = *address;
  return true;
}

const Json* ObjectReader::Array(std::string_view name, size_t maxCount) {
  const Json* v = Member(name, Presence::Optional);
  if (!v) return nullptr;
  if (!v->is_array()) {
    m_problem.Fail(MemberPath(m_path, name), "not an array");
    return nullptr;
  }
  // Limits the count before the caller walks the entries.
  if (v->size() > maxCount) {
    m_problem.Fail(MemberPath(m_path, name),
                   "more than " + std::to_string(maxCount) + " entries");
    return nullptr;
  }
  return v;
}

const Json* ObjectReader::Object(std::string_view name, size_t maxCount) {
  const Json* v = Member(name, Presence::Optional);
  if (!v) return nullptr;
  if (!v->is_object()) {
    m_problem.Fail(MemberPath(m_path, name), "not an object");
    return nullptr;
  }
  if (v->size() > maxCount) {
    m_problem.Fail(MemberPath(m_path, name),
                   "more than " + std::to_string(maxCount) + " members");
    return nullptr;
  }
  return v;
}

// Call this last, after every field has been asked for, because a name not yet requested counts as
// unknown.
bool ObjectReader::RejectUnknownMembers() {
  if (!Ok()) return false;
  // The default JSON object keeps its members sorted by name, so the one reported is the first in
  // that order, not in the text.
  for (const auto& [name, value] : m_value.items()) {
    if (!m_known.contains(name)) return m_problem.Fail(MemberPath(m_path, name), "unknown field");
  }
  return true;
}

}  // namespace sim
