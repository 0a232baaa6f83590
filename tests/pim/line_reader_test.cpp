// Physical and logical lines of the PIM formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pim/line_reader.h"
#include "pim/osif_alloc.h"

namespace {

// Every logical line of the text, read with the given flags, until the end of the file.
std::vector<std::string> LogicalLines(const std::string& text, const BYTE* flags = nullptr) {
  // The temporary file is opened in binary mode, so CR and LF reach the reader as written, and it
  // disappears when closed.
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::vector<std::string> lines;
  for (;;) {
    char* line = ReadLogicalLine(f, flags, false);
    if (line == nullptr) break;
    // An empty string is returned both for a blank line and at the end of the file; the stream's
    // end flag tells them apart. Without it, a blank line in the middle would end the loop early.
    const bool end = *line == '\0' && std::feof(f);
    if (!end) lines.emplace_back(line);
    // The caller owns each line, so it is freed before the loop may end, the final empty one
    // included.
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
  for (;;) {
    // The text stays in the reader's buffer, so it is copied into the vector before the next call
    // and is not freed.
    const char* line = ReadLogicalLineInPlace(f, nullptr, false);
    if (line == nullptr || (*line == '\0' && std::feof(f))) break;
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
  // With the last argument true, an empty first line is returned without looking for a folded
  // continuation. The indented line stays unread, and the next call returns it with its blank
  // intact.
  char* line = ReadLogicalLine(f, nullptr, true);
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line, "");
  OSIF_Free(line);
  line = ReadLogicalLine(f, nullptr, true);
  EXPECT_STREQ(line, " folded?");
  OSIF_Free(line);
  std::fclose(f);
}

TEST(LineReader, RawLineAtTheEndOfTheFileIsEmpty) {
  FILE* f = std::tmpfile();
  std::fputs("only", f);
  std::rewind(f);
  char* line = ReadRawLine(f);
  EXPECT_STREQ(line, "only");
  OSIF_Free(line);
  // At the end the reader still gives an allocated empty string that must be freed, not null; the
  // end flag is the sign to stop.
  line = ReadRawLine(f);
  EXPECT_STREQ(line, "");
  EXPECT_TRUE(std::feof(f));
  OSIF_Free(line);
  std::fclose(f);
}

}  // namespace

namespace {

TEST(LineReader, OverlongLineKeepsItsFirstBytesAndTheNextLineIsIntact) {
  std::string text(OSIF_MAX_LINE_BYTES + 1000, 'x');
  text += "\nnext\n";
  const std::vector<std::string> lines = LogicalLines(text);
  // The 1000 bytes beyond the limit are read and dropped. Were they left in the stream, they would
  // come back as a third line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), OSIF_MAX_LINE_BYTES);
  EXPECT_EQ(lines[1], "next");
}

}  // namespace
