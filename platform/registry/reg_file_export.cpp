// Writes a key and its subtree as .reg text from one read snapshot: keys in enumeration order,
// values in creation order, strings quoted where they can be, hex lists wrapped at 80 columns.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/registry/key_path.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/reg_file_parser.h"
#include "platform/registry/reg_file_text.h"
#include "platform/registry/registry_state.h"
#include "platform/registry/value_store.h"

namespace zel::registry {

namespace {

// Turns a registry key into .reg text or a .reg file. ExportRegText splits the path into hive and
// parts, opens a read transaction, looks up the stored spelling of the path and lets WriteTree
// append each key header and its values to one string. That string is moved to the caller only
// when the whole walk succeeded, so a failure leaves the caller's text empty. ExportRegFile
// encodes the text as UTF-16LE and swaps it in through a side file.
constexpr size_t kWrapColumn = 80;
constexpr char16_t kLineEnd[] = u"\r\n";

// The format is line based, so CR or LF cannot appear in a name. A key or value name that fails
// this test ends the export with ERROR_INVALID_DATA, while string data that fails it is written as
// hex instead.
bool Writable(std::u16string_view name) { return name.find_first_of(u"\r\n") == std::u16string_view::npos; }

// Takes the lowest `digits` nibbles, highest first, and drops the bits above them: Hex(0x1F, 2)
// shifts by 4 and then 0 and gives "1f".
std::u16string Hex(DWORD v, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 0xF];
  return out;
}

std::u16string HexNoPad(DWORD v) {
  std::u16string out = Hex(v, 8);
  const size_t first = out.find_first_not_of(u'0');
  // Zero has no digit to keep, so it needs its own "0"; 7 goes from "00000007" to "7".
  return first == std::u16string::npos ? u"0" : out.substr(first);
}

// The text of a REG_SZ that reads back as the same bytes: terminated, no NUL inside, no line break.
bool AsQuotable(const NamedValue& v, std::u16string* text) {
  // The minimum of two bytes also keeps the size() - 2 index of the terminator check in range.
  if (v.type != REG_SZ || v.data.size() < 2 || v.data.size() % 2 != 0) return false;
  text->clear();
  // Stops before the last unit, which is checked separately as the terminator: six bytes give i =
  // 0 and 2. A value ending in two NULs therefore has one of them in `text` and is refused as
  // quotable.
  for (size_t i = 0; i + 2 < v.data.size(); i += 2)
    text->push_back(static_cast<char16_t>(static_cast<unsigned char>(v.data[i]) |
                                          (static_cast<unsigned char>(v.data[i + 1]) << 8)));
  if (v.data[v.data.size() - 2] != 0 || v.data[v.data.size() - 1] != 0) return false;
  return text->find(u'\0') == std::u16string::npos && Writable(*text);
}

// The caller must have passed the name through Writable, as nothing here can report an error. An
// empty name is the default value, written as @.
void WriteValue(const NamedValue& v, std::u16string* out) {
  std::u16string line = v.name.empty() ? u"@" : QuoteRegString(v.name);
  line += u'=';
  std::u16string text;
  if (AsQuotable(v, &text)) {
    line += QuoteRegString(text);
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD d = 0;
    // The data is little-endian, so it is read from the last byte down: 01 02 00 00 becomes 0x201
    // and prints as dword:00000201.
    for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
    line += u"dword:" + Hex(d, 8);
  } else {
    // Strings that cannot be quoted and a REG_DWORD that is not four bytes long also land here, so
    // their exact bytes and type number survive. Empty data leaves nothing after the colon.
    line += v.type == REG_BINARY ? std::u16string(u"hex:") : u"hex(" + HexNoPad(v.type) + u"):";
    for (size_t i = 0; i < v.data.size(); ++i) {
      // Room for "xx," and the continuation's "\" on this line.
      if (i > 0 && line.size() + 4 > kWrapColumn) {
        *out += line + u"," + u"\\" + kLineEnd;
        // The comma already ended the previous line, so the continuation starts with the indent
        // alone.
        line = u"  ";
      } else if (i > 0) {
        line += u',';
      }
      line += Hex(static_cast<unsigned char>(v.data[i]), 2);
    }
  }
  *out += line + kLineEnd;
}

// Pre-order walk without recursion: a deep tree written by another program cannot overflow the stack.
DWORD WriteTree(Database& db, KeyId top, std::u16string topName, std::u16string* out) {
  std::vector<std::pair<KeyId, std::u16string>> pending{{top, std::move(topName)}};
  std::vector<NamedValue> values;
  std::vector<std::pair<KeyId, std::u16string>> children;
  while (!pending.empty()) {
    // The entry is moved out before pop_back destroys it, and before the pushes below can
    // reallocate the vector.
    auto [id, name] = std::move(pending.back());
    pending.pop_back();
    if (!Writable(name)) return ERROR_INVALID_DATA;
    *out += u"[" + name + u"]" + kLineEnd;
    DWORD rc = ValuesOf(db, id, &values);
    for (size_t i = 0; rc == ERROR_SUCCESS && i < values.size(); ++i) {
      if (!Writable(values[i].name)) rc = ERROR_INVALID_DATA;
      else WriteValue(values[i], out);
    }
    if (rc == ERROR_SUCCESS) rc = Subkeys(db, id, &children);
    if (rc != ERROR_SUCCESS) return rc;
    *out += kLineEnd;
    // Pushed in reverse because the stack hands back the last entry first: children A, B go on as
    // B, A, so A and its whole subtree are written before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      // The backslashes in the name count the levels below the hive. A key already at kMaxKeyDepth
      // may have no children, which also ends the walk if the stored parent links form a loop.
      if (std::count(name.begin(), name.end(), u'\\') >= static_cast<std::ptrdiff_t>(kMaxKeyDepth))
        return ERROR_REGISTRY_CORRUPT;
      pending.emplace_back(it->first, name + u"\\" + it->second);
    }
  }
  return ERROR_SUCCESS;
}

