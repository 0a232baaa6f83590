// Readable data element descriptions: each kind's JSON value checked and encoded.
#include "sim/sdp_description.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "sim/hex_digit.h"
#include "sim/scenario_limits.h"

namespace sim {
namespace {
// Encodes one described element into SDP bytes. ReadSdpValueDescription starts ReadElement at
// depth 0, which picks the encoding by the name of the object's single member: fixed-size numbers
// through a table, the other kinds by their own branches, and lists through ReadList, which calls
// ReadElement for each item. A value is checked before its header and bytes are appended, as the
// header must state the length. *out is replaced only once the whole element is encoded and fits
// maxBytes.
struct NumberKind {
  std::string_view name;
  SdpType type;
  std::size_t bytes;
};

// Each size here is one AppendSdpHeader accepts for its type, which is why its result is not
// tested later. uuid128 is not in the table because its 16 bytes do not fit the 64-bit value these
// kinds share.
constexpr std::array<NumberKind, 10> kNumberKinds = {{
    {"uint8", SdpType::Unsigned, 1},  {"uint16", SdpType::Unsigned, 2},
    {"uint32", SdpType::Unsigned, 4}, {"uint64", SdpType::Unsigned, 8},
    {"int8", SdpType::Signed, 1},     {"int16", SdpType::Signed, 2},
    {"int32", SdpType::Signed, 4},    {"int64", SdpType::Signed, 8},
    {"uuid16", SdpType::Uuid, 2},     {"uuid32", SdpType::Uuid, 4},
}};

// Quoted in two error messages; a kind added to the table or to ReadElement has to be added here
// by hand.
constexpr std::string_view kKinds =
    "uint8, uint16, uint32, uint64, int8, int16, int32, int64, uuid16, uuid32, uuid128, text, "
    "url, bool, seq, alt or nil";

// For 2 bytes this is 0x10000 - 1 = 65535. Eight bytes need their own case, since shifting a
// 64-bit value by 64 is undefined.
std::uint64_t MaxOfBytes(std::size_t bytes) {
  return bytes >= 8 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << (8 * bytes)) - 1;
}

// Leaves the two's complement form in *bits, cut to the element's width: -2 as an int8 gives 0xFE,
// with the upper bytes cleared.
bool ReadSigned(const Json& value, const std::string& path, std::size_t bytes, std::uint64_t* bits,
                ReadProblem& problem) {
  if (!value.is_number_integer()) return problem.Fail(path, "not an integer");
  // One byte gives -128 to 127. At 8 bytes the shifts would reach the sign bit, so the limits come
  // from the type.
  const std::int64_t low = bytes >= 8 ? std::numeric_limits<std::int64_t>::min()
                                      : -(std::int64_t{1} << (8 * bytes - 1));
  const std::int64_t high = bytes >= 8 ? std::numeric_limits<std::int64_t>::max()
                                       : (std::int64_t{1} << (8 * bytes - 1)) - 1;
  // Must come before the signed read: 18446744073709551615 would turn into -1 there and pass the
  // range test.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
    return problem.Fail(path, "out of range");
  }
  const std::int64_t v = value.get<std::int64_t>();
  if (v < low || v > high) return problem.Fail(path, "out of range");
  *bits = static_cast<std::uint64_t>(v) & MaxOfBytes(bytes);
  return true;
}

