// Physical and logical lines of the PIM formats, read through the reader's own blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"
#include "tests/pim/pim_test_support.h"
#include "tests/pim/scripted_stream.h"

namespace {

// Every logical line of the text, read with the given flags, until the end of the file.
std::vector<std::string> LogicalLines(const std::string& text, const BYTE* flags = nullptr) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::vector<std::string> lines;
  LineReader reader(f);
  for (;;) {
    char* line = reader.ReadLogicalLine(flags, false);
    if (line == nullptr) break;
    const bool end = *line == '\0' && reader.AtEnd();
    if (!end) lines.emplace_back(line);
    OSIF_Free(line);
    if (end) break;
  }
  std::fclose(f);
  return lines;
}

using Lines = std::vector<std::string>;

// The same lines through the reader that leaves them in its buffer.
Lines InPlaceLines(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  Lines lines;
  LineReader reader(f);
  for (;;) {
    const char* line = reader.ReadLogicalLineInPlace(nullptr, false);
    if (line == nullptr || (*line == '\0' && reader.AtEnd())) break;
    lines.emplace_back(line);
  }
  std::fclose(f);
  return lines;
}

// Lines longer than the stream's buffer and the kept line buffer, CR only, folds and soft breaks.
TEST(LineReader, InPlaceLinesAreTheLinesCopied) {
  const std::string wide(10000, 'x');
  const std::string huge(100000, 'y');
  const std::string texts[] = {
      "a\r\nb\nc\rd",
      "NOTE:" + wide + "\r\n " + wide + "\r\nFN:" + huge + "\r\n\r\nEND:VCARD",
      "N;ENCODING=QUOTED-PRINTABLE:a=\r\n" + wide + "=\r\nb\rTEL:1",
      "PHOTO;ENCODING=BASE64:  QUJD  \r\n  REVG\r\n\r\n",
  };
  for (const std::string& text : texts) {
    const Lines copied = LogicalLines(text);
    // Guards the comparison below, which two empty results would also satisfy.
    EXPECT_FALSE(copied.empty());
    EXPECT_EQ(InPlaceLines(text), copied);
  }
  // The loop only compares the two readers with each other; this states the expected lines
  // outright, for a long line ended by a lone CR.
  EXPECT_EQ(LogicalLines("FN:" + huge + "\rTEL:1"), Lines({"FN:" + huge, "TEL:1"}));
}

TEST(LineReader, LineEndsOfEveryKind) {
  // CR LF together count as one line end, while LF or CR alone is one by itself. Two CRs in a row
  // therefore enclose an empty line.
  EXPECT_EQ(LogicalLines("a\r\nb\nc\rd"), Lines({"a", "b", "c", "d"}));
  EXPECT_EQ(LogicalLines("a\r\n\r\nb\r\n"), Lines({"a", "", "b"}));
  EXPECT_EQ(LogicalLines("a\r\rb"), Lines({"a", "", "b"}));
}

TEST(LineReader, FoldedLinesLoseOneBlankEach) {
  EXPECT_EQ(LogicalLines("NOTE:one\r\n two\r\n\tthree\r\nFN:x\r\n"), Lines({"NOTE:onetwothree", "FN:x"}));
  // Folding removes the break and exactly one blank or tab, so the second space survives as the
  // gap between the words.
  EXPECT_EQ(LogicalLines("NOTE:one\n  two\n"), Lines({"NOTE:one two"}));
}

TEST(LineReader, QuotedPrintableSoftBreaksJoinThreeLines) {
  // Here a line goes on only after a trailing "=". The one with "c" has none, so the indented line
  // after it is not unfolded but returned separately with its blank.
  EXPECT_EQ(LogicalLines("NOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb=\r\nc\r\n next\r\n"),
            Lines({"NOTE;ENCODING=QUOTED-PRINTABLE:abc", " next"}));
  // Only the name and parameters decide: a value mentioning the encoding is plain text.
  EXPECT_EQ(LogicalLines("NOTE:QUOTED-PRINTABLE=\r\nx\r\n"), Lines({"NOTE:QUOTED-PRINTABLE=", "x"}));
}

TEST(LineReader, Base64LinesLoseTheirBlanks) {
  // Blanks go from both ends of every piece, not just one as in ordinary folding. The blank line
  // ends the data and is still returned as a line of its own.
  EXPECT_EQ(LogicalLines("PHOTO;BASE64:AAAA  \r\n    BBBB\t\r\n CC==\r\n\r\nEND:VCARD\r\n"),
            Lines({"PHOTO;BASE64:AAAABBBBCC==", "", "END:VCARD"}));
  EXPECT_EQ(LogicalLines("PHOTO;ENCODING=b:AA\n BB\n"), Lines({"PHOTO;ENCODING=b:AABB"}));
}

TEST(LineReader, GivenFlagsDecideTheEncoding) {
  const BYTE qp = OSIF_LINE_QUOTED_PRINTABLE;
  EXPECT_EQ(LogicalLines("body=\r\nmore\r\n", &qp), Lines({"bodymore"}));
  // A pointer to zero differs from a null pointer: zero means plain text whatever the parameters
  // say, null lets the reader decide from them.
  const BYTE none = 0;
  EXPECT_EQ(LogicalLines("X;QUOTED-PRINTABLE:a=\r\nb\r\n", &none), Lines({"X;QUOTED-PRINTABLE:a=", "b"}));
}

TEST(LineReader, StopOnEmptyFirstLineReturnsItAtOnce) {
  FILE* f = std::tmpfile();
  std::fputs("\r\n folded?\r\n", f);
  std::rewind(f);
  {
    LineReader reader(f);
    char* line = reader.ReadLogicalLine(nullptr, true);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "");
    OSIF_Free(line);
    line = reader.ReadLogicalLine(nullptr, true);
    EXPECT_STREQ(line, " folded?");
    OSIF_Free(line);
  }
  std::fclose(f);
}