// The stored spelling of the path walked from the root.
DWORD StoredName(Database& db, KeyId root, Hive hive, const std::vector<std::u16string_view>& parts, KeyId* id,
                 std::u16string* name) {
  *name = HiveName(hive);
  // Parts are looked up one at a time so that each key on the way can be asked for its stored
  // name. With no parts the result is the hive name and its root.
  KeyId current = root;
  for (const auto& part : parts) {
    DWORD rc = FindPath(db, current, {part}, &current);
    std::u16string stored;
    if (rc == ERROR_SUCCESS) rc = KeyName(db, current, &stored);
    if (rc != ERROR_SUCCESS) return rc;
    *name += u"\\" + stored;
  }
  *id = current;
  return ERROR_SUCCESS;
}

}  // namespace

DWORD ExportRegText(std::u16string_view keyPath, std::u16string* text) {
  text->clear();
  const size_t slash = keyPath.find(u'\\');
  Hive hive;
  // Without a backslash `slash` is npos, and substr then takes the whole path as the hive name.
  if (!HiveFromName(keyPath.substr(0, slash), &hive)) return ERROR_BAD_PATHNAME;
  std::vector<std::u16string_view> parts;
  DWORD rc = SplitKeyPath(slash == std::u16string_view::npos ? std::u16string_view() : keyPath.substr(slash + 1), &parts);
  if (rc != ERROR_SUCCESS) return rc;
  Session session;
  if (session.status() != ERROR_SUCCESS) return session.status();
  Database& db = session.db();
  // Covers both the name lookup and the walk, so they see the same state. Declared after the
  // session, it ends before the connection it uses.
  Transaction snapshot(db, Transaction::Kind::Read);
  if (snapshot.status() != ERROR_SUCCESS) return snapshot.status();
  KeyId id = 0;
  std::u16string name;
  rc = StoredName(db, session.Root(hive), hive, parts, &id, &name);
  std::u16string out = std::u16string(kRegFileHeader) + kLineEnd + kLineEnd;
  if (rc == ERROR_SUCCESS) rc = WriteTree(db, id, std::move(name), &out);
  if (rc == ERROR_SUCCESS) *text = std::move(out);
  return rc;
}

DWORD ExportRegFile(std::u16string_view keyPath, const std::string& path) {
  std::u16string text;
  const DWORD rc = ExportRegText(keyPath, &text);
  if (rc != ERROR_SUCCESS) return rc;
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    // Low byte first, to match the FF FE mark: u'A' becomes 41 00.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  // Written beside the target and renamed over it when whole: a failed export keeps the old file.
  const std::string partial = path + ".partial";
  {
    // The inner block closes the stream before the file is renamed.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    // The explicit flush brings a late write error, such as a full disk, to light here; the
    // destructor would swallow it.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::remove(partial.c_str());
      return ERROR_CANTWRITE;
    }
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

}  // namespace zel::registry