// "0000110b-0000-1000-8000-00805f9b34fb", either case.
bool ReadUuid128(const Json& value, const std::string& path, SdpBytes& out, ReadProblem& problem) {
  constexpr std::string_view kShape = "not a UUID (like \"0000110b-0000-1000-8000-00805f9b34fb\")";
  if (!value.is_string()) return problem.Fail(path, kShape);
  const auto& s = value.get_ref<const std::string&>();
  // 32 digits and 4 dashes. The fixed length also keeps s[i + 1] inside the text: each group has
  // an even number of digits, so pairs never straddle a dash and the last one starts at 34.
  if (s.size() != 36) return problem.Fail(path, kShape);
  SdpBytes bytes;
  for (std::size_t i = 0; i < s.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return problem.Fail(path, kShape);
      ++i;
      continue;
    }
    const int high = HexDigitValue(s[i]);
    const int low = HexDigitValue(s[i + 1]);
    if (high < 0 || low < 0) return problem.Fail(path, kShape);
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    i += 2;
  }
  AppendSdpHeader(out, SdpType::Uuid, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

// Declared ahead because ReadList and ReadElement call each other.
bool ReadElement(const Json& value, const std::string& path, std::size_t maxBytes, int depth,
                 SdpBytes& out, ReadProblem& problem);

// The items are encoded into a separate body first, because the list's header, which comes before
// them, holds their total length.
bool ReadList(const Json& value, const std::string& path, SdpType type, std::size_t maxBytes,
              int depth, SdpBytes& out, ReadProblem& problem) {
  if (!value.is_array()) return problem.Fail(path, "not an array of elements");
  SdpBytes body;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!ReadElement(value[i], IndexPath(path, i), maxBytes, depth + 1, body, problem)) return false;
    // The body only grows, so once it is over the limit the result cannot fit. The loop stops to
    // save work and still returns true; the enclosing lists stop the same way, and
    // ReadSdpValueDescription reports the size.
    if (body.size() > maxBytes) break;
  }
  AppendSdpHeader(out, type, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

bool ReadElement(const Json& value, const std::string& path, std::size_t maxBytes, int depth,
                 SdpBytes& out, ReadProblem& problem) {
  // One level of element costs two JSON levels, an object and an array, so text that passed the
  // loader's nesting check does not get this far. The test bounds the recursion for values that
  // come another way.
  if (depth > kMaxJsonDepth) return problem.Fail(path, "nested too deep");
  if (!value.is_object() || value.size() != 1) {
    return problem.Fail(path, "not a data element (an object with one member: " +
                                  std::string(kKinds) + ")");
  }
  const auto member = value.begin();
  const std::string& kind = member.key();
  const Json& inner = member.value();
  const std::string innerPath = MemberPath(path, kind);
  for (const NumberKind& k : kNumberKinds) {
    if (kind != k.name) continue;
    std::uint64_t bits = 0;
    // UUIDs take the unsigned path: they are plain numbers with an upper bound.
    const bool ok = k.type == SdpType::Signed
                        ? ReadSigned(inner, innerPath, k.bytes, &bits, problem)
                        : ReadUnsigned(inner, innerPath, MaxOfBytes(k.bytes), &bits, problem);
    if (!ok) return false;
    // {"uuid16": "0x1105"} becomes 19 11 05: type 3 with size index 1, then the value.
    AppendSdpHeader(out, k.type, k.bytes);
    AppendBigEndian(out, bits, k.bytes);
    return true;
  }
  if (kind == "uuid128") return ReadUuid128(inner, innerPath, out, problem);
  if (kind == "text" || kind == "url") {
    std::string text;
    // This limits the text alone. A text of exactly 4096 bytes passes a limit of 4096 here but
    // fails the final check, since its header adds 3 bytes.
    if (!ReadString(inner, innerPath, maxBytes, &text, problem)) return false;
    AppendSdpHeader(out, kind == "text" ? SdpType::Text : SdpType::Url, text.size());
    out.insert(out.end(), text.begin(), text.end());
    return true;
  }
  if (kind == "bool") {
    if (!inner.is_boolean()) return problem.Fail(innerPath, "not true or false");
    AppendSdpHeader(out, SdpType::Boolean, 1);
    out.push_back(inner.get<bool>() ? 1 : 0);
    return true;
  }
  if (kind == "seq") return ReadList(inner, innerPath, SdpType::Sequence, maxBytes, depth, out, problem);
  if (kind == "alt") return ReadList(inner, innerPath, SdpType::Alternative, maxBytes, depth, out, problem);
  if (kind == "nil") {
    if (!inner.is_null()) return problem.Fail(innerPath, "not null");
    AppendSdpHeader(out, SdpType::Nil, 0);
    return true;
  }
  return problem.Fail(innerPath, "unknown data element kind (use " + std::string(kKinds) + ")");
}
}  // namespace

bool ReadSdpValueDescription(const Json& value, const std::string& path, std::size_t maxBytes,
                             SdpBytes* out, ReadProblem& problem) {
  SdpBytes bytes;
  if (!ReadElement(value, path, maxBytes, 0, bytes, problem)) return false;
  // Counts headers as well as values, at all levels.
  if (bytes.size() > maxBytes) {
    return problem.Fail(path, "encodes to more than " + std::to_string(maxBytes) + " bytes");
  }
  *out = std::move(bytes);
  return true;
}

}  // namespace sim