TEST(LineReader, RawLineAtTheEndOfTheFileIsEmpty) {
  FILE* f = std::tmpfile();
  std::fputs("only", f);
  std::rewind(f);
  {
    LineReader reader(f);
    char* line = reader.ReadRawLine();
    EXPECT_STREQ(line, "only");
    EXPECT_TRUE(reader.AtEnd());
    OSIF_Free(line);
    line = reader.ReadRawLine();
    EXPECT_STREQ(line, "");
    EXPECT_TRUE(reader.AtEnd());
    OSIF_Free(line);
  }
  EXPECT_TRUE(std::feof(f));
  std::fclose(f);
}

}  // namespace


namespace {

constexpr size_t kBlock = OSIF_READ_BLOCK_BYTES;

struct BoundaryCase {
  const char* what;
  std::string text;
  Lines lines;
};

// Line ends, folds and soft breaks that fall on the edge of the reader's blocks.
TEST(LineReader, LinesAcrossBlockEdgesAreWhole) {
  const std::string a(kBlock - 1, 'a');
  const std::string fold = "NOTE:" + std::string(kBlock - 6, 'f');
  const std::string soft = "N;QUOTED-PRINTABLE:" + std::string(kBlock - 22, 'q');
  const std::string three(3 * kBlock + 7, 't');
  const BoundaryCase cases[] = {
      {"CR last of a block, LF first of the next", a + "\r\nnext", {a, "next"}},
      {"CR last of a block, no LF", a + "\rnext", {a, "next"}},
      {"fold blank first of a block", fold + "\n more\n", {fold + "more"}},
      {"soft break at the end of a block", soft + "=\r\nb\r\n", {soft + "b"}},
      {"a line over three blocks", three + "\nend", {three, "end"}},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LogicalLines(c.text), c.lines);
    EXPECT_EQ(InPlaceLines(c.text), c.lines);
  }
}

// The bytes read ahead go back: the stream goes on just after the last line read.
TEST(LineReader, UnreadBytesGoBackToTheStream) {
  FILE* f = std::tmpfile();
  std::fputs("one\r\ntwo\nthree\n", f);
  std::rewind(f);
  {
    LineReader reader(f);
    for (const char* expected : {"one", "two"}) {
      char* line = reader.ReadRawLine();
      EXPECT_STREQ(line, expected);
      OSIF_Free(line);
    }
  }
  EXPECT_EQ(std::ftell(f), 9);
  char rest[16] = "";
  ASSERT_NE(std::fgets(rest, sizeof(rest), f), nullptr);
  EXPECT_STREQ(rest, "three\n");
  std::fclose(f);
}

// A read error ends the input at once: the stream is not read again.
TEST(LineReader, ReadErrorEndsTheInput) {
  pimtest::CapturedLog log;
  pimtest::ScriptedStream stream("first\nsecond", true);
  LineReader reader(stream.File());
  char* line = reader.ReadRawLine();
  EXPECT_STREQ(line, "first");
  OSIF_Free(line);
  for (int i = 0; i < 3; ++i) {
    line = reader.ReadRawLine();
    EXPECT_STREQ(line, i == 0 ? "second" : "");
    OSIF_Free(line);
    EXPECT_TRUE(reader.AtEnd());
  }
  EXPECT_TRUE(reader.ReadFailed());
  EXPECT_EQ(stream.FailedReads(), 1);
  EXPECT_TRUE(log.Has("OSIF:  Error - Cannot read the file: Input/output error"));
}

std::string CutMessage(const char* name, size_t dropped) {
  return "OSIF:  Warning - Line '" + std::string(name) + "' longer than " + std::to_string(OSIF_MAX_LINE_BYTES) +
         " bytes: its last " + std::to_string(dropped) + " bytes were dropped";
}

// An overlong line keeps its first bytes, says what it lost, and reads to its real end: the
// soft breaks and folds past the cut still belong to it.
TEST(LineReader, OverlongLineIsCutAndSaysSo) {
  const std::string plain = "NOTE:" + std::string(OSIF_MAX_LINE_BYTES + 995, 'x');
  const std::string qpHead = "N;ENCODING=QUOTED-PRINTABLE:";
  const std::string qp = qpHead + std::string(OSIF_MAX_LINE_BYTES, 'q');
  const std::string folded = "FN:" + std::string(OSIF_MAX_LINE_BYTES, 'f');
  struct Case {
    std::string text;
    const char* name;
    size_t dropped;
  };
  const Case cases[] = {
      {plain + "\nnext\n", "NOTE", 1000},
      {qp + "=\r\nyy=\r\nzz\r\nnext\r\n", "N", qpHead.size() + 4},
      {folded + "\r\n more\r\n\tand more\r\nnext\r\n", "FN", 3 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pimtest::CapturedLog log;
    FILE* f = std::tmpfile();
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::rewind(f);
    {
      LineReader reader(f);
      const char* line = reader.ReadLogicalLineInPlace(nullptr, false);
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(std::strlen(line), OSIF_MAX_LINE_BYTES);
      EXPECT_EQ(std::string_view(line, 8), std::string_view(c.text.data(), 8));
      EXPECT_TRUE(reader.LineCut());
      EXPECT_EQ(log.Lines(), std::vector<std::string>({CutMessage(c.name, c.dropped)}));
      EXPECT_STREQ(reader.ReadLogicalLineInPlace(nullptr, false), "next");
      EXPECT_FALSE(reader.LineCut());
    }
    std::fclose(f);
  }
}

}  // namespace
