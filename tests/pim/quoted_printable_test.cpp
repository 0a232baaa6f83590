// Quoted-printable coding of values and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pim/quoted_printable.h"
#include "platform/file/path_map.h"
#include "tests/pim/pim_test_support.h"

namespace {

// Checks quoted-printable coding in both directions on strings, and the decoding of whole files.
// The string functions return the full length of the result whatever the buffer holds, so a call
// with a null buffer and size 0 just measures. The file tests work on drive C paths, which the
// sandbox of PimTest maps to a temporary host folder, and they check the output file and log lines
// as well as the return code.
TEST(QuotedPrintable, EncodeTable) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  const Case cases[] = {
      {"a=b;c", "a=3Db=3Bc"},
      {"\xE9", "=E9"},
      {"a b\tc", "a b\tc"},
      {"x:y\\z", "x=3Ay=5Cz"},
      {"line\r\n", "line=0D=0A"},
      {"~!", "~!"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    EXPECT_EQ(CharToQuotedPrintable(c.text.c_str(), out, sizeof(out)), c.encoded.size()) << c.text;
    EXPECT_EQ(std::string(out), c.encoded) << c.text;
    EXPECT_EQ(CharToQuotedPrintable(c.text.c_str(), nullptr, 0), c.encoded.size()) << c.text;
  }
}

TEST(QuotedPrintable, EncodeCutsAtTheFirstCharacterThatNoLongerFits) {
  char out[5];
  // "ab" fits, "=3D" would need room for 3 more plus the terminator: nothing after it is written.
  EXPECT_EQ(CharToQuotedPrintable("ab=c", out, sizeof(out)), 6u);
  // The returned 6 counts the whole encoding, "a", "b", "=3D" and "c". Five bytes could hold
  // "ab=3D" but not its terminator, so the escape is left out as a whole and never cut in the
  // middle.
  EXPECT_STREQ(out, "ab");
}

TEST(QuotedPrintable, DecodeTable) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"=41=4a", "AJ"},
      {"=C3=A9", "\xC3\xA9"},
      {"end=", "end="},
      {"end=4", "end=4"},
      {"a=3Db", "a=b"},
      {"=ZZok", "=ZZok"},  // an "=" without two hex digits stays as written
      {"=00x", std::string("\0x", 2)},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    EXPECT_EQ(QuotedPrintableToChar(c.text.c_str(), out, sizeof(out)), c.decoded.size()) << c.text;
    // Compared by length, because "=00x" decodes to a zero byte followed by "x" and a plain C
    // string would end before the "x".
    EXPECT_EQ(std::string(out, c.decoded.size()), c.decoded) << c.text;
  }
}

// Three bytes hold two characters and the terminator, so "AB" is written while the result is still
// 4.
TEST(QuotedPrintable, DecodeCountsEverythingButWritesOnlyWhatFits) {
  char out[3];
  EXPECT_EQ(QuotedPrintableToChar("=41=42=43=44", out, sizeof(out)), 4u);
  EXPECT_STREQ(out, "AB");
  EXPECT_EQ(QuotedPrintableToChar("=41=42", nullptr, 0), 2u);
}

class DecodeQuotedPrintableFile : public pimtest::PimTest {
 protected:
  std::string Host(const char16_t* path) {
    std::string host;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(zel::file::ToHostPath(path, &host), ERROR_SUCCESS);
    return host;
  }
};

// An "=" directly before the line end joins two lines, whereas "=3D" there is a literal equals
// sign and the line break stays. CRLF in the input becomes a plain line feed, and the last line
// gains one although the input has none.
TEST_F(DecodeQuotedPrintableFile, JoinsSoftBreaksAndKeepsAnEscapedEqualsAtALineEnd) {
  {
    // The inner block closes the stream, so the text is on disk before the decoder opens the file.
    std::ofstream in(Host(u"C:\\in.txt"), std::ios::binary);
    in << "caf=C3=A9 soft=\r\nbreak\r\nE=3Dmc=3D\r\nlast";
  }
  ASSERT_EQ(DecodeQuotedPrintable(u"C:\\in.txt", u"C:\\out.txt"), OSIF_SUCCESS);
  std::ifstream out(Host(u"C:\\out.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "caf\xC3\xA9 softbreak\nE=mc=\nlast\n");
}

// A folder opens but cannot be read: the decoder ends with a failure instead of writing
// empty lines for ever.
TEST_F(DecodeQuotedPrintableFile, UnreadableInputEndsWithFailure) {
  pimtest::CapturedLog log;
  std::filesystem::create_directory(Host(u"C:\\folder"));
  EXPECT_EQ(DecodeQuotedPrintable(u"C:\\folder", u"C:\\out.txt"), OSIF_ERROR_FAILURE);
  EXPECT_TRUE(log.Has("OSIF:  Error - Cannot read the file: Is a directory"));
  // The output file already exists by the time reading fails, and it stays behind empty.
  EXPECT_EQ(std::filesystem::file_size(Host(u"C:\\out.txt")), 0u);
}

TEST_F(DecodeQuotedPrintableFile, MissingInputGivesFileOpenError) {
  pimtest::CapturedLog log;
  EXPECT_EQ(DecodeQuotedPrintable(u"C:\\missing.txt", u"C:\\out.txt"), OSIF_ERROR_FILE_OPEN);
  EXPECT_TRUE(log.Has("OSIF:  Unable to open file 'C:\\missing.txt' for writing"));
  EXPECT_TRUE(log.Has("OSIF:  Error: No such file or directory"));
  // With a missing input the output file is not created at all, in contrast to the unreadable
  // folder above.
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\out.txt")));
}

}  // namespace
