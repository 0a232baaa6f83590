// .reg text: every data form imports as the right type and bytes, deletions, continuations,
// encodings, the exported text, round trips, and malformed files refused whole with their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"

using zel::registry::ExportRegText;
using zel::registry::ImportRegText;
using zel::registry::RegFileError;
using zel::registry::ScopedTestRegistry;

namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

// Reads a value below HKEY_CURRENT_USER as raw bytes. RRF_NOEXPAND keeps REG_EXPAND_SZ text as it
// was stored. A failed read returns an empty vector, just as an empty value does, so a caller that
// must tell them apart has to look at the type as well. Data over 512 bytes also counts as a
// failed read.
std::vector<BYTE> Query(const char16_t* path, const char16_t* name, DWORD* type) {
  BYTE data[512];
  DWORD size = sizeof data;
  *type = 0xFFFF;
  if (RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_ANY | RRF_NOEXPAND, type, data, &size) != ERROR_SUCCESS)
    return {};
  return std::vector<BYTE>(data, data + size);
}

// Gives the bytes of the text in memory order, two for each unit, and adds no NUL. Callers write
// the \0 into the literal and pass its length, because a view made from the pointer alone would
// stop at the first NUL.
std::vector<BYTE> Wide(std::u16string_view s) {
  const auto* p = reinterpret_cast<const BYTE*>(s.data());
  return std::vector<BYTE>(p, p + s.size() * 2);
}

// Makes text readable in failure messages. Units from 0x80 up become '?', so two texts that differ
// only in such units compare equal.
std::string Utf8(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// One value line to put below a key, with the type and bytes that must be stored for it.
struct FormCase {
  const char* line;
  DWORD type;
  std::vector<BYTE> data;
};

TEST(RegFile, EachDataFormImportsAsItsTypeAndBytes) {
  // Quoted text gains a NUL: "plain" has five characters and is stored as six units, 12 bytes. The
  // hex forms store just the bytes written, so hex(2) spells out its own NUL. A dword is stored
  // low byte first, 0000001f as 1f 00 00 00. The number in hex(n) is the type in hexadecimal: b is
  // 11, REG_QWORD.
  const FormCase cases[] = {
      {R"("v"="plain")", REG_SZ, Wide(std::u16string_view(u"plain\0", 6))},
      {R"("v"="C:\\dir \"q\"")", REG_SZ, Wide(std::u16string_view(u"C:\\dir \"q\"\0", 11))},
      {R"("v"="")", REG_SZ, {0, 0}},
      {R"(@="default")", REG_SZ, Wide(std::u16string_view(u"default\0", 8))},
      {R"("v"=dword:0000001f)", REG_DWORD, {0x1f, 0, 0, 0}},
      {R"("v"=DWORD:FFFFFFFF)", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {R"("v"=hex:01,02,ff)", REG_BINARY, {1, 2, 0xff}},
      {R"("v"=hex:)", REG_BINARY, {}},
      {R"("v"=hex(2):25,00,41,00,00,00)", REG_EXPAND_SZ, Wide(std::u16string_view(u"%A\0", 3))},
      {R"("v"=hex(7):61,00,00,00,62,00,00,00,00,00)", REG_MULTI_SZ, Wide(std::u16string_view(u"a\0b\0\0", 5))},
      {R"("v"=hex(b):08,07,06,05,04,03,02,01)", REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}},
      {R"("v"=hex(0):)", REG_NONE, {}},
      {R"("v"=hex(1234abcd):aa)", 0x1234abcd, {0xaa}},
      {"\"v\"=hex:01,\\\r\n  02,\\\n\t03", REG_BINARY, {1, 2, 3}},
      {"\"v\" = \"spaced\" ", REG_SZ, Wide(std::u16string_view(u"spaced\0", 7))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // New for each case, since nearly all of them write the same value and a leftover could hide a
    // line that stored nothing.
    ScopedTestRegistry registry;
    RegFileError error;
    ASSERT_EQ(registry.Import(std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Forms]\r\n" + c.line + "\r\n",
                              &error),
              ERROR_SUCCESS)
        << error.line << ": " << error.message;
    // A line that starts with @ sets the key's default value, which is queried by the empty name.
    const bool isDefault = c.line[0] == '@';
    DWORD type = 0;
    EXPECT_EQ(Query(u"Software\\Forms", isDefault ? u"" : u"v", &type), c.data);
    EXPECT_EQ(type, c.type);
  }
}

