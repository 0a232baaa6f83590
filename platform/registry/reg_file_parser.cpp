// Line-by-line reading of .reg text: the header, [KEY] / [-KEY] lines, value lines with
// string, dword and hex data (hex lines continue after a trailing backslash), comments.
#include "platform/registry/reg_file_parser.h"

#include "platform/base/win_error.h"
#include "platform/registry/key_path.h"
#include "platform/registry/reg_file_text.h"
#include "platform/registry/registry.h"
#include "platform/text/case_fold.h"

namespace zel::registry {

namespace {

using Text = std::u16string_view;

// Walks the decoded text once and builds a list of keys, each holding the values that follow it up
// to the next key line. Run picks a handler from the first nonblank character of a line. A
// continued hex value pulls its further lines through the same cursor, so line numbers stay right.
// The first fault ends the walk and may leave a half-filled last entry, so the list is meant to be
// used only on success.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

Text TrimLeft(Text s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

Text Trim(Text s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names the export could not write back: NUL, or a carriage return inside the line.
bool HasUnwritableChar(Text name) {
  // A line feed needs no test, because lines are split at it and no name can contain one.
  for (char16_t c : name)
    if (c == u'\0' || c == u'\r') return true;
  return false;
}

bool StartsWithNoCase(Text s, Text prefix) {
  return s.size() >= prefix.size() && zel::text::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// 1 to 8 hex digits.
bool ParseHexNumber(Text s, DWORD* value) {
  // Eight digits fill a DWORD exactly, so the shifts below lose no bits.
  if (s.empty() || s.size() > 8) return false;
  DWORD v = 0;
  for (char16_t c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  *value = v;
  return true;
}

class Parser {
 public:
  // Keeps only a view, so the string behind text must outlive the parser.
  Parser(Text text, RegFileError* error) : m_text(text), m_error(error) {}

  DWORD Run(std::vector<RegFileKey>* keys) {
    Text line;
    // Only blanks around the header are ignored; its case must match, and no comment or empty line
    // may come before it.
    if (!NextLine(&line) || Trim(line) != kRegFileHeader)
      return Fail(1, "the first line must be \"Windows Registry Editor Version 5.00\"");
    while (NextLine(&line)) {
      const Text content = Trim(line);
      if (content.empty() || content.front() == u';') continue;
      DWORD rc = ERROR_SUCCESS;
      if (content.front() == u'[') {
        // The entry joins the list before it is parsed, and later value lines attach to whichever
        // entry is last.
        keys->emplace_back();
        rc = ParseKey(content, &keys->back());
      } else if (content.front() == u'"' || content.front() == u'@') {
        if (keys->empty()) return Fail(m_lineNo, "a value before any [KEY] line");
        if (keys->back().remove) return Fail(m_lineNo, "a value under a key being deleted");
        keys->back().values.emplace_back();
        rc = ParseValue(content, &keys->back().values.back());
      } else {
        return Fail(m_lineNo, "expected a [KEY] line, a \"name\"= or @= value line, or a ; comment");
      }
      if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
  }

 private:
  bool NextLine(Text* line) {
    // The end is marked by m_pos one past the size, which sets it apart from an empty last line
    // still to be read: "a\n" gives "a", then an empty line, then false.
    if (m_pos > m_text.size()) return false;
    const size_t end = m_text.find(u'\n', m_pos);
    *line = m_text.substr(m_pos, end == Text::npos ? Text::npos : end - m_pos);
    m_pos = end == Text::npos ? m_text.size() + 1 : end + 1;
    // Only one carriage return, at the very end, belongs to the line break; others stay in the
    // line, where HasUnwritableChar finds them in names.
    if (!line->empty() && line->back() == u'\r') line->remove_suffix(1);
    ++m_lineNo;
    return true;
  }

  DWORD Fail(size_t line, std::string message) {
    *m_error = {line, std::move(message)};
    return ERROR_BAD_FORMAT;
  }

  DWORD ParseKey(Text content, RegFileKey* key) {
    key->line = m_lineNo;
    if (content.back() != u']') return Fail(m_lineNo, "a key line must end with ']'");
    // The line starts with '[' and ends with ']', so it has at least two characters and the
    // subtraction cannot wrap. A lone '[' has failed the test above.
    Text name = content.substr(1, content.size() - 2);
    key->remove = !name.empty() && name.front() == u'-';
    if (key->remove) name.remove_prefix(1);
    // [-HKEY_CURRENT_USER\A\B] gives remove, the root key name before the first backslash, and the
    // path A\B. Without a backslash the whole name is the root key and the path is empty.
    const size_t slash = name.find(u'\\');
    if (!HiveFromName(name.substr(0, slash), &key->hive))
      return Fail(m_lineNo, "the key must start with a root key such as HKEY_CURRENT_USER");
    const Text path = slash == Text::npos ? Text() : name.substr(slash + 1);
    if (HasUnwritableChar(path)) return Fail(m_lineNo, "a NUL or carriage return in a key name");
    std::vector<Text> parts;
    // The split is done only for its checks; parts is dropped, and the import splits the stored
    // path again.
    const DWORD rc = SplitKeyPath(path, &parts);
    if (rc == ERROR_BAD_PATHNAME) return Fail(m_lineNo, "an empty key name in the path");
    if (rc != ERROR_SUCCESS) return Fail(m_lineNo, "a key name longer than 255 characters, or a path too deep");
    // Copied, because the view points into decoded text that is gone once ParseRegText returns.
    key->path.assign(path);
    return ERROR_SUCCESS;
  }

  DWORD ParseValue(Text content, RegFileValue* value) {
    value->line = m_lineNo;
    Text rest;
    if (content.front() == u'@') {
      rest = content.substr(1);
    } else if (!UnquoteRegString(content, &value->name, &rest)) {
      return Fail(m_lineNo, "a value name without its closing quote, or with an escape other than \\\\ and \\\"");
    }
    if (value->name.size() > REG_MAX_VALUE_NAME_CHARS) return Fail(m_lineNo, "a value name longer than 16383 characters");
    if (HasUnwritableChar(value->name)) return Fail(m_lineNo, "a NUL or carriage return in a value name");
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != u'=') return Fail(m_lineNo, "expected '=' after the value name");
    const Text data = Trim(rest.substr(1));
    // Only a bare - deletes. A quoted "-" starts with a quote mark and is stored as a string.
    value->remove = data == u"-";
    if (value->remove) return ERROR_SUCCESS;
    if (!data.empty() && data.front() == u'"') return ParseString(data, value);
    if (StartsWithNoCase(data, u"dword:")) return ParseDword(data.substr(6), value);
    if (StartsWithNoCase(data, u"hex")) return ParseHex(data.substr(3), value);
    return Fail(m_lineNo, "unknown value data: expected \"text\", dword:, hex:, hex(N): or -");
  }

  DWORD ParseString(Text data, RegFileValue* value) {
    std::u16string text;
    Text rest;
    if (!UnquoteRegString(data, &text, &rest))
      return Fail(m_lineNo, "a string without its closing quote, or with an escape other than \\\\ and \\\"");
    if (!Trim(rest).empty()) return Fail(m_lineNo, "text after the closing quote");
    text.push_back(u'\0');  // REG_SZ is stored with its terminator
    // Measured with the terminator included, so an empty string already takes 2 bytes.
    if (text.size() * 2 > REG_MAX_DATA_BYTES) return Fail(m_lineNo, "value data larger than 1 MiB");
    value->type = REG_SZ;
    value->data.resize(text.size() * 2);
    // Low byte first: the character 0x0441 is stored as 41 04.
    for (size_t i = 0; i < text.size(); ++i) {
      value->data[2 * i] = static_cast<char>(text[i] & 0xFF);
      value->data[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return ERROR_SUCCESS;
  }

  DWORD ParseDword(Text digits, RegFileValue* value) {
    DWORD v = 0;
    // Blanks after the colon are not trimmed, so "dword: 1" fails here.
    if (!ParseHexNumber(digits, &v)) return Fail(m_lineNo, "dword: needs 1 to 8 hex digits");
    value->type = REG_DWORD;
    // Also low byte first: dword:00000102 becomes 02 01 00 00.
    value->data = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                   static_cast<char>(v >> 24)};
    return ERROR_SUCCESS;
  }

  // After "hex": ":" or "(N):", then comma-separated bytes, continued after a trailing '\'.
  DWORD ParseHex(Text spec, RegFileValue* value) {
    // Stands for plain hex:, while hex(7): overwrites it with 7. Empty brackets fail, since
    // ParseHexNumber takes no empty text.
    value->type = REG_BINARY;
    if (!spec.empty() && spec.front() == u'(') {
      const size_t close = spec.find(u')');
      if (close == Text::npos || !ParseHexNumber(spec.substr(1, close - 1), &value->type))
        return Fail(m_lineNo, "hex(N): needs a type of 1 to 8 hex digits");
      spec.remove_prefix(close + 1);
    }
    if (spec.empty() || spec.front() != u':') return Fail(m_lineNo, "expected ':' after hex or hex(N)");
    Text bytes = Trim(spec.substr(1));
    // For "01,02,\" followed by "03", the first pass strips the backslash and appends two bytes,
    // and the second appends the third and returns.
    while (true) {
      const bool continues = !bytes.empty() && bytes.back() == u'\\';
      if (continues) bytes.remove_suffix(1);
      const DWORD rc = AppendBytes(bytes, continues, &value->data);
      if (rc != ERROR_SUCCESS) return rc;
      if (!continues) return ERROR_SUCCESS;
      Text next;
      if (!NextLine(&next)) return Fail(m_lineNo, "the file ends inside a continued hex value");
      bytes = Trim(next);
      // Without this test a blank line would pass as an empty list and quietly end the value.
      if (bytes.empty()) return Fail(m_lineNo, "a continued hex value needs more bytes on this line");
    }
  }

  // A piece of a byte list; one that continues on the next line ends with its comma.
  DWORD AppendBytes(Text list, bool continues, std::string* data) {
    list = Trim(list);
    // Reached by "hex:" with nothing after it, which stores zero bytes, and by a piece that is
    // only a backslash.
    if (list.empty()) return ERROR_SUCCESS;
    if (continues) {
      if (list.back() != u',') return Fail(m_lineNo, "a continued hex line must end with \",\\\"");
      // The last comma is dropped because it would leave an empty token, which fails as a byte.
      // That is why "01," is refused when no backslash follows.
      list.remove_suffix(1);
    }
    size_t start = 0;
    while (true) {
      const size_t comma = list.find(u',', start);
      const Text token = Trim(list.substr(start, comma == Text::npos ? Text::npos : comma - start));
      DWORD byte = 0;
      // The length test comes first because ParseHexNumber would take up to 8 digits; with two at
      // most the value is 255 or less and fits the cast.
      if (token.size() > 2 || !ParseHexNumber(token, &byte)) return Fail(m_lineNo, "a hex byte must be 1 or 2 hex digits");
      // Tested before each byte is added, so the limit covers the sum of all continued lines.
      if (data->size() >= REG_MAX_DATA_BYTES) return Fail(m_lineNo, "value data larger than 1 MiB");
      data->push_back(static_cast<char>(byte));
      if (comma == Text::npos) return ERROR_SUCCESS;
      start = comma + 1;
    }
  }

  Text m_text;
  RegFileError* m_error;
  size_t m_pos = 0;
  // Stays 0 until NextLine has read the first line, then counts from 1.
  size_t m_lineNo = 0;
};

}  // namespace

DWORD ParseRegText(std::string_view bytes, std::vector<RegFileKey>* keys, RegFileError* error) {
  keys->clear();
  *error = {};
  std::u16string text;
  const DWORD rc = DecodeRegText(bytes, &text, error);
  if (rc != ERROR_SUCCESS) return rc;
  // The local text lives until Run returns, and the entries in keys own their strings, so no view
  // into it escapes.
  return Parser(text, error).Run(keys);
}

}  // namespace zel::registry
