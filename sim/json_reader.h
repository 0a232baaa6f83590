// Checked reading of untrusted JSON: typed, bounded fields, unknown names refused, and the
// first problem kept as "<path>: <what is wrong>" (e.g. "devices[1].address: not a Bluetooth
// address"). Nothing here throws; every call after the first problem returns false at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/address.h"

namespace sim {

using Json = nlohmann::json;

// The first problem met while reading one document.
class ReadProblem {
 public:
  bool Fail(const std::string& path, std::string_view what);  // always false
  bool Failed() const { return !m_message.empty(); }
  const std::string& Message() const { return m_message; }

 private:
  std::string m_message;
};

// "radio" + "name" -> "radio.name"; names that are not plain identifiers come out quoted and
// escaped (faults["obex.put"]), so a hostile name cannot break the one-line message.
std::string MemberPath(const std::string& parent, std::string_view name);
std::string IndexPath(const std::string& parent, size_t index);

// "0x" and 1 to 16 hex digits, either case.
bool ParseHexNumber(std::string_view text, std::uint64_t* out);

// Single values. Unsigned integers are JSON numbers or "0x..." hex strings (JSON has no hex).
bool ReadUnsigned(const Json& value, const std::string& path, std::uint64_t max,
                  std::uint64_t* out, ReadProblem& problem);
bool ReadString(const Json& value, const std::string& path, size_t maxBytes, std::string* out,
                ReadProblem& problem);
// Hex digit pairs, spaces allowed between bytes: "35 03 19 11 05".
bool ReadHexBytes(const Json& value, const std::string& path, size_t maxBytes,
                  std::vector<std::uint8_t>* out, ReadProblem& problem);

enum class Presence { Optional, Required };

// The members of one JSON object. Optional members that are absent leave *out as it was.
class ObjectReader {
 public:
  // Fails with "<path>: not an object" unless value is one.
  ObjectReader(const Json& value, std::string path, ReadProblem& problem);

  const std::string& Path() const { return m_path; }
  bool Ok() const { return !m_problem.Failed(); }

  bool String(std::string_view name, Presence presence, size_t maxBytes, std::string* out);
  bool Bool(std::string_view name, bool* out);
  bool BluetoothAddress(std::string_view name, Presence presence, Address* out);
  template <class T>
  bool Unsigned(std::string_view name, Presence presence, T* out,
                T max = std::numeric_limits<T>::max()) {
    const Json* v = Member(name, presence);
    std::uint64_t wide = 0;
    if (!v || !ReadUnsigned(*v, MemberPath(m_path, name), max, &wide, m_problem)) return Ok();
    *out = static_cast<T>(wide);
    return true;
  }
  // The member if present and an array of at most maxCount entries, else null (check Ok()).
  const Json* Array(std::string_view name, size_t maxCount);
  // The member if present and an object of at most maxCount members, else null (check Ok()).
  const Json* Object(std::string_view name,
                     size_t maxCount = std::numeric_limits<size_t>::max());

  // Fails on the first member none of the calls above asked for.
  bool RejectUnknownMembers();

 private:
  // The member, marked as known; null when absent (a failure if required) or after a failure.
  const Json* Member(std::string_view name, Presence presence);

  const Json& m_value;
  std::string m_path;
  ReadProblem& m_problem;
  std::set<std::string, std::less<>> m_known;
};

}  // namespace sim