TEST(RegFile, DeletionsCommentsAndShortRootNames) {
  ScopedTestRegistry registry;
  // Gone is given a subkey, so that deleting it below has to remove a whole branch and not just a
  // single key.
  ASSERT_EQ(registry.Import(std::string(kHeader) +
                            "[HKCU\\Software\\A\\Gone\\Deep]\n"
                            "[HKCU\\Software\\A]\n\"keep\"=dword:1\n\"drop\"=dword:2\n"),
            ERROR_SUCCESS);
  RegFileError error;
  // Deleting what does not exist is no error: NeverWas and "absent" were not there, and the import
  // still succeeds. The lower-case heading leads to the existing key A, which is why the "drop"
  // line after it finds its value.
  ASSERT_EQ(registry.Import(std::string(kHeader) +
                                "; a comment line\n"
                                "  ; an indented one\n"
                                "[-HKEY_CURRENT_USER\\Software\\A\\Gone]\n"
                                "[-HKCU\\Software\\NeverWas]\n"
                                "[hkey_current_user\\software\\a]\n"
                                "\"drop\"=-\n"
                                "\"absent\"=-\n",
                            &error),
            ERROR_SUCCESS)
      << error.line << ": " << error.message;
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A\\Gone", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  DWORD type = 0;
  EXPECT_EQ(Query(u"Software\\A", u"keep", &type), (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_TRUE(Query(u"Software\\A", u"drop", &type).empty());
}

TEST(RegFile, ReadsUtf16WithItsBomAndUtf8WithOrWithoutOne) {
  const std::u16string text = u"Windows Registry Editor Version 5.00\r\n[HKCU\\Software\\Enc]\r\n\"n\"=\"\u00e9\u4e2d\"\r\n";
  // FF FE marks UTF-16 with the low byte first, and the loop writes the units that way: U+4E2D
  // becomes 2D 4E.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string utf8 = "Windows Registry Editor Version 5.00\n[HKCU\\Software\\Enc]\n\"n\"=\"\xC3\xA9\xE4\xB8\xAD\"\n";
  // The same text in three encodings. U+00E9 arrives as E9 00 in UTF-16 and as C3 A9 in UTF-8, and
  // the stored units must be equal.
  for (const std::string& bytes : {utf16, utf8, "\xEF\xBB\xBF" + utf8}) {
    ScopedTestRegistry registry;
    RegFileError error;
    ASSERT_EQ(registry.Import(bytes, &error), ERROR_SUCCESS) << error.line << ": " << error.message;
    DWORD type = 0;
    EXPECT_EQ(Query(u"Software\\Enc", u"n", &type), Wide(std::u16string_view(u"\u00e9\u4e2d\0", 3)));
  }
}

TEST(RegFile, ExportWritesTheStoredCaseInTheUsualLayout) {
  ScopedTestRegistry registry;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Sub", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Veltrix", &key), ERROR_SUCCESS);
  const std::u16string sz = std::u16string(u"a\"b\\c") + u'\0';
  const DWORD dword = 0x1f;
  // Thirty bytes are enough to need a continuation: the expected text has 23 on the first line and
  // 7 on the next, after two spaces.
  const std::vector<BYTE> bytes(30, 0xab);
  RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(sz.data()), static_cast<DWORD>(sz.size() * 2));
  RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4);
  RegSetValueExW(key, u"Blob", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  // As quoted text this value would come back from an import with a NUL that it never had.
  RegSetValueExW(key, u"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"x"), 2);  // no NUL: kept as hex(1)
  RegCloseKey(key);

  std::u16string text;
  // The path differs in case from the stored names and shortens the root, yet the headings must
  // show the stored case and the full root name.
  ASSERT_EQ(ExportRegText(u"hkcu\\SOFTWARE\\veltrix", &text), ERROR_SUCCESS);
  // Values appear in the order they were set, so the default value stands second. The subkey
  // follows its parent, although it was created first.
  const std::u16string expected =
      u"Windows Registry Editor Version 5.00\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Veltrix]\r\n"
      u"\"Name\"=\"a\\\"b\\\\c\"\r\n"
      u"@=dword:0000001f\r\n"
      u"\"Blob\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\r\n"
      u"  ab,ab,ab,ab,ab,ab,ab\r\n"
      u"\"Bare\"=hex(1):78,00\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Veltrix\\Sub]\r\n"
      u"\r\n";
  EXPECT_EQ(Utf8(text), Utf8(expected));
  EXPECT_EQ(ExportRegText(u"HKCU\\Software\\Missing", &text), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ExportRegText(u"HKEY_NOWHERE\\Software", &text), ERROR_BAD_PATHNAME);
}

TEST(RegFile, NamesWithLineBreaksCannotBeWrittenAsRegText) {
  ScopedTestRegistry registry;
  const DWORD one = 1;
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Lines", u"two\nlines", REG_DWORD, &one, 4), ERROR_SUCCESS);
  std::u16string text;
  // Export fails rather than write a name that would break its line: a value name with a line feed
  // here, a key name with a carriage return below.
  EXPECT_EQ(ExportRegText(u"HKCU\\Software\\Lines", &text), ERROR_INVALID_DATA);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Key\rname", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ExportRegText(u"HKCU\\Software\\Key\rname", &text), ERROR_INVALID_DATA);
  RegFileError error;
  EXPECT_EQ(registry.Import("Windows Registry Editor Version 5.00\n[HKCU\\Software\\Key\rname]\n", &error),
            static_cast<DWORD>(ERROR_BAD_FORMAT));
  EXPECT_EQ(error.line, 2u);
}

TEST(RegFile, ExportThenImportGivesTheSameRegistry) {
  // Nine units: three letters and a NUL, twice, then one more NUL to end the list. That makes the
  // 18 bytes passed below.
  const std::u16string multi(u"one\0two\0\0", 9);
  const ULONGLONG qword = 0x1122334455667788ull;
  const std::vector<BYTE> large(1000, 0x5a);
  std::u16string exported;
  {
    ScopedTestRegistry registry;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Trip\\Child\\Grand", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\Trip", &key), ERROR_SUCCESS);
    RegSetValueExW(key, u"multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()), 18);
    RegSetValueExW(key, u"q", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&qword), 8);
    RegSetValueExW(key, u"large", 0, REG_BINARY, large.data(), 1000);
    // "two\nlines" is nine units, so 18 bytes store it without its NUL.
    RegSetValueExW(key, u"line\u00e9", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"two\nlines"), 18);
    RegSetValueExW(key, u"odd", 0, 77, reinterpret_cast<const BYTE*>("xyz"), 3);
    // Two bytes under a type that normally has four: the dword form would not keep that size, so
    // this value tests that the odd length is carried through.
    RegSetValueExW(key, u"short dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\2"), 2);
    RegCloseKey(key);
    ASSERT_EQ(ExportRegText(u"HKEY_LOCAL_MACHINE\\Software\\Trip", &exported), ERROR_SUCCESS);
  }
  std::string bytes = "\xFF\xFE";
  for (char16_t c : exported) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  // The registry filled above has gone out of scope, so what is exported next can come only from
  // the imported text.
  ScopedTestRegistry registry;
  RegFileError error;
  ASSERT_EQ(registry.Import(bytes, &error), ERROR_SUCCESS) << error.line << ": " << error.message;
  std::u16string again;
  ASSERT_EQ(ExportRegText(u"HKLM\\Software\\Trip", &again), ERROR_SUCCESS);
  EXPECT_EQ(again, exported);
  DWORD type = 0;
  BYTE data[8];
  DWORD size = sizeof data;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Trip", u"odd", RRF_RT_ANY, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, 77u);
  EXPECT_EQ(size, 3u);
}

