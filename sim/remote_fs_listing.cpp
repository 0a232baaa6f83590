// The folder-listing documents the simulated file-transfer server sends, made from a host
// directory, and the UTF-8 decoding of host names they need.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "sim/remote_fs.h"

namespace sim {
namespace fs = std::filesystem;

// Turns a host directory into the XML folder listing a session receives. The entries are read and
// sorted once, then written in two passes, folders before files, each name being decoded to UTF-16
// and then escaped for its attribute. File-system queries report through error codes, so a
// directory that cannot be read gives a listing without entries. Nothing is kept between calls.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
    // in this place fits no pattern and gives 0, which is malformed.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      // Each further byte must be 10xxxxxx and adds six bits: C3 A9 gives (0x03 << 6) | 0x29 =
      // 0xE9.
      ok = (c >> 6) == 2;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length. C0 AF decodes to 0x2F, below the two-byte minimum 0x80, and is
    // refused as overlong.
    ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!ok) {
      out.push_back(u'\xFFFD');
      // Skips one byte only, so a valid character right after a broken lead byte is kept. A
      // cut-off E2 82 gives two U+FFFD.
      ++i;
      continue;
    }
    // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

namespace {
// Works on one character at a time, so the ampersands it writes are not escaped again.
std::u16string Escaped(const std::u16string& name) {
  std::u16string out;
  for (char16_t c : name) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Widens byte by byte, which is right only below 0x80; callers pass digits and time text.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Empty when the time cannot be read, and the caller then leaves the attribute out.
std::u16string ModifiedText(const fs::directory_entry& entry) {
  std::error_code ec;
  const auto written = entry.last_write_time(ec);
  if (ec) return {};
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return Ascii(text);
}

// Uses the owner bits only, and write permission also grants delete: mode 0644 gives "RWD", 0444
// gives "R".
std::u16string PermText(const fs::directory_entry& entry) {
  std::error_code ec;
  const fs::perms p = entry.symlink_status(ec).permissions();
  if (ec) return u"";
  std::u16string text;
  if ((p & fs::perms::owner_read) != fs::perms::none) text += u"R";
  if ((p & fs::perms::owner_write) != fs::perms::none) text += u"WD";
  return text;
}
}  // namespace

std::u16string BuildFolderListing(const fs::path& directory, bool atRoot) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // An error while reading ends the loop and keeps the entries found so far.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  // Directory iteration has no defined order; sorting makes the document repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  std::u16string doc =
      u"<?xml version=\"1.0\"?>\n<!DOCTYPE folder-listing SYSTEM \"obex-folder-listing.dtd\">\n"
      u"<folder-listing version=\"1.0\">\n";
  if (!atRoot) doc += u"  <parent-folder/>\n";
  for (bool folders : {true, false}) {
    for (const auto& entry : entries) {
      // Symbolic links are not followed: the tree never reaches outside its directory.
      const bool isFolder = entry.is_directory(ec) && !entry.is_symlink(ec);
      const bool isFile = entry.is_regular_file(ec) && !entry.is_symlink(ec);
      // Entries that are neither folder nor regular file, such as sockets, fail in both passes and
      // are left out.
      if (folders ? !isFolder : !isFile) continue;
      doc += folders ? u"  <folder name=\"" : u"  <file name=\"";
      doc += Escaped(Utf8ToUtf16(entry.path().filename().string())) + u"\"";
      if (!folders) doc += u" size=\"" + Ascii(std::to_string(entry.file_size(ec))) + u"\"";
      const std::u16string modified = ModifiedText(entry);
      if (!modified.empty()) doc += u" modified=\"" + modified + u"\"";
      doc += u" user-perm=\"" + PermText(entry) + u"\"/>\n";
    }
  }
  doc += u"</folder-listing>\n";
  return doc;
}

}  // namespace sim