TEST(RegFile, FilesRoundTripThroughTheDisk) {
  ScopedTestRegistry registry;
  ASSERT_EQ(registry.Import(std::string(kHeader) + "[HKCU\\Software\\Disk]\n\"v\"=dword:00000007\n"), ERROR_SUCCESS);
  const std::string path = ::testing::TempDir() + "reg_file_test_roundtrip.reg";
  ASSERT_EQ(zel::registry::ExportRegFile(u"HKCU\\Software\\Disk", path), ERROR_SUCCESS);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4u);
  // The byte order mark, then 'W' with its low byte first. The explicit length of 4 is needed
  // because the last byte is a NUL.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFEW\0", 4));
  // Deleted first, or the 7 read back below could be the value that was there all along.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Disk"), ERROR_SUCCESS);
  RegFileError error;
  ASSERT_EQ(zel::registry::ImportRegFile(path, &error), ERROR_SUCCESS) << error.message;
  DWORD type = 0;
  EXPECT_EQ(Query(u"Software\\Disk", u"v", &type), (std::vector<BYTE>{7, 0, 0, 0}));
  std::remove(path.c_str());
  EXPECT_EQ(zel::registry::ImportRegFile(path, &error), ERROR_FILE_NOT_FOUND);
}

struct MalformedCase {
  const char* body;  // from line 4, after the header, a key and a value that sets v to 2
  size_t line;
};

TEST(RegFile, AMalformedFileIsRefusedWithItsLineAndChangesNothing) {
  const MalformedCase cases[] = {
      {"\"x\"=dword:123456789\n", 4},
      {"\"x\"=dword:xyz\n", 4},
      {"\n\n\"x\"=hex:1,2,300\n", 6},
      {"\"x\"=hex:01,\\\n02,,03\n", 5},
      {"\"x\"=hex:01,\\\n", 5},
      {"\"x\"=hex(zz):01\n", 4},
      {"\"x\"=\"unterminated\n", 4},
      {"\"x\"=\"bad \\n escape\"\n", 4},
      {"\"x\"=\"text\" trailing\n", 4},
      {"\"x\" \"no equals\"\n", 4},
      {"\"x\"=something\n", 4},
      {"[HKEY_NOWHERE\\Software]\n", 4},
      {"[HKCU\\Software\\\\Empty]\n", 4},
      {"[HKCU\\Software\\Open\n", 4},
      {"[-HKCU\\Software\\X]\n\"x\"=dword:1\n", 5},
      {"stray words\n", 4},
      {"[-HKCU]\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    ScopedTestRegistry registry;
    // The value starts at 1, and each file sets it to 2 before its malformed part. Finding 1
    // afterwards shows that even the valid lines ahead of the fault were not applied.
    ASSERT_EQ(registry.Import(std::string(kHeader) + "[HKCU\\Software\\Kept]\n\"v\"=dword:1\n"), ERROR_SUCCESS);
    RegFileError error;
    const std::string file =
        std::string("Windows Registry Editor Version 5.00\n[HKCU\\Software\\Kept]\n\"v\"=dword:2\n") + c.body;
    EXPECT_NE(registry.Import(file, &error), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(error.line, c.line) << error.message;
    EXPECT_FALSE(error.message.empty());
    DWORD type = 0;
    EXPECT_EQ(Query(u"Software\\Kept", u"v", &type), (std::vector<BYTE>{1, 0, 0, 0}));
  }
}

TEST(RegFile, TheHeaderIsRequired) {
  ScopedTestRegistry registry;
  // Empty text, a different header and a file that begins with a key all end in the same error.
  for (const char* text : {"", "REGEDIT4\n[HKCU\\Software]\n", "[HKCU\\Software]\n", "\xFE\xFF\0W"}) {
    RegFileError error;
    EXPECT_EQ(registry.Import(text, &error), static_cast<DWORD>(ERROR_BAD_FORMAT));
  }
  RegFileError error;
  EXPECT_EQ(registry.Import("junk", &error), static_cast<DWORD>(ERROR_BAD_FORMAT));
  EXPECT_EQ(error.line, 1u);
}

TEST(RegFile, LimitsAreChecked) {
  ScopedTestRegistry registry;
  std::string big = std::string(kHeader) + "[HKCU\\Software\\Big]\n\"v\"=hex:00";
  // One byte is already in the text, so the loop's REG_MAX_DATA_BYTES more make the value one byte
  // too long.
  for (size_t i = 1; i <= REG_MAX_DATA_BYTES; ++i) big += ",00";
  RegFileError error;
  EXPECT_EQ(registry.Import(big + "\n", &error), static_cast<DWORD>(ERROR_BAD_FORMAT));
  EXPECT_EQ(error.line, 4u);
  const std::string longKey = std::string(kHeader) + "[HKCU\\" + std::string(256, 'k') + "]\n";
  EXPECT_EQ(registry.Import(longKey, &error), static_cast<DWORD>(ERROR_BAD_FORMAT));
  EXPECT_EQ(error.line, 3u);
}

}  // namespace
